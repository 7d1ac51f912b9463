// Internal to the POSIX code-page service: the OEM and Windows ANSI code page tables and the Latin
// letter data of the comparison order. Not part of the platform interface.
#pragma once

namespace parcelo::platform::detail {

// The Unicode code points of bytes 0x80 to 0xFF of an OEM code page (index = byte - 0x80).
// Bytes 0x00 to 0x7F are ASCII in every page known here. Every byte maps to a distinct
// character, so OEM -> UTF-8 -> OEM gives back every byte.
extern const char16_t kOem866[128];
extern const char16_t kOem437[128];
extern const char16_t kOem850[128];

// The upper half of code page 866, 437 or 850; nullptr for any other page.
const char16_t* OemUpperHalf(int code_page);

// The same for the Windows ANSI code pages 1251 and 1252; every byte has a distinct character
// here too.
extern const char16_t kAnsi1251[128];
extern const char16_t kAnsi1252[128];

// The upper half of code page 1251 or 1252; nullptr for any other page.
const char16_t* WindowsAnsiUpperHalf(int code_page);

// The base letter ('a' to 'z') of a Latin letter of ASCII, Latin-1 (U+00C0 to U+00FF) or
// Latin Extended-A (U+0100 to U+017F); '{' (after 'z') for thorn; 0 for anything else.
char LatinBaseLetter(char32_t cp);

}  // namespace parcelo::platform::detail
