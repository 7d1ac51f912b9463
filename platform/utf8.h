// UTF-8 decoding and encoding, the same on every system: POSIX names are UTF-8, and profiles
// written on POSIX are UTF-8 wherever they are read.
//
// Ill-formed UTF-8 is never an error here: each maximal ill-formed subpart (a byte that cannot
// start a sequence, or the valid start of a sequence that breaks off; Unicode's "substitution
// of maximal subparts") is one invalid character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parcelo::platform {

// One decoded character: its code point (meaningful only when `valid`) and its length in
// bytes (at least 1).
struct TUtf8Char {
    char32_t cp;
    std::size_t len;
    bool valid;
};

// The character starting at byte `i` of `s` (i < s.size()). Overlong forms, surrogates and
// code points above U+10FFFF are ill-formed.
TUtf8Char DecodeUtf8(std::string_view s, std::size_t i);

// Appends the UTF-8 form of `cp` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Whether every character of `s` is well-formed UTF-8 (the empty text is).
bool IsValidUtf8(std::string_view s);

}  // namespace parcelo::platform
