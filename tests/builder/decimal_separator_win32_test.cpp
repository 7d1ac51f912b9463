// Windows: the size texts use the separator the user's number format shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "builder/size_text.h"

namespace parcelo::builder {
namespace {

TEST(SystemDecimalSeparator, MatchesTheUsersNumberFormat) {
    char formatted[32] = {};
    ASSERT_GT(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1.5", nullptr, formatted, sizeof formatted),
              0);
    const std::string shown = formatted;  // "1" + separator + "50"
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(SystemDecimalSeparator(), shown[1]) << shown;
    EXPECT_EQ(FormatSizeText(1536, SystemDecimalSeparator()), "1" + shown.substr(1, 1) + "50 Кб");
}

}  // namespace
}  // namespace parcelo::builder
