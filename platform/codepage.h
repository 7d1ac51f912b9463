// Code pages and case mapping of names.
//
// The engine keeps names as "ANSI" byte strings: on Windows the system's ANSI code page
// (1251 on a Russian system), on POSIX UTF-8. Inside archives names may be stored in the
// OEM code page (866 on a Russian system). On POSIX the OEM code page is a setting of this
// layer (866 by default; 437 and 850 are also known).
//
// Windows: the narrow system functions (CharToOemBuffA, OemToCharBuffA, CharUpperBuffA,
// CharLowerBuffA, CompareStringA with LOCALE_USER_DEFAULT and NORM_IGNORECASE, GetOEMCP).
// POSIX: tables of our own; no locale, iconv or environment variable is consulted.
//
// Every function takes counted strings: zero bytes inside a name are converted like any other
// character. All functions are safe to call from several threads.
#pragma once

#include <string>
#include <string_view>

// <windows.h> (winuser.h) defines AnsiToOem, OemToAnsi, AnsiUpper and AnsiLower as macros
// for its legacy CharToOemA, OemToCharA, CharUpperA and CharLowerA; they would silently rename
// the functions below. Drop them here. A file that uses both must include <windows.h> first,
// or #undef these four after it (otherwise its calls are renamed and fail to compile).
#ifdef _WIN32
#undef AnsiToOem
#undef OemToAnsi
#undef AnsiUpper
#undef AnsiLower
#endif

namespace parcelo::platform {

// Converts an ANSI name to the OEM code page. Characters the OEM page lacks become '?'
// (or the system's best-fit character on Windows).
// POSIX: each UTF-8 character gives one OEM byte, so the result may be shorter than the input;
// each ill-formed UTF-8 piece (a byte that cannot start a character, or a sequence that breaks
// off; Unicode's maximal subparts) becomes one '?'.
std::string AnsiToOem(std::string_view ansi);

// Converts an OEM-encoded name back to ANSI. Every OEM byte has a character: on POSIX the
// result is UTF-8 (one to three bytes per OEM byte), and AnsiToOem(OemToAnsi(x)) == x for any x.
std::string OemToAnsi(std::string_view oem);

// Converts ANSI text to UTF-8 (for texts written for other programs to read, such as a log).
// POSIX: unchanged. Windows: through UTF-16; every byte of the ANSI page has a character.
std::string AnsiToUtf8(std::string_view ansi);

// Upper-case and lower-case forms of an ANSI string in the system's code page.
// The length in bytes is preserved.
// POSIX: simple one-to-one mappings of ASCII, Latin-1, Latin Extended-A, basic Greek and
// Cyrillic (U+0400 to U+052F, Ё/ё included), the same as Unicode's simple mappings there, except
// that mappings which would change the UTF-8 length of a character are not applied (ı, İ and
// ſ stay) and the micro sign µ stays a symbol; ß has no single upper-case letter and stays;
// ÿ and Ÿ are a pair. Ill-formed UTF-8 bytes are copied unchanged.
std::string AnsiUpper(std::string_view ansi);
std::string AnsiLower(std::string_view ansi);

// Compares two single characters (each one ANSI character: one byte on Windows, one UTF-8
// sequence on POSIX) in the user's locale, ignoring case: <0, 0 or >0 (on POSIX exactly -1,
// 0 or 1). An empty view sorts before every character.
// Windows: CompareStringA with the user's default locale and NORM_IGNORECASE.
// POSIX, a fixed locale-like order: two characters are equal exactly when their case-folded
// forms (AnsiLower of AnsiUpper) are equal; otherwise punctuation, symbols and control
// characters (by code point) < digits < letters < ill-formed bytes. Letters: Latin letters by
// base letter, then by code point (e < é < ē < f), then Greek, then Cyrillic, by case-folded
// code point except that ё comes right after е (е < ё < ж). Views holding more than one
// character compare character by character, a shorter one first when one is a prefix of the
// other.
int CompareCharIgnoreCase(std::string_view a, std::string_view b);

// The OEM code page in use (866, 437 or 850 on POSIX; the system's on Windows).
int OemCodePage();

// POSIX: selects the OEM code page (866, 437 or 850) for the whole process; returns false and
// keeps the current page for any other. Windows: the system's OEM code page is fixed; returns
// true only when cp equals it.
bool SetOemCodePage(int cp);

}  // namespace parcelo::platform
