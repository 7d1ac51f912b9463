// Name masks: MatchWildcard against a literal recursive reference over many random masks and
// names, MatchItemName's rules for "*.*" and trailing dots, case folding through the locale
// (also for characters of several bytes), and masks of any length.
#include "archive/select/entry_mask.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "archive/select/char_compare.h"
#include "platform/codepage.h"

namespace parcelo {
namespace {

// The matching rule written out as recursion over bytes, ASCII case ignored: the reference
// the greedy matcher must agree with.
bool Reference(std::string_view name, std::string_view mask) {
    if (mask == "*.*") return true;
    size_t i = 0, j = 0;
    for (;;) {
        if (mask.substr(j) == "*") return true;
        if (i == name.size()) return j == mask.size();
        if (j < mask.size() && mask[j] == '*') {
            for (size_t k = 0; k + i < name.size(); ++k)
                if (Reference(name.substr(i + k), mask.substr(j + 1))) return true;
            return false;
        }
        if (j < mask.size() && mask[j] == '?') {
            ++i, ++j;
            continue;
        }
        const char m = j < mask.size() ? mask[j] : '\0';
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(m)))
            return false;
        ++i, ++j;
    }
}

// One name, one mask and whether they match.
struct TCase {
    const char* Name;
    const char* Mask;
    bool Match;
};

TEST(MatchWildcard, AgreesWithTheRecursiveRuleOnRandomMasks) {
    std::mt19937 random(20240517);
    const std::string maskChars = "aB.*?";
    const std::string nameChars = "Ab.";
    for (int n = 0; n < 200000; ++n) {
        std::string mask, name;
        for (int k = random() % 8; k > 0; --k) mask += maskChars[random() % maskChars.size()];
        for (int k = random() % 8; k > 0; --k) name += nameChars[random() % nameChars.size()];
        ASSERT_EQ(MatchWildcard(name, mask, true), Reference(name, mask))
            << "name '" << name << "' mask '" << mask << "'";
    }
}

TEST(MatchWildcard, Cases) {
    const TCase cases[] = {
        {"", "*", true},
        {"", "", true},
        {"", "**", false},
        {"a", "a**", false},
        {"ab", "a**", true},
        {"abc", "*.*", true},
        {"abc", "**.*", true},
        {"", "**.*", false},
        {"a.b", "a*.*", true},
        {"ab", "a*.*", false},
        {"dir/sub/x", "dir/*", true},
        {"dir\\x", "dir?x", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "*c", true},
        {"abc", "*bc*", true},
        {"abcx", "*bc", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatchWildcard(c.Name, c.Mask, true), c.Match)
            << "name '" << c.Name << "' mask '" << c.Mask << "'";
    EXPECT_FALSE(MatchWildcard("ABC", "abc", false));
    EXPECT_TRUE(MatchWildcard("ABC", "abc", true));
}

TEST(MatchWildcard, LongMasksAndNamesStayFast) {
    // Backtracking over every split would take about 2^40 steps here.
    const std::string name(4000, 'a');
    std::string mask;
    for (int k = 0; k < 40; ++k) mask += "*a";
    EXPECT_FALSE(MatchWildcard(name, mask + "b", true));
    EXPECT_TRUE(MatchWildcard(name, mask, true));
    EXPECT_TRUE(MatchItemName(std::string(5000, 'x') + ".txt", std::string(3000, '?') + "*.TXT"));
}

TEST(MatchItemName, Rules) {
    const TCase cases[] = {
        {"readme", "*.*", true},
        {"readme.txt", "*.*", true},
        {"readme", "*", true},
        {"readme", "", false},
        {"readme", "*.", true},
        {"readme.txt", "*.", false},
        {"readme.", "*.", true},
        {"a.b.", "*.", false},
        {"dir.x\\file", "*.", true},
        {"dir.x/file", "*.", false},
        {"PARCELO.INI", "parcelo.ini", true},
        {"parcelo.ini", "parcelo.ini.", false},
        {"readme.txt", "*.*.*", true},
        {"setup.exe", "*.e?e", true},
        {"setup", "setup.", true},
        {"setup.", "setup", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatchItemName(c.Name, c.Mask), c.Match)
            << "name '" << c.Name << "' mask '" << c.Mask << "'";
}

TEST(CharCompare, RankTableAgreesWithTheLocale) {
    EXPECT_TRUE(CharRankTableUsable());
    for (int a = 0; a < 256; ++a) {
        for (int b : {0x20, int{'A'}, int{'a'}, int{'Z'}, int{'.'}, 0xC0, 0xE0, 0xA8, 0xB8, 0xFF}) {
            const char x = static_cast<char>(a), y = static_cast<char>(b);
            const std::string_view sa(&x, 1), sb(&y, 1);
            ASSERT_EQ(SameCharIgnoreCase(sa, sb), platform::CompareCharIgnoreCase(sa, sb) == 0)
                << a << " " << b;
        }
    }
}

TEST(MatchItemName, CaseFoldingOfLettersBeyondAscii) {
    // Cyrillic written in OEM 866 and turned into the ANSI code page (1251 on a Russian
    // Windows, UTF-8 on POSIX, where each letter takes two bytes).
    const std::string upper = platform::OemToAnsi("\x8F\x90\x88\x82\x85\x92");  // ПРИВЕТ
    const std::string p = platform::OemToAnsi("\xAF"), r = platform::OemToAnsi("\xE0"),
                      i = platform::OemToAnsi("\xA8");  // п р и
    EXPECT_TRUE(MatchItemName(upper + ".TXT", p + r + i + "*.txt"));
    EXPECT_TRUE(MatchItemName(upper, p + "?" + i + "*"));
    EXPECT_FALSE(MatchItemName(upper, r + "*"));
    EXPECT_FALSE(MatchItemName(upper, p + "??" + i + "*"));
}

}  // namespace
}  // namespace parcelo
