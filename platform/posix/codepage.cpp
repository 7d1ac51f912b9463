// POSIX code-page service: ANSI is UTF-8, OEM is one of the code pages 866 (default), 437 and
// 850, Windows ANSI one of 1251 (default) and 1252, converted through the tables of
// codepage_tables.cpp. No locale or iconv is used, so the
// results do not depend on the environment of the process.
//
// Ill-formed UTF-8 is never an error: each maximal ill-formed subpart (a byte that cannot start
// a sequence, or the valid start of a sequence that breaks off; Unicode's "substitution of
// maximal subparts") counts as one invalid character. It becomes one '?' in AnsiToOem, is
// copied unchanged by AnsiUpper/AnsiLower, and sorts after every valid character in
// CompareCharIgnoreCase.
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/posix/codepage_tables.h"
#include "platform/utf8.h"

namespace parcelo::platform {

namespace {

std::atomic<int> g_oem_code_page{866};
std::atomic<int> g_windows_ansi_code_page{1251};

const char16_t* CurrentOemTable() {
    const char16_t* table = detail::OemUpperHalf(g_oem_code_page.load(std::memory_order_relaxed));
    return table != nullptr ? table : detail::kOem866;
}

const char16_t* CurrentWindowsAnsiTable() {
    const char16_t* table =
        detail::WindowsAnsiUpperHalf(g_windows_ansi_code_page.load(std::memory_order_relaxed));
    return table != nullptr ? table : detail::kAnsi1251;
}

// Code point -> byte for the upper half of one page, sorted by code point.
using ReverseTable = std::array<std::pair<char16_t, unsigned char>, 128>;

ReverseTable MakeReverse(const char16_t* upper) {
    ReverseTable r{};
    for (int i = 0; i < 128; ++i) r[i] = {upper[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(r.begin(), r.end());
    return r;
}

const ReverseTable& ReverseFor(const char16_t* upper) {
    static const ReverseTable r866 = MakeReverse(detail::kOem866);
    static const ReverseTable r437 = MakeReverse(detail::kOem437);
    static const ReverseTable r850 = MakeReverse(detail::kOem850);
    static const ReverseTable r1251 = MakeReverse(detail::kAnsi1251);
    static const ReverseTable r1252 = MakeReverse(detail::kAnsi1252);
    if (upper == detail::kOem437) return r437;
    if (upper == detail::kOem850) return r850;
    if (upper == detail::kAnsi1251) return r1251;
    if (upper == detail::kAnsi1252) return r1252;
    return r866;
}

// The byte of `cp` in the page whose upper half `reverse` inverts; nothing when it lacks it.
std::optional<char> ByteOf(const ReverseTable& reverse, char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    const auto it = std::lower_bound(
        reverse.begin(), reverse.end(), cp,
        [](const std::pair<char16_t, unsigned char>& e, char32_t c) { return e.first < c; });
    if (it == reverse.end() || it->first != cp) return std::nullopt;
    return static_cast<char>(it->second);
}

// Single-byte text of the page with upper half `upper` in UTF-8.
std::string SingleByteToUtf8(std::string_view text, const char16_t* upper) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, upper[b - 0x80]);
    }
    return out;
}

// --- Case mapping -------------------------------------------------------------------------
// Simple (one to one) Unicode case mappings of ASCII, Latin-1, Latin Extended-A, basic Greek
// and Cyrillic (U+0400 to U+052F). Mappings that would change the UTF-8 length of a character
// are left out (İ U+0130, ı U+0131, ſ U+017F, µ U+00B5), so that byte lengths are preserved;
// ß and the other letters without a single-character counterpart stay as they are.

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Pair blocks where the upper-case letter is at an even code point and the lower-case letter
// follows it, or (odd_upper) the upper-case letter is at an odd one.
struct PairBlock {
    char32_t first, last;
    bool odd_upper;
};
constexpr PairBlock kPairBlocks[] = {
    {0x0100, 0x012F, false}, {0x0132, 0x0137, false}, {0x0139, 0x0148, true},
    {0x014A, 0x0177, false}, {0x0179, 0x017E, true},  {0x0460, 0x0481, false},
    {0x048A, 0x04BF, false}, {0x04C1, 0x04CE, true},  {0x04D0, 0x052F, false},
};

// Returns +1 for the upper-case letter of a pair, -1 for the lower-case one, 0 outside pairs.
int PairRole(char32_t c) {
    for (const PairBlock& b : kPairBlocks) {
        if (InRange(c, b.first, b.last)) return ((c & 1) != 0) == b.odd_upper ? +1 : -1;
    }
    return 0;
}

char32_t ToLowerCp(char32_t c) {
    if (c < 0x80) return InRange(c, 'A', 'Z') ? c + 32 : c;
    if (InRange(c, 0xC0, 0xDE) && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c == 0x386) return 0x3AC;
    if (InRange(c, 0x388, 0x38A)) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (InRange(c, 0x38E, 0x38F)) return c + 63;
    if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 32;
    if (InRange(c, 0x400, 0x40F)) return c + 80;
    if (InRange(c, 0x410, 0x42F)) return c + 32;
    if (c == 0x4C0) return 0x4CF;
    return PairRole(c) > 0 ? c + 1 : c;
}

char32_t ToUpperCp(char32_t c) {
    if (c < 0x80) return InRange(c, 'a', 'z') ? c - 32 : c;
    if (InRange(c, 0xE0, 0xFE) && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c == 0x3AC) return 0x386;
    if (InRange(c, 0x3AD, 0x3AF)) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (InRange(c, 0x3CD, 0x3CE)) return c - 63;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (InRange(c, 0x3B1, 0x3CB)) return c - 32;
    if (InRange(c, 0x430, 0x44F)) return c - 32;
    if (InRange(c, 0x450, 0x45F)) return c - 80;
    if (c == 0x4CF) return 0x4C0;
    return PairRole(c) < 0 ? c - 1 : c;
}

template <typename Map>
std::string MapCase(std::string_view s, Map map) {
    // A leading run of ASCII, often the whole name, maps byte for byte in place.
    std::size_t ascii = 0;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    std::string out(s.substr(0, ascii));
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    if (ascii == s.size()) return out;
    out.reserve(s.size());
    for (std::size_t i = ascii; i < s.size();) {
        // ASCII, most of every name, maps to ASCII.
        if (const auto b = static_cast<unsigned char>(s[i]); b < 0x80) {
            out += static_cast<char>(map(b));
            ++i;
            continue;
        }
        const TUtf8Char ch = DecodeUtf8(s, i);
        if (ch.valid) {
            AppendUtf8(out, map(ch.cp));
        } else {
            out.append(s.substr(i, ch.len));
        }
        i += ch.len;
    }
    return out;
}

// --- Comparison order ---------------------------------------------------------------------
// Sort key of one character, case folded (upper-case form, then its lower-case form):
//   class 0: every character that is neither a digit nor a letter, by code point;
//   class 1: the digits 0 to 9;
//   class 2: letters: Latin letters (ASCII, Latin-1, Latin Extended-A) by base letter, then by
//            code point, so that e < é < ē < f; then Greek, then Cyrillic, by code point, with
//            ё placed right after е as in the Russian alphabet;
//   class 3: ill-formed bytes, by byte value.
// Two characters compare equal exactly when their case-folded forms are equal.
constexpr std::uint32_t kClassShift = 24;

std::uint32_t CharKey(const TUtf8Char& ch, unsigned char first_byte) {
    if (!ch.valid) return (3u << kClassShift) | first_byte;
    const char32_t c = ToLowerCp(ToUpperCp(ch.cp));
    if (InRange(c, '0', '9')) return (1u << kClassShift) | c;
    if (const char base = detail::LatinBaseLetter(c); base != 0) {
        return (2u << kClassShift) | (static_cast<std::uint32_t>(base) << 12) | c;
    }
    const bool greek = InRange(c, 0x386, 0x3CE) && c != 0x387;
    const bool cyrillic = InRange(c, 0x400, 0x481) || InRange(c, 0x48A, 0x52F);
    if (greek || cyrillic) {
        const std::uint32_t letters = 0x80000;  // after every Latin letter
        if (c == 0x451) return (2u << kClassShift) | (letters + 0x435 * 2 + 1);  // ё after е
        return (2u << kClassShift) | (letters + c * 2);
    }
    return c;  // class 0
}

}  // namespace

std::string AnsiToOem(std::string_view ansi) {
    const ReverseTable& reverse = ReverseFor(CurrentOemTable());
    std::string out;
    out.reserve(ansi.size());
    for (std::size_t i = 0; i < ansi.size();) {
        if (static_cast<unsigned char>(ansi[i]) < 0x80) {  // ASCII is the same in every page
            out += ansi[i++];
            continue;
        }
        const TUtf8Char ch = DecodeUtf8(ansi, i);
        i += ch.len;
        const std::optional<char> byte = ch.valid ? ByteOf(reverse, ch.cp) : std::nullopt;
        out += byte.value_or('?');
    }
    return out;
}

std::string OemToAnsi(std::string_view oem) { return SingleByteToUtf8(oem, CurrentOemTable()); }

// POSIX names are UTF-8 already.
std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }

std::string AnsiUpper(std::string_view ansi) { return MapCase(ansi, ToUpperCp); }

std::string AnsiLower(std::string_view ansi) { return MapCase(ansi, ToLowerCp); }

int CompareCharIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const TUtf8Char ca = DecodeUtf8(a, i), cb = DecodeUtf8(b, j);
        const std::uint32_t ka = CharKey(ca, static_cast<unsigned char>(a[i]));
        const std::uint32_t kb = CharKey(cb, static_cast<unsigned char>(b[j]));
        if (ka != kb) return ka < kb ? -1 : 1;
        i += ca.len;
        j += cb.len;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int OemCodePage() { return g_oem_code_page.load(std::memory_order_relaxed); }

bool SetOemCodePage(int cp) {
    if (detail::OemUpperHalf(cp) == nullptr) return false;
    g_oem_code_page.store(cp, std::memory_order_relaxed);
    return true;
}

int WindowsAnsiCodePage() { return g_windows_ansi_code_page.load(std::memory_order_relaxed); }

bool SetWindowsAnsiCodePage(int cp) {
    if (detail::WindowsAnsiUpperHalf(cp) == nullptr) return false;
    g_windows_ansi_code_page.store(cp, std::memory_order_relaxed);
    return true;
}

TWindowsAnsiText AnsiToWindowsAnsi(std::string_view ansi) {
    const ReverseTable& reverse = ReverseFor(CurrentWindowsAnsiTable());
    TWindowsAnsiText text;
    text.Bytes.reserve(ansi.size());
    for (std::size_t i = 0; i < ansi.size();) {
        const TUtf8Char ch = DecodeUtf8(ansi, i);
        const std::optional<char> byte = ch.valid ? ByteOf(reverse, ch.cp) : std::nullopt;
        if (!byte && text.FirstLost.empty()) text.FirstLost = ansi.substr(i, ch.len);
        text.Bytes += byte.value_or('?');
        i += ch.len;
    }
    return text;
}

std::string WindowsAnsiToAnsi(std::string_view text) {
    return SingleByteToUtf8(text, CurrentWindowsAnsiTable());
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return std::nullopt;
    return std::string(utf8);
}

}  // namespace parcelo::platform
