// The size column of the builder's file list.
#pragma once

#include <cstdint>
#include <string>

namespace parcelo::builder {

// Formats a file size for the file list. k = bytes / 1024; when k > 1000 the
// value is k / 1000 with the unit " Мб", otherwise k with " Кб". The value is
// rounded half away from zero to exactly two decimals, written with
// `decimalSeparator` and no thousands separator. -1 (a file that was not
// found) shows as "0.00 Кб": a value that rounds to zero carries no sign.
// The result is display text in UTF-8 (the unit is Cyrillic); it is shown on
// screen only, never stored, so the form layer converts it like its own texts.
std::string FormatSizeText(std::int64_t bytes, char decimalSeparator);

// The user's decimal separator: the first character of LOCALE_SDECIMAL on
// Windows, '.' on POSIX.
char SystemDecimalSeparator();

}  // namespace parcelo::builder
