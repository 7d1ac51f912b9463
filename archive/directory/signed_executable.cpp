#include "archive/directory/signed_executable.h"

#include <vector>

#include "archive/format/byte_cursor.h"
#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {

// PE/COFF layout (Microsoft's PE format description).
constexpr uint16_t kDosMagic = 0x5A4D;  // "MZ"
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeOffsetField = 0x3C;        // e_lfanew
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr size_t kPeSignatureSize = 4;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kOptionalHeaderSizeField = 16;    // within the COFF header
constexpr size_t kMaxOptionalHeaderSize = 0xFFFF;  // what that 16-bit field can say
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
// Offsets inside the optional header of NumberOfRvaAndSizes and of the data directories.
constexpr size_t kPe32DirCountField = 92;
constexpr size_t kPe32PlusDirCountField = 108;
constexpr size_t kDataDirectorySize = 8;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint32_t kMinCertificateSize = 8;  // one WIN_CERTIFICATE header
// The PE headers never lie further in than this; a larger e_lfanew is no PE file of ours.
constexpr uint32_t kMaxHeaderOffset = 1u << 20;

}  // namespace

std::optional<int64_t> CertificateTableStart(TZAStream& stream) {
    TStreamPositionKeeper keep(stream);
    const int64_t size = stream.Size();

    uint8_t dos[kDosHeaderSize];
    if (ReadAt(stream, 0, dos, sizeof dos) != sizeof dos) return std::nullopt;
    ByteReader dosHeader(dos, sizeof dos);
    if (dosHeader.U16() != kDosMagic) return std::nullopt;
    dosHeader.Skip(kPeOffsetField - 2);
    const uint32_t peOffset = dosHeader.U32();
    if (peOffset > kMaxHeaderOffset) return std::nullopt;

    // Signature, COFF header and the optional header up to the end of its data directories.
    std::vector<uint8_t> headers(kPeSignatureSize + kCoffHeaderSize + kMaxOptionalHeaderSize);
    headers.resize(ReadAt(stream, peOffset, headers.data(), headers.size()));
    ByteReader pe(headers);
    if (pe.U32() != kPeSignature) return std::nullopt;
    ByteReader coff = pe.Sub(kCoffHeaderSize);
    coff.Skip(kOptionalHeaderSizeField);
    const uint16_t optionalSize = coff.U16();
    ByteReader optional = pe.Sub(optionalSize);
    if (!pe.Ok()) return std::nullopt;

    const uint16_t magic = optional.U16();
    size_t countField;
    if (magic == kPe32Magic) {
        countField = kPe32DirCountField;
    } else if (magic == kPe32PlusMagic) {
        countField = kPe32PlusDirCountField;
    } else {
        return std::nullopt;
    }
    optional.Skip(countField - 2);
    const uint32_t directoryCount = optional.U32();
    if (directoryCount <= kSecurityDirectory) return std::nullopt;
    optional.Skip(kSecurityDirectory * kDataDirectorySize);
    // For this directory the "address" is a file position, not a virtual address.
    const uint32_t tableStart = optional.U32();
    const uint32_t tableSize = optional.U32();
    if (!optional.Ok()) return std::nullopt;

    const int64_t headersEnd =
        int64_t{peOffset} + static_cast<int64_t>(kPeSignatureSize + kCoffHeaderSize) + optionalSize;
    if (tableSize < kMinCertificateSize || tableStart < headersEnd) return std::nullopt;
    if (int64_t{tableStart} + tableSize != size) return std::nullopt;
    return int64_t{tableStart};
}

}  // namespace parcelo
