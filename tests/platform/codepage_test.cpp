// Tests of the code-page services (platform/codepage.h).
//
// One source for both platforms. Natively the ANSI code page is UTF-8 and the OEM code page
// 866 by default (437 and 850 selectable); under Wine (LANG=ru_RU.UTF-8) the ANSI code page is
// 1251 and the OEM code page 866. Expectations that hold on both sides are written once, with
// the ANSI form of each name chosen by ANSI(utf8, cp1251); what differs by platform is under
// the #ifdef _WIN32 / #ifndef _WIN32 sections below.
#include "tests/platform/ansi_literal.h"  // first: it brings <windows.h> before codepage.h

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace {

using namespace parcelo::platform;

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// ---------------------------------------------------------------------------------------------
// Both platforms: Cyrillic names between the ANSI code page and OEM 866.

struct NameCase {
    std::string_view ansi;
    std::string_view oem866;
};

// The expected 866 bytes were checked with `iconv -t CP866`, the 1251 bytes with `iconv -t CP1251`.
const NameCase kCyrillicNames[] = {
    {ANSI("Привет.txt", "\xCF\xF0\xE8\xE2\xE5\xF2.txt"), "\x8F\xE0\xA8\xA2\xA5\xE2.txt"},
    {ANSI("Ёё", "\xA8\xB8"), "\xF0\xF1"},
    {ANSI("Ёлка", "\xA8\xEB\xEA\xE0"), "\xF0\xAB\xAA\xA0"},
    {ANSI("Документы/Отчёт за 2024 год.doc",
          "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB/\xCE\xF2\xF7\xB8\xF2 \xE7\xE0 2024 "
          "\xE3\xEE\xE4.doc"),
     "\x84\xAE\xAA\xE3\xAC\xA5\xAD\xE2\xEB/\x8E\xE2\xE7\xF1\xE2 \xA7\xA0 2024 \xA3\xAE\xA4.doc"},
    {ANSI("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
          "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
          "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"),
     "\x80\x81\x82\x83\x84\x85\xF0\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
     "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"},
    {ANSI("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
          "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
          "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"),
     "\xA0\xA1\xA2\xA3\xA4\xA5\xF1\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
     "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"},
    {ANSI("Ўў Єє Її №", "\xA1\xA2 \xAA\xBA \xAF\xBF \xB9"), "\xF6\xF7 \xF2\xF3 \xF4\xF5 \xFC"},
    {ANSI("setup/readme.txt", "setup/readme.txt"), "setup/readme.txt"},
    {"", ""},
};

TEST(CodePage, OemCodePageIs866ByDefault) {
#ifdef _WIN32
    // The test rig runs Wine with LANG=ru_RU.UTF-8; every Windows expectation below needs it.
    ASSERT_EQ(GetACP(), 1251u) << "run under the rig's Wine (LANG=ru_RU.UTF-8)";
    ASSERT_EQ(GetOEMCP(), 866u) << "run under the rig's Wine (LANG=ru_RU.UTF-8)";
#endif
    EXPECT_EQ(OemCodePage(), 866);
}

TEST(CodePage, CyrillicNamesToOem866AndBack) {
    ASSERT_EQ(OemCodePage(), 866);
    for (const NameCase& c : kCyrillicNames) {
        SCOPED_TRACE(std::string(c.oem866));
        EXPECT_EQ(AnsiToOem(c.ansi), c.oem866);
        EXPECT_EQ(OemToAnsi(c.oem866), c.ansi);
        EXPECT_EQ(OemToAnsi(AnsiToOem(c.ansi)), c.ansi);
    }
}

TEST(CodePage, ZeroBytesInsideNamesAreConverted) {
    const std::string ansi = std::string(ANSI("Я", "\xDF")) + std::string("\0x", 2);
    const std::string oem("\x9F\0x", 3);
    EXPECT_EQ(AnsiToOem(ansi), oem);
    EXPECT_EQ(OemToAnsi(oem), ansi);
}

TEST(CodePage, AsciiIsUnchangedBothWays) {
    std::string ascii;
    for (int b = 1; b < 0x80; ++b) ascii += static_cast<char>(b);
    EXPECT_EQ(AnsiToOem(ascii), ascii);
    EXPECT_EQ(OemToAnsi(ascii), ascii);
}

// ---------------------------------------------------------------------------------------------
// Both platforms: case mapping of ASCII and Cyrillic.

struct CaseCase {
    std::string_view lower;
    std::string_view upper;
};

const CaseCase kCommonCases[] = {
    {"abcxyz", "ABCXYZ"},
    {"readme_1.txt", "README_1.TXT"},
    {"0123456789 !#$%&'()+,-.;=@[]^_`{}~/\\", "0123456789 !#$%&'()+,-.;=@[]^_`{}~/\\"},
    {ANSI("привет", "\xEF\xF0\xE8\xE2\xE5\xF2"), ANSI("ПРИВЕТ", "\xCF\xD0\xC8\xC2\xC5\xD2")},
    {ANSI("ёё", "\xB8\xB8"), ANSI("ЁЁ", "\xA8\xA8")},
    {ANSI("ёлка.txt", "\xB8\xEB\xEA\xE0.txt"), ANSI("ЁЛКА.TXT", "\xA8\xCB\xCA\xC0.TXT")},
    {ANSI("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
          "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
          "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"),
     ANSI("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
          "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
          "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF")},
    {ANSI("ђ ѓ љ њ ќ ћ џ ў ј ґ є ї і ѕ",
          "\x90 \x83 \x9A \x9C \x9D \x9E \x9F \xA2 \xBC \xB4 \xBA \xBF \xB3 \xBE"),
     ANSI("Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Є Ї І Ѕ",
          "\x80 \x81 \x8A \x8C \x8D \x8E \x8F \xA1 \xA3 \xA5 \xAA \xAF \xB2 \xBD")},
    {"", ""},
};

TEST(CodePage, UpperAndLowerCase) {
    for (const CaseCase& c : kCommonCases) {
        SCOPED_TRACE(std::string(c.lower));
        EXPECT_EQ(AnsiUpper(c.lower), c.upper);
        EXPECT_EQ(AnsiLower(c.upper), c.lower);
        EXPECT_EQ(AnsiUpper(c.upper), c.upper);
        EXPECT_EQ(AnsiLower(c.lower), c.lower);
    }
}

TEST(CodePage, MixedCaseName) {
    EXPECT_EQ(AnsiLower(ANSI("Отчёт_2024.DOC", "\xCE\xF2\xF7\xB8\xF2_2024.DOC")),
              ANSI("отчёт_2024.doc", "\xEE\xF2\xF7\xB8\xF2_2024.doc"));
    EXPECT_EQ(AnsiUpper(ANSI("Отчёт_2024.doc", "\xCE\xF2\xF7\xB8\xF2_2024.doc")),
              ANSI("ОТЧЁТ_2024.DOC", "\xCE\xD2\xD7\xA8\xD2_2024.DOC"));
}

TEST(CodePage, CaseMappingKeepsZeroBytes) {
    EXPECT_EQ(AnsiUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(AnsiLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

// ---------------------------------------------------------------------------------------------
// Both platforms: one-character comparison ignoring case.

struct CompareCase {
    std::string_view a;
    std::string_view b;
    int sign;  // of CompareCharIgnoreCase(a, b)
};

const CompareCase kCommonCompares[] = {
    {"a", "A", 0},
    {"a", "a", 0},
    {"1", "1", 0},
    {".", ".", 0},
    {ANSI("я", "\xFF"), ANSI("Я", "\xDF"), 0},
    {ANSI("ё", "\xB8"), ANSI("Ё", "\xA8"), 0},
    {ANSI("б", "\xE1"), ANSI("Б", "\xC1"), 0},
    {"a", "b", -1},
    {"A", "b", -1},
    {"a", "B", -1},
    {"Z", "a", 1},
    {"1", "a", -1},  // digits before letters
    {"9", "A", -1},
    {"_", "a", -1},  // punctuation before letters
    {"{", "a", -1},
    {"z", ANSI("а", "\xE0"), -1},  // Latin before Cyrillic
    {ANSI("а", "\xE0"), ANSI("б", "\xE1"), -1},
    {ANSI("А", "\xC0"), ANSI("б", "\xE1"), -1},
    {ANSI("е", "\xE5"), ANSI("ё", "\xB8"), -1},  // е < ё < ж, as in the Russian alphabet
    {ANSI("ё", "\xB8"), ANSI("ж", "\xE6"), -1},
    {ANSI("Ё", "\xA8"), ANSI("ж", "\xE6"), -1},
    {ANSI("ю", "\xFE"), ANSI("Я", "\xDF"), -1},
    {"", "a", -1},
};

TEST(CodePage, CompareCharIgnoreCase) {
    for (const CompareCase& c : kCommonCompares) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        EXPECT_EQ(Sign(CompareCharIgnoreCase(c.a, c.b)), c.sign);
        EXPECT_EQ(Sign(CompareCharIgnoreCase(c.b, c.a)), -c.sign);
    }
}

TEST(CodePage, CompareAgreesWithCaseMappingForAsciiLetters) {
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string lower(1, c);
        EXPECT_EQ(CompareCharIgnoreCase(lower, AnsiUpper(lower)), 0) << lower;
    }
}

#ifdef _WIN32
// ---------------------------------------------------------------------------------------------
// Windows (Wine, ANSI 1251, OEM 866): the system's conversions.

TEST(CodePageWin32, AllCyrillicLettersOf1251RoundTripThrough866) {
    // Every Cyrillic letter byte of 1251 (C0 to FF, A8, B8) is stored as its 866 byte and
    // read back unchanged: a 1251 name survives the archive.
    std::string ansi;
    for (int b = 0xC0; b <= 0xFF; ++b) ansi += static_cast<char>(b);
    ansi += "\xA8\xB8";
    std::string oem;
    for (int b = 0x80; b <= 0xAF; ++b) oem += static_cast<char>(b);  // А to Я, а to п
    for (int b = 0xE0; b <= 0xEF; ++b) oem += static_cast<char>(b);  // р to я
    oem += "\xF0\xF1";                                               // Ё ё
    EXPECT_EQ(AnsiToOem(ansi), oem);
    EXPECT_EQ(OemToAnsi(oem), ansi);
}

TEST(CodePageWin32, SymbolsPresentInBothPages) {
    // ° · № ¤ NBSP exist in 1251 and in 866.
    EXPECT_EQ(AnsiToOem("\xB0\xB7\xB9\xA4\xA0"), "\xF8\xFA\xFC\xFD\xFF");
    EXPECT_EQ(OemToAnsi("\xF8\xFA\xFC\xFD\xFF"), "\xB0\xB7\xB9\xA4\xA0");
}

TEST(CodePageWin32, CharactersMissingFromTheOtherPageAreLost) {
    // The euro sign (1251 0x88) has no 866 byte: '?'.
    EXPECT_EQ(AnsiToOem("\x88"), "?");
    // Box drawing (866 0xC9 ╔) has no 1251 byte: the system's best-fit character, which does
    // not convert back. (POSIX keeps box drawing: UTF-8 has it.)
    const std::string ansi = OemToAnsi("\xC9");
    ASSERT_EQ(ansi.size(), 1u);
    EXPECT_NE(AnsiToOem(ansi), "\xC9");
}

TEST(CodePageWin32, OemCodePageIsTheSystems) {
    EXPECT_TRUE(SetOemCodePage(866));
    EXPECT_FALSE(SetOemCodePage(437));
    EXPECT_FALSE(SetOemCodePage(850));
    EXPECT_EQ(OemCodePage(), 866);
}

TEST(CodePageWin32, IgnoringCaseOnlyTheTwoCasesOfALetterAreEqual) {
    // The wildcard matcher's rank tables rely on one-byte strings comparing distinctly in the
    // locale; ignoring case, exactly the two cases of a letter are equal.
    for (int x = 1; x < 256; ++x) {
        for (int y = x + 1; y < 256; ++y) {
            const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
            if (CompareCharIgnoreCase(a, b) == 0) {
                EXPECT_TRUE(AnsiUpper(a) == AnsiUpper(b) || AnsiLower(a) == AnsiLower(b))
                    << std::hex << x << " " << y;
            }
        }
    }
}

#else
// ---------------------------------------------------------------------------------------------
// POSIX: UTF-8 and our own tables.

// Selects an OEM code page for one test and restores 866 afterwards.
class OemPage {
  public:
    explicit OemPage(int cp) { EXPECT_TRUE(SetOemCodePage(cp)); }
    ~OemPage() { SetOemCodePage(866); }
    OemPage(const OemPage&) = delete;
    OemPage& operator=(const OemPage&) = delete;
};

TEST(CodePagePosix, SelectsOnlyKnownOemPages) {
    EXPECT_EQ(OemCodePage(), 866);
    EXPECT_FALSE(SetOemCodePage(1251));
    EXPECT_FALSE(SetOemCodePage(65001));
    EXPECT_FALSE(SetOemCodePage(0));
    EXPECT_EQ(OemCodePage(), 866);
    {
        OemPage page(437);
        EXPECT_EQ(OemCodePage(), 437);
        EXPECT_TRUE(SetOemCodePage(850));
        EXPECT_EQ(OemCodePage(), 850);
    }
    EXPECT_EQ(OemCodePage(), 866);
}

TEST(CodePagePosix, EveryOemByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const int cp : {866, 437, 850}) {
        OemPage page(cp);
        const std::string utf8 = OemToAnsi(all);
        EXPECT_EQ(AnsiToOem(utf8), all) << "code page " << cp;
        // The upper half becomes 128 two- or three-byte UTF-8 characters.
        EXPECT_EQ(OemToAnsi(all.substr(0, 128)), all.substr(0, 128)) << "code page " << cp;
        EXPECT_GE(utf8.size(), 128u + 2 * 128u);
    }
}

TEST(CodePagePosix, UpperHalvesMatchTheStandardCharts) {
    // Bytes 0x80 to 0xFF of each page, 32 to a line (taken from `iconv -f CPnnn -t UTF-8`).
    struct Chart {
        int cp;
        std::string_view utf8;
    };
    const Chart charts[] = {
        {866,
         "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
         "абвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
         "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
         "рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00A0"},
        {437,
         "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
         "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
         "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
         "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
        {850,
         "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒ"
         "áíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"
         "└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀"
         "ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0"},
    };
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    for (const Chart& chart : charts) {
        OemPage page(chart.cp);
        EXPECT_EQ(OemToAnsi(upper), chart.utf8) << "code page " << chart.cp;
        EXPECT_EQ(AnsiToOem(chart.utf8), upper) << "code page " << chart.cp;
    }
}

struct CharCase {
    std::string_view utf8;
    std::string_view oem;
};

TEST(CodePagePosix, Oem866SpotChecks) {
    const CharCase cases[] = {
        {"╔═╗║╚╝", "\xC9\xCD\xBB\xBA\xC8\xBC"},
        {"░▒▓│┤╡╢╖╕╣", "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9"},
        {"└┴┬├─┼┘┌█▄▌▐▀", "\xC0\xC1\xC2\xC3\xC4\xC5\xD9\xDA\xDB\xDC\xDD\xDE\xDF"},
        {"°∙·√№¤■\u00A0", "\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
        {"Ёё", "\xF0\xF1"},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(AnsiToOem(c.utf8), c.oem);
        EXPECT_EQ(OemToAnsi(c.oem), c.utf8);
    }
}

TEST(CodePagePosix, Oem437SpotChecks) {
    OemPage page(437);
    // clang-format off
    const CharCase cases[] = {
        {"Ç", "\x80"}, {"ü", "\x81"}, {"é", "\x82"}, {"Å", "\x8F"}, {"ÿ", "\x98"},
        {"¢", "\x9B"}, {"¥", "\x9D"}, {"₧", "\x9E"}, {"ƒ", "\x9F"}, {"⌐", "\xA9"},
        {"½", "\xAB"}, {"»", "\xAF"}, {"╬", "\xCE"}, {"α", "\xE0"}, {"ß", "\xE1"},
        {"Σ", "\xE4"}, {"µ", "\xE6"}, {"Ω", "\xEA"}, {"∞", "\xEC"}, {"∩", "\xEF"},
        {"≡", "\xF0"}, {"⌠", "\xF4"}, {"÷", "\xF6"}, {"ⁿ", "\xFC"}, {"²", "\xFD"},
        {"\u00A0", "\xFF"}, {"Café Noël.txt", "Caf\x82 No\x89l.txt"},
    };
    // clang-format on
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(AnsiToOem(c.utf8), c.oem);
        EXPECT_EQ(OemToAnsi(c.oem), c.utf8);
    }
}

TEST(CodePagePosix, Oem850SpotChecks) {
    OemPage page(850);
    // clang-format off
    const CharCase cases[] = {
        {"é", "\x82"}, {"ø", "\x9B"}, {"Ø", "\x9D"}, {"×", "\x9E"}, {"®", "\xA9"},
        {"Á", "\xB5"}, {"©", "\xB8"}, {"¢", "\xBD"}, {"ã", "\xC6"}, {"¤", "\xCF"},
        {"ð", "\xD0"}, {"ı", "\xD5"}, {"¦", "\xDD"}, {"Ó", "\xE0"}, {"þ", "\xE7"},
        {"¯", "\xEE"}, {"´", "\xEF"}, {"\u00AD", "\xF0"}, {"‗", "\xF2"}, {"¾", "\xF3"},
        {"¸", "\xF7"}, {"¹", "\xFB"}, {"■", "\xFE"}, {"Ærø.dat", "\x92r\x9B.dat"},
    };
    // clang-format on
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(AnsiToOem(c.utf8), c.oem);
        EXPECT_EQ(OemToAnsi(c.oem), c.utf8);
    }
}

TEST(CodePagePosix, UnmappableCharactersBecomeQuestionMarks) {
    struct Case {
        int cp;
        std::string_view utf8;
        std::string_view oem;
    };
    const Case cases[] = {
        {866, "é", "?"},
        {866, "a€b", "a?b"},
        {866, "中文.txt", "??.txt"},
        {866, "😀", "?"},  // one four-byte character, one '?'
        {866, "Ђ", "?"},  // Serbian, not in 866
        {866, "«Проект»", "?\x8F\xE0\xAE\xA5\xAA\xE2?"},
        {437, "Ж", "?"},
        {437, "ø", "?"},     // in 850, not in 437
        {850, "α", "?"},     // in 437, not in 850
        {850, "╔", "\xC9"},  // double box drawing is in 850 too
        {850, "╒", "?"},     // mixed box drawing is not
    };
    for (const Case& c : cases) {
        OemPage page(c.cp);
        EXPECT_EQ(AnsiToOem(c.utf8), c.oem) << c.utf8 << " in " << c.cp;
    }
}

TEST(CodePagePosix, IllFormedUtf8IsSafe) {
    // Each maximal ill-formed subpart gives one '?'; the rest of the name is kept.
    struct Case {
        std::string_view utf8;
        std::string_view oem;
    };
    const Case cases[] = {
        {"\xFF", "?"},
        {"a\xFE"
         "b",
         "a?b"},
        {"\x80", "?"},  // lone trail byte
        {"\x80\x80", "??"},
        {"\xD0", "?"},  // cut off at the end
        {"\xD0"
         "a",
         "?a"},                     // cut off by ASCII
        {"\xD0\xD0\x9F", "?\x8F"},  // cut off by the start of П
        {"\xE2\x82", "?"},          // three-byte sequence cut off
        {"\xF0\x9F\x98", "?"},      // four-byte sequence cut off
        {"\xC0\xAF", "??"},         // overlong '/'
        {"\xC1\xBF", "??"},
        {"\xE0\x80\xAF", "???"},       // overlong, three bytes
        {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\xF5\x80", "??"},
        {"\xD0\x9F\xFF\xD1\x80", "\x8F?\xE0"},  // П, bad byte, р
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        EXPECT_EQ(AnsiToOem(c.utf8), c.oem);
        // Case mapping copies ill-formed bytes unchanged and keeps the length.
        EXPECT_EQ(AnsiUpper(c.utf8).size(), c.utf8.size());
        EXPECT_EQ(AnsiLower(c.utf8).size(), c.utf8.size());
    }
    EXPECT_EQ(AnsiUpper("a\xFF\xD0"), "A\xFF\xD0");
    EXPECT_EQ(AnsiLower("\xD0\x9F\xFF\xD0"), "\xD0\xBF\xFF\xD0");  // П -> п, the rest kept
    EXPECT_EQ(AnsiUpper("\xED\xA0\x80z"), "\xED\xA0\x80Z");
}

TEST(CodePagePosix, LatinAndGreekCaseMapping) {
    const CaseCase cases[] = {
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"ÿ", "Ÿ"},
        {"āăąćčďđēěğħıįłńňőœřśşšťůűųźżž", "ĀĂĄĆČĎĐĒĚĞĦıĮŁŃŇŐŒŘŚŞŠŤŮŰŲŹŻŽ"},
        {"αβγδεζηθικλμνξοπρστυφχψω", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
        {"άέήίόύώ", "ΆΈΉΊΌΎΏ"},
        {"ґєії", "ҐЄІЇ"},
    };
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(std::string(c.lower));
        EXPECT_EQ(AnsiUpper(c.lower), c.upper);
        EXPECT_EQ(AnsiLower(c.upper), c.lower);
    }
    // Left as they are: no single-character counterpart of the same UTF-8 length, or no case.
    for (const std::string_view s : {"ß", "×", "÷", "µ", "ı", "İ", "ſ", "ĸ", "ŉ", "ª", "º", "№"}) {
        EXPECT_EQ(AnsiUpper(s), s);
        EXPECT_EQ(AnsiLower(s), s);
    }
    EXPECT_EQ(AnsiUpper("ς"), "Σ");  // final sigma
    EXPECT_EQ(AnsiLower("Σ"), "σ");
}

// Encodes one code point as UTF-8 (test helper).
std::string Utf8(char32_t c) {
    std::string o;
    if (c < 0x80) {
        o += static_cast<char>(c);
    } else if (c < 0x800) {
        o += static_cast<char>(0xC0 | (c >> 6));
        o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        o += static_cast<char>(0xE0 | (c >> 12));
        o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o += static_cast<char>(0x80 | (c & 0x3F));
    }
    return o;
}

TEST(CodePagePosix, CaseMappingIsConsistentForEveryCharacterUpToU07FF) {
    for (char32_t c = 0; c < 0x800; ++c) {
        const std::string s = Utf8(c);
        const std::string up = AnsiUpper(s), low = AnsiLower(s);
        ASSERT_EQ(up.size(), s.size()) << "U+" << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(low.size(), s.size()) << "U+" << std::hex << static_cast<unsigned>(c);
        // Mapping twice changes nothing; the two cases of a letter map onto each other.
        EXPECT_EQ(AnsiUpper(up), up);
        EXPECT_EQ(AnsiLower(low), low);
        if (up != s) {
            EXPECT_EQ(AnsiUpper(AnsiLower(up)), up);
        }
        if (low != s) {
            EXPECT_EQ(AnsiLower(AnsiUpper(low)), low);
        }
        // The comparison ignores exactly the case mapping.
        EXPECT_EQ(CompareCharIgnoreCase(s, up), 0) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(CompareCharIgnoreCase(s, low), 0) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST(CodePagePosix, CompareLocaleLikeOrder) {
    const CompareCase cases[] = {
        {"é", "É", 0},
        {"ÿ", "Ÿ", 0},
        {"ς", "Σ", 0},
        {"e", "é", -1},  // accented letters next to their base letter
        {"é", "f", -1},
        {"É", "f", -1},
        {"ē", "f", -1},
        {"ß", "t", -1},
        {"z", "þ", -1},
        {"z", "α", -1},  // Latin < Greek < Cyrillic
        {"ω", "а", -1},
        {"×", "a", -1},    // × and ÷ are symbols
        {"€", "0", -1},    // symbols < digits < letters
        {"\xFF", "я", 1},  // ill-formed bytes after every character
        {"\xFF", "\xFF", 0},
        {"\xFE", "\xFF", -1},
        {"", std::string_view("\0", 1), -1},  // the empty view first
        {"ab", "AB", 0},                      // longer views: character by character
        {"a", "ab", -1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        EXPECT_EQ(CompareCharIgnoreCase(c.a, c.b), c.sign);
        EXPECT_EQ(CompareCharIgnoreCase(c.b, c.a), -c.sign);
    }
}

TEST(CodePagePosix, CompareIsATotalOrderOverCyrillicLetters) {
    // The Russian alphabet in order, ignoring case.
    const std::vector<std::string> alphabet = {
        "а", "б", "в", "г", "д", "е", "Ё", "ж", "з", "и", "Й", "к", "л", "м", "н", "о", "П",
        "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "Я"};
    for (std::size_t i = 0; i + 1 < alphabet.size(); ++i) {
        EXPECT_LT(CompareCharIgnoreCase(alphabet[i], alphabet[i + 1]), 0)
            << alphabet[i] << " < " << alphabet[i + 1];
    }
}

#endif  // _WIN32

}  // namespace
