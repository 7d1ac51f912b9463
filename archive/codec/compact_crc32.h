// Our own CRC-32 (the same values as Crc32Update), for programs without zlib.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parcelo {

uint32_t CompactCrc32Update(uint32_t crc, const void* data, size_t size);

}  // namespace parcelo
