// CRC-32 of entry data: the reflected polynomial 0xEDB88320, preset 0xFFFFFFFF, result
// inverted. Two implementations give the same values: zlib's in the engine (zlib_codec.cpp) and
// a table-driven one of our own in what travels inside setup programs (compact_codec.cpp),
// which carry no zlib; each program links one of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parcelo {

// The CRC of no data; the start value for Crc32Update.
inline constexpr uint32_t kCrc32Initial = 0;

// Continues `crc` (a previous result, or kCrc32Initial) over `size` bytes at `data`.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// The CRC-32 of `size` bytes at `data`.
inline uint32_t Crc32Of(const void* data, size_t size) {
    return Crc32Update(kCrc32Initial, data, size);
}

}  // namespace parcelo
