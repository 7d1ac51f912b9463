// CRC-32 through zlib: the standard check values and piecewise updates.
#include "archive/codec/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace parcelo {
namespace {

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
    for (size_t split : {size_t{0}, size_t{1}, size_t{4096}, data.size() - 1, data.size()}) {
        uint32_t crc = Crc32Update(kCrc32Initial, data.data(), split);
        crc = Crc32Update(crc, data.data() + split, data.size() - split);
        EXPECT_EQ(crc, whole) << split;
    }
}

}  // namespace
}  // namespace parcelo
