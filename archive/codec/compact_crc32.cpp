#include "archive/codec/compact_crc32.h"

namespace parcelo {

namespace {

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight bytes
// take eight lookups and no dependency chain between them. The 8 KiB of tables are computed
// when the program starts rather than stored in it; not at first use, because a guarded local
// static brings the C++ runtime's thread support into programs that have none otherwise.
struct TCrcTables {
    uint32_t table[8][256];

    TCrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
            table[0][i] = crc;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                table[k][i] = table[k - 1][i] >> 8 ^ table[0][table[k - 1][i] & 0xFF];
    }
};

const TCrcTables kTables;

uint32_t Word(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t CompactCrc32Update(uint32_t crc, const void* data, size_t size) {
    const auto& t = kTables.table;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        const uint32_t a = Word(p) ^ c;
        const uint32_t b = Word(p + 4);
        c = t[7][a & 0xFF] ^ t[6][a >> 8 & 0xFF] ^ t[5][a >> 16 & 0xFF] ^ t[4][a >> 24] ^
            t[3][b & 0xFF] ^ t[2][b >> 8 & 0xFF] ^ t[1][b >> 16 & 0xFF] ^ t[0][b >> 24];
    }
    for (; size > 0; --size) c = t[0][(c ^ *p++) & 0xFF] ^ c >> 8;
    return ~c;
}

}  // namespace parcelo
