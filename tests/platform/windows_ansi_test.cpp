// Tests of the Windows ANSI code page services (platform/codepage.h) and the UTF-8 helpers
// (platform/utf8.h).
//
// Natively the ANSI text is UTF-8 and the Windows ANSI code page our own table (1251 by
// default, 1252 selectable); under Wine (LANG=ru_RU.UTF-8) the ANSI code page is 1251 itself,
// so the conversions leave the text as it is and UTF-8 comes in through the system.
#include "tests/platform/ansi_literal.h"  // first: it brings <windows.h> before codepage.h

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace {

using namespace parcelo::platform;

// Texts with their UTF-8 and 1251 forms (1251 bytes checked with `iconv -t CP1251`).
struct TextCase {
    std::string_view utf8;
    std::string_view cp1251;
};
const TextCase kTexts[] = {
    {"Моя программа", "\xCC\xEE\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0"},
    {"Ёё Ўў Єє Її Ґґ № «»", "\xA8\xB8 \xA1\xA2 \xAA\xBA \xAF\xBF \xA5\xB4 \xB9 \xAB\xBB"},
    {"€ – — … ‘’ “” ™", "\x88 \x96 \x97 \x85 \x91\x92 \x93\x94 \x99"},
    {"C:\\dist\\setup.exe", "C:\\dist\\setup.exe"},
    {"", ""},
};

TEST(WindowsAnsi, CodePageIs1251) {
#ifdef _WIN32
    ASSERT_EQ(GetACP(), 1251u) << "run under the rig's Wine (LANG=ru_RU.UTF-8)";
#endif
    EXPECT_EQ(WindowsAnsiCodePage(), 1251);
}

TEST(WindowsAnsi, TextsToThePageAndBack) {
    for (const TextCase& c : kTexts) {
        const std::string_view ansi = ANSI(c.utf8, c.cp1251);
        SCOPED_TRACE(std::string(c.utf8));
        const TWindowsAnsiText text = AnsiToWindowsAnsi(ansi);
        EXPECT_EQ(text.Bytes, c.cp1251);
        EXPECT_EQ(text.FirstLost, "");
        EXPECT_EQ(WindowsAnsiToAnsi(c.cp1251), ansi);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), std::optional<std::string>(ansi));
        EXPECT_EQ(AnsiToUtf8(ansi), c.utf8);
    }
}

TEST(WindowsAnsi, Utf8ThatIsNotWellFormedIsRefused) {
    for (const std::string_view bad :
         {"\xCC\xEE\xFF", "\xD0", "a\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << testing::PrintToString(bad);
        EXPECT_EQ(Utf8ToAnsi(bad), std::nullopt) << testing::PrintToString(bad);
    }
    for (const std::string_view good : {"", "abc", "Моя", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF"})
        EXPECT_TRUE(IsValidUtf8(good)) << testing::PrintToString(good);
}

TEST(WindowsAnsi, DecodesTheMaximalSubpartsOfIllFormedUtf8) {
    const struct {
        std::string_view text;
        std::size_t len;
        bool valid;
        char32_t cp;
    } cases[] = {
        {"a", 1, true, 'a'},
        {"\xD0\x9C", 2, true, 0x41C},
        {"\xE2\x82\xAC", 3, true, 0x20AC},
        {"\xF0\x9F\x98\x80", 4, true, 0x1F600},
        {"\xE2\x82", 2, false, 0},
        {"\xE0\x80\x80", 1, false, 0},  // overlong
        {"\x80", 1, false, 0},
        {"\xF5\x80", 1, false, 0},
    };
    for (const auto& c : cases) {
        const TUtf8Char ch = DecodeUtf8(c.text, 0);
        EXPECT_EQ(ch.len, c.len) << testing::PrintToString(c.text);
        EXPECT_EQ(ch.valid, c.valid) << testing::PrintToString(c.text);
        if (c.valid) {
            EXPECT_EQ(ch.cp, c.cp);
            std::string again;
            AppendUtf8(again, c.cp);
            EXPECT_EQ(again, c.text);
        }
    }
}

#ifdef _WIN32
// ---------------------------------------------------------------------------------------------
// Windows: the page is the system's; only UTF-8 is converted.

TEST(WindowsAnsiWin32, ThePageIsTheSystemsAndTextStaysAsItIs) {
    EXPECT_TRUE(SetWindowsAnsiCodePage(1251));
    EXPECT_FALSE(SetWindowsAnsiCodePage(1252));
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(AnsiToWindowsAnsi(all).Bytes, all);
    EXPECT_EQ(WindowsAnsiToAnsi(all), all);
}

TEST(WindowsAnsiWin32, Utf8WithCharactersThePageLacksIsRefused) {
    // No best fit: ✓ has no look-alike to become, é would become e, ő o.
    for (const std::string_view text : {"\xE2\x9C\x93", "caf\xC3\xA9", "\xC5\x91"})
        EXPECT_EQ(Utf8ToAnsi(text), std::nullopt) << text;
}

#else
// ---------------------------------------------------------------------------------------------
// POSIX: our own tables.

// Selects a Windows ANSI code page for one test and restores 1251 afterwards.
class WindowsAnsiPage {
  public:
    explicit WindowsAnsiPage(int cp) { EXPECT_TRUE(SetWindowsAnsiCodePage(cp)); }
    ~WindowsAnsiPage() { SetWindowsAnsiCodePage(1251); }
    WindowsAnsiPage(const WindowsAnsiPage&) = delete;
    WindowsAnsiPage& operator=(const WindowsAnsiPage&) = delete;
};

TEST(WindowsAnsiPosix, SelectsOnlyKnownPages) {
    for (const int cp : {866, 437, 1250, 65001, 0}) EXPECT_FALSE(SetWindowsAnsiCodePage(cp)) << cp;
    EXPECT_EQ(WindowsAnsiCodePage(), 1251);
    {
        WindowsAnsiPage page(1252);
        EXPECT_EQ(WindowsAnsiCodePage(), 1252);
        EXPECT_EQ(AnsiToWindowsAnsi("café").Bytes, "caf\xE9");
        EXPECT_EQ(AnsiToWindowsAnsi("Моя").FirstLost, "М");
    }
    EXPECT_EQ(WindowsAnsiCodePage(), 1251);
}

TEST(WindowsAnsiPosix, UpperHalvesMatchTheStandardCharts) {
    // Bytes 0x80 to 0xFF, 32 to a line (`iconv -f CP125n -t UTF-8`; the bytes iconv leaves
    // undefined are the C1 control characters of the same number, as Windows has them).
    const struct {
        int cp;
        std::string_view utf8;
    } charts[] = {
        {1251,
         "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\u0098™љ›њќћџ"
         "\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
         "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
         "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {1252,
         "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"
         "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿"
         "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
         "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"},
    };
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    for (const auto& chart : charts) {
        WindowsAnsiPage page(chart.cp);
        EXPECT_EQ(WindowsAnsiToAnsi(upper), chart.utf8) << "code page " << chart.cp;
        const TWindowsAnsiText back = AnsiToWindowsAnsi(chart.utf8);
        EXPECT_EQ(back.Bytes, upper) << "code page " << chart.cp;
        EXPECT_EQ(back.FirstLost, "") << "code page " << chart.cp;
    }
}

TEST(WindowsAnsiPosix, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const int cp : {1251, 1252}) {
        WindowsAnsiPage page(cp);
        EXPECT_EQ(AnsiToWindowsAnsi(WindowsAnsiToAnsi(all)).Bytes, all) << "code page " << cp;
    }
}

TEST(WindowsAnsiPosix, CharactersThePageLacksBecomeQuestionMarksAndTheFirstIsNamed) {
    const struct {
        std::string_view utf8;
        std::string_view bytes;
        std::string_view firstLost;
    } cases[] = {
        {"Моя ✓ программа ★", "\xCC\xEE\xFF ? \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 ?", "✓"},
        {"日本", "??", "日"},
        {"café", "caf?", "é"},  // 1251 has no é
        {"a\xFF"
         "b",
         "a?b", "\xFF"},  // an ill-formed piece counts as one lost character
        {"\xE2\x82x", "?x", "\xE2\x82"},
        {"?", "?", ""},  // a question mark of its own is no loss
    };
    for (const auto& c : cases) {
        const TWindowsAnsiText text = AnsiToWindowsAnsi(c.utf8);
        EXPECT_EQ(text.Bytes, c.bytes) << c.utf8;
        EXPECT_EQ(text.FirstLost, c.firstLost) << c.utf8;
    }
}

TEST(WindowsAnsiPosix, Utf8IsTheAnsiTextItself) {
    EXPECT_EQ(Utf8ToAnsi("✓ 日本"), std::optional<std::string>("✓ 日本"));
}

#endif  // _WIN32

}  // namespace
