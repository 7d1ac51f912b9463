#include "archive/select/file_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace parcelo {
namespace {

struct MaskCase {
    const char* mask;
    const char* name;
    bool matches;
};

class MaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTable, MatchesWholeName) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchWildcardMask(c.name, c.mask), c.matches) << c.mask << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Language, MaskTable,
    ::testing::Values(
        // "*.*" needs a dot: a dotless name is not selected by it, "*" selects it.
        MaskCase{"*.*", "readme", false}, MaskCase{"*.*", "setup.exe", true},
        MaskCase{"*.*", ".profile", true}, MaskCase{"*", "readme", true}, MaskCase{"*", "", true},
        MaskCase{"*.", "readme.", true}, MaskCase{"*.", "readme", false},
        // "?" takes exactly one character, but after a star it is dropped.
        MaskCase{"a?", "a", false}, MaskCase{"a?", "ab", true}, MaskCase{"a?", "abc", false},
        MaskCase{"a*?", "a", true}, MaskCase{"a*??", "a", true}, MaskCase{"a*?b", "ab", true},
        MaskCase{"??", "ab", true}, MaskCase{"??", "a", false},
        // Runs of stars act as one.
        MaskCase{"a***b", "ab", true}, MaskCase{"a***b", "axxb", true}, MaskCase{"**", "x", true},
        MaskCase{"a**", "a", true},
        // The backtracking must let a star take more than its first possible stop.
        MaskCase{"*ab", "aab", true}, MaskCase{"*a*b", "xaxaxb", true},
        MaskCase{"*a*b", "xaxax", false}, MaskCase{"a*b*c", "abbbcbc", true},
        MaskCase{"*.txt", "a.txt.bak", false}, MaskCase{"*.txt", "a.bak.txt", true},
        // Brackets are plain characters.
        MaskCase{"[x]", "[x]", true}, MaskCase{"[x]", "x", false},
        // a-z fold; other letters compare exactly (UTF-8 on POSIX, the ANSI page on Windows).
        MaskCase{"SETUP.EXE", "setup.exe", true}, MaskCase{"s*P.e?E", "SetuP.Exe", true},
        MaskCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9", true},
        MaskCase{"\xC3\xA9", "\xC3\x89", false},
        // Separators are plain characters for "*".
        MaskCase{"c:\\*.ini", "c:\\dir\\x.ini", true},
        // The empty mask selects nothing, not even the empty name.
        MaskCase{"", "", false}, MaskCase{"", "a", false}));

// A "?" is one character even when the character takes several bytes: one byte on a
// single-byte code page, so this only differs where the ANSI text is UTF-8.
TEST(MaskTest, QuestionMarkTakesWholeCharacter) {
    const std::string two = "\xD0\xAF";  // one two-byte character on UTF-8 systems
    if (MatchWildcardMask(two, "??")) GTEST_SKIP() << "single-byte ANSI code page";
    EXPECT_TRUE(MatchWildcardMask(two, "?"));
    EXPECT_TRUE(MatchWildcardMask("x" + two + "y", "x?y"));
    EXPECT_TRUE(MatchWildcardMask("ab" + two, "*" + two));
}

std::string Stars(int n, const std::string& between) {
    std::string mask;
    for (int i = 0; i < n; ++i) mask += "*" + between;
    return mask;
}

TEST(MaskTest, ThirtyStarRunsAreTheLimit) {
    // "*a" thirty times: thirty skip states, the end state without a star.
    EXPECT_NO_THROW(TMask(Stars(30, "a")));
    EXPECT_TRUE(MatchWildcardMask(std::string(30, 'a'), Stars(30, "a")));
    EXPECT_FALSE(MatchWildcardMask(std::string(29, 'a'), Stars(30, "a")));
}

struct InvalidCase {
    std::string mask;
    std::string message;
};

TEST(MaskTest, TooManyStarRunsAreRejectedWithPosition) {
    const std::string thirtyOne = Stars(31, "a");
    const std::string trailing = Stars(30, "a") + "*";  // the end of the mask is the 31st
    const InvalidCase cases[] = {
        {thirtyOne, "'" + thirtyOne + "' is an invalid mask at (62)"},
        {trailing, "'" + trailing + "' is an invalid mask at (62)"},
        {Stars(31, "ab"), "'" + Stars(31, "ab") + "' is an invalid mask at (92)"},
    };
    for (const InvalidCase& c : cases) {
        try {
            TMask mask(c.mask);
            ADD_FAILURE() << "accepted " << c.mask;
        } catch (const EMaskException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(MaskTest, StarsWithoutStatesBetweenCountOnce) {
    // Sixty stars in one run, and "*?" pairs whose "?" is dropped: one skip state each time.
    EXPECT_TRUE(MatchWildcardMask("abc", std::string(60, '*')));
    EXPECT_NO_THROW(TMask(Stars(40, "?") + "x"));
}

TEST(MaskTest, LongMasksAndNames) {
    const std::string name(5000, 'x');
    EXPECT_TRUE(MatchWildcardMask(name, name));
    EXPECT_TRUE(MatchWildcardMask(name + ".dat", std::string(4000, '?') + "*.DAT"));
    EXPECT_FALSE(MatchWildcardMask(name, name + "?"));
}

TEST(MaskTest, ManyStarsOnLongNameFinishQuickly) {
    // Thirty stars that each find many stops, and a last character that is never there:
    // retrying every earlier star would take forever.
    const std::string name(3000, 'a');
    EXPECT_FALSE(MatchWildcardMask(name, Stars(29, "a") + "*b"));
    EXPECT_TRUE(MatchWildcardMask(name + "b", Stars(29, "a") + "*b"));
}

TEST(MaskTest, CompiledMaskIsReusable) {
    const TMask mask("*.EXE");
    EXPECT_TRUE(mask.Matches("a.exe"));
    EXPECT_FALSE(mask.Matches("a.ex"));
    EXPECT_TRUE(mask.Matches("b.Exe"));
}

}  // namespace
}  // namespace parcelo
