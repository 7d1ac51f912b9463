/*
 * Reads the 64-byte MS-DOS header, follows its 32-bit offset at byte 60 to the 24-byte PE
 * signature and file header, and accepts only an executable image that is not a DLL. A short read,
 * a wrong magic, an offset past the end or a stream error gives false.
 */
#include "builder/windows_program.h"

#include <cstdint>
#include <cstring>

#include "platform/file_stream.h"

namespace parcelo::builder {
namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeHeaderOffsetField = 60;    // e_lfanew, 32 bits
constexpr size_t kPeHeaderSize = 4 + 20;       // signature and file header
constexpr size_t kCharacteristicsField = 22;   // in the PE header
constexpr uint16_t kExecutableImage = 0x0002;  // IMAGE_FILE_EXECUTABLE_IMAGE
constexpr uint16_t kDll = 0x2000;              // IMAGE_FILE_DLL

// Builds a little-endian number from `bytes` bytes, last byte first: bytes 34 12 with `bytes` 2
// give 0x1234.
uint32_t Little(const unsigned char* p, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = bytes; i-- > 0;) value = value << 8 | p[i];
    return value;
}

}  // namespace

bool IsWindowsProgram(std::string_view path) {
    try {
        platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
        unsigned char dos[kDosHeaderSize];
        if (file.Read(dos, sizeof dos) != sizeof dos || dos[0] != 'M' || dos[1] != 'Z')
            return false;
        const int64_t peOffset = Little(dos + kPeHeaderOffsetField, 4);
        // In 64 bits the sum cannot wrap, so the header must lie wholly inside the file.
        if (peOffset + static_cast<int64_t>(kPeHeaderSize) > file.Size()) return false;
        unsigned char pe[kPeHeaderSize];
        file.Seek(peOffset, platform::TFileOrigin::Begin);
        if (file.Read(pe, sizeof pe) != sizeof pe || std::memcmp(pe, "PE\0\0", 4) != 0)
            return false;
        const uint32_t characteristics = Little(pe + kCharacteristicsField, 2);
        return (characteristics & kExecutableImage) && !(characteristics & kDll);
    } catch (const platform::EStreamError&) {
        return false;
    }
}

}  // namespace parcelo::builder
