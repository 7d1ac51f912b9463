// The smallest file the builder takes for a Windows program: an MS-DOS header whose pointer
// leads to a PE header right behind it, then any bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parcelo::testing {

inline constexpr uint16_t kProgramImage = 0x0102;  // executable image, 32-bit machine
inline constexpr uint16_t kDllImage = 0x2102;      // the same, marked as a DLL

// The headers with `characteristics` and the PE header at `peOffset` (64: right behind the
// MS-DOS header; past 1024 the pointer leads nowhere, as no PE header is written), followed
// by `tail`.
inline std::string FakeProgram(std::string_view tail = {}, uint16_t characteristics = kProgramImage,
                               uint32_t peOffset = 64) {
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>(peOffset >> (8 * i));
    std::string pe(24, '\0');
    pe.replace(0, 4, std::string("PE\0\0", 4));
    pe[4] = '\x4c';  // i386
    pe[5] = '\x01';
    pe[22] = static_cast<char>(characteristics & 0xFF);
    pe[23] = static_cast<char>(characteristics >> 8);
    if (peOffset <= 1024) {
        bytes.resize(peOffset, '\0');
        bytes += pe;
    }
    return bytes + std::string(tail);
}

}  // namespace parcelo::testing
