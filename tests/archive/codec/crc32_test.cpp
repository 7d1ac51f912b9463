// CRC-32, zlib's and our own: the standard check values, piecewise updates, and the same values
// from both at every size and alignment the sliced loop treats differently.
#include "archive/codec/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "archive/codec/compact_crc32.h"

#include <string>
#include <vector>

namespace parcelo {
namespace {

// Each expected value is the published CRC-32 check value for its string; "123456789" giving
// 0xCBF43926 is the usual check, and the empty string gives 0 because nothing is mixed in between
// the starting and final inversions.
TEST(Crc32, KnownVectors) {
    struct Case {
        std::string data;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000},
        {"123456789", 0xCBF43926},
        {"0123456789", 0xA684C7C6},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {std::string(1, '\0'), 0xD202EF8D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32Of(c.data.data(), c.data.size()), c.crc) << c.data;
    }
}

TEST(Crc32, PiecewiseUpdateEqualsOnePass) {
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
    const uint32_t whole = Crc32Of(data.data(), data.size());
    // Splits at 0 and at the full size hand one piece of length 0, so an empty update must return
    // the running value unchanged; kCrc32Initial is the value a fresh computation starts from.
    for (size_t split : {size_t{0}, size_t{1}, size_t{4096}, data.size() - 1, data.size()}) {
        uint32_t crc = Crc32Update(kCrc32Initial, data.data(), split);
        crc = Crc32Update(crc, data.data() + split, data.size() - split);
        EXPECT_EQ(crc, whole) << split;
    }
}

TEST(Crc32, OursEqualsZlibsAtEverySizeAndAlignment) {
    // The 8 spare bytes let every starting offset from 0 to 7 still read 70000 bytes, so unaligned
    // starts meet sizes just below, at and above multiples of 8, 16 and 64.
    std::vector<uint8_t> data(70000 + 8);
    uint32_t seed = 1;
    for (uint8_t& b : data) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t size : {0, 1, 3, 7, 8, 9, 15, 16, 17, 63, 64, 1000, 65537, 70000}) {
            const uint8_t* p = data.data() + offset;
            // zlib's crc32 started from 0 is the reference; the cast to uInt holds because no size
            // exceeds 70000.
            const uint32_t zlib = static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(size)));
            EXPECT_EQ(CompactCrc32Update(0, p, size), zlib) << offset << " " << size;
            // Continuing from a value other than the start value.
            const uint32_t more = static_cast<uint32_t>(crc32(zlib, p, 5));
            // Feeding the same 5 bytes again after the first result checks that CompactCrc32Update
            // continues from a running value, as zlib's crc32 does with its first argument.
            EXPECT_EQ(CompactCrc32Update(CompactCrc32Update(0, p, size), p, 5), more);
        }
    }
}

}  // namespace
}  // namespace parcelo
