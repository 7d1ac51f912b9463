// Tests of the fixed-width number texts (platform/number_text.h): they stand in for printf's
// "%0*d", "%*d" with blanks turned to zeros, and "%0*x", so they must give the same texts.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace parcelo::platform {
namespace {

TEST(NumberText, ZeroPaddedMatchesPrintfWithZeros) {
    struct Case {
        long long value;
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {
        {5, 5, "00005"},         {0, 2, "00"},
        {2026, 4, "2026"},       {123456, 5, "123456"},  // wider than the field: never cut
        {-5, 5, "000-5"},  // the sign stays where "%5d" put it before its blanks became zeros
        {-123456, 5, "-123456"}, {7, 0, "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeroPadded(c.value, c.width), c.text) << c.value << " in " << c.width;
    }
}

TEST(NumberText, HexZeroPaddedIsLowerCaseAndFull) {
    struct Case {
        std::uint32_t value;
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {
        {0, 8, "00000000"},
        {0xABCDEFu, 8, "00abcdef"},
        {0xFFFFFFFFu, 8, "ffffffff"},
        {0x1234u, 2, "1234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexZeroPadded(c.value, c.width), c.text) << c.value;
    }
}

}  // namespace
}  // namespace parcelo::platform
