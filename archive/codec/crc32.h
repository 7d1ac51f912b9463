// CRC-32 of entry data: the reflected polynomial 0xEDB88320, preset 0xFFFFFFFF, result
// inverted. zlib's crc32 computes exactly this (its running value is already inverted), so the
// engine uses it rather than a table of its own.
#pragma once

#include <zlib.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace parcelo {

// The CRC of no data; the start value for Crc32Update.
inline constexpr uint32_t kCrc32Initial = 0;

// Continues `crc` (a previous result, or kCrc32Initial) over `size` bytes at `data`.
// Any size is accepted: zlib takes at most UINT_MAX bytes a call, so longer data goes in
// pieces.
inline uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    uLong value = crc;
    while (size > 0) {
        const size_t piece = size < UINT_MAX ? size : UINT_MAX;
        value = crc32(value, p, static_cast<uInt>(piece));
        p += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(value);
}

// The CRC-32 of `size` bytes at `data`.
inline uint32_t Crc32Of(const void* data, size_t size) {
    return Crc32Update(kCrc32Initial, data, size);
}

}  // namespace parcelo
