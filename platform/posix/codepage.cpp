// POSIX code-page service: ANSI is UTF-8, OEM is one of the code pages 866 (default), 437 and
// 850, converted through the tables of codepage_tables.cpp. No locale or iconv is used, so the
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
#include <utility>

#include "platform/posix/codepage_tables.h"

namespace parcelo::platform {

namespace {

std::atomic<int> g_oem_code_page{866};

// One decoded UTF-8 character: its code point (valid only when `valid`) and its length in bytes
// (at least 1).
struct Utf8Char {
    char32_t cp;
    std::size_t len;
    bool valid;
};

Utf8Char DecodeUtf8(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t trail;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {0, 1, false};  // a trail byte, C0, C1 or F5 to FF
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < trail; ++k) {
        if (i + len >= s.size()) return {0, len, false};
        const auto b = static_cast<unsigned char>(s[i + len]);
        if (b < lo || b > hi) return {0, len, false};
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++len;
    }
    return {cp, len, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

const char16_t* CurrentOemTable() {
    const char16_t* table = detail::OemUpperHalf(g_oem_code_page.load(std::memory_order_relaxed));
    return table != nullptr ? table : detail::kOem866;
}

// Code point -> OEM byte for the upper half of one page, sorted by code point.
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
    if (upper == detail::kOem437) return r437;
    if (upper == detail::kOem850) return r850;
    return r866;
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
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char ch = DecodeUtf8(s, i);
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

std::uint32_t CharKey(const Utf8Char& ch, unsigned char first_byte) {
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
        const Utf8Char ch = DecodeUtf8(ansi, i);
        i += ch.len;
        if (!ch.valid) {
            out += '?';
        } else if (ch.cp < 0x80) {
            out += static_cast<char>(ch.cp);
        } else {
            const auto it = std::lower_bound(reverse.begin(), reverse.end(), ch.cp,
                                             [](const std::pair<char16_t, unsigned char>& e,
                                                char32_t cp) { return e.first < cp; });
            out +=
                (it != reverse.end() && it->first == ch.cp) ? static_cast<char>(it->second) : '?';
        }
    }
    return out;
}

std::string OemToAnsi(std::string_view oem) {
    const char16_t* upper = CurrentOemTable();
    std::string out;
    out.reserve(oem.size() * 2);
    for (const char c : oem) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{upper[b - 0x80]});
    }
    return out;
}

// POSIX names are UTF-8 already.
std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }

std::string AnsiUpper(std::string_view ansi) { return MapCase(ansi, ToUpperCp); }

std::string AnsiLower(std::string_view ansi) { return MapCase(ansi, ToLowerCp); }

int CompareCharIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const Utf8Char ca = DecodeUtf8(a, i), cb = DecodeUtf8(b, j);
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

}  // namespace parcelo::platform
