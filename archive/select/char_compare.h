// Equality of single ANSI characters in the user's locale, letter case ignored: what name
// masks compare with.
//
// Asking the locale for every character of every name would dominate the selection of a large
// archive, so a rank table is built once, on first use: the 256 byte values are sorted in the
// locale's case-blind order, and every byte gets the rank of the first byte equal to it. Two
// one-byte characters are then equal exactly when their ranks are. Because the table comes
// from the locale's own comparison, locales with their own casing rules (Turkish dotted and
// dotless i) get them without tables of their own. When the locale's answers do not form a
// consistent order, the table is not used and every comparison asks the locale; characters of
// more than one byte (double-byte code pages, UTF-8 on POSIX) always ask it.
#pragma once

#include <string_view>

namespace parcelo {

// True when `a` and `b`, each one ANSI character, are the same character in the user's
// locale without regard to case.
bool SameCharIgnoreCase(std::string_view a, std::string_view b);

// Whether the rank table is in use (false: every comparison asks the locale).
bool CharRankTableUsable();

}  // namespace parcelo
