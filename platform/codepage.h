// Code pages and case mapping of names.
//
// The engine keeps names as "ANSI" byte strings: on Windows the system's ANSI code page
// (1251 on a Russian system), on POSIX UTF-8. Inside archives names may be stored in the
// OEM code page (866 on a Russian system). On POSIX the OEM code page is a setting of this
// layer (866 by default; 437 and 850 are also known).
//
// Texts that a Windows program reads as its ANSI text (the profile packed into a setup
// program) are written in the Windows ANSI code page. On Windows that is the system's ANSI
// code page; on POSIX it is a setting of this layer too (1251 by default; 1252 is also known).
//
// Windows: the narrow system functions (CharToOemBuffA, OemToCharBuffA, CharUpperBuffA,
// CharLowerBuffA, CompareStringA with LOCALE_USER_DEFAULT and NORM_IGNORECASE, GetOEMCP).
// POSIX: tables of our own; no locale, iconv or environment variable is consulted.
//
// Every function takes counted strings: zero bytes inside a name are converted like any other
// character. All functions are safe to call from several threads.
#pragma once

#include <optional>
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

// The Windows ANSI code page (1251 or 1252 on POSIX; the system's ANSI code page on Windows).
int WindowsAnsiCodePage();

// POSIX: selects the Windows ANSI code page (1251 or 1252) for the whole process; returns false
// and keeps the current page for any other. Windows: returns true only when cp equals the
// system's ANSI code page.
bool SetWindowsAnsiCodePage(int cp);

// Text in the Windows ANSI code page, and what did not fit.
struct TWindowsAnsiText {
    std::string Bytes;      // one byte per character; a character the page lacks became '?'
    std::string FirstLost;  // the first character the page lacks, as given; empty: none
};

// Converts ANSI text to the Windows ANSI code page. POSIX: each UTF-8 character gives one
// byte; an ill-formed UTF-8 piece counts as a character the page lacks. Windows: the text is
// already in that page and comes back unchanged.
TWindowsAnsiText AnsiToWindowsAnsi(std::string_view ansi);

// Converts Windows ANSI text to ANSI. POSIX: to UTF-8; every byte has a character (the bytes a
// page leaves undefined stand for the C1 control character of the same number, as on
// Windows), so AnsiToWindowsAnsi gives every byte back. Windows: unchanged.
std::string WindowsAnsiToAnsi(std::string_view text);

// Converts UTF-8 text to ANSI. POSIX: unchanged. Windows: through UTF-16, without best-fit
// substitutes. Empty when the text is not well-formed UTF-8 or (Windows) holds a character the
// ANSI code page lacks.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

}  // namespace parcelo::platform
