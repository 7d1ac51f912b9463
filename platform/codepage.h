// Code pages and case mapping of names.
//
// The engine keeps names as "ANSI" byte strings: on Windows the system's ANSI code page
// (1251 on a Russian system), on POSIX UTF-8. Inside archives names may be stored in the
// OEM code page (866 on a Russian system). On POSIX the OEM code page is a setting of this
// layer (866 by default; 437 and 850 are also known).
#pragma once

#include <string>
#include <string_view>

namespace parcelo::platform {

// Converts an ANSI name to the OEM code page. Characters the OEM page lacks become '?'
// (or the system's best-fit character on Windows).
std::string AnsiToOem(std::string_view ansi);

// Converts an OEM-encoded name back to ANSI.
std::string OemToAnsi(std::string_view oem);

// Upper-case and lower-case forms of an ANSI string in the system's code page
// (ASCII, Latin-1 and Cyrillic at least). Lengths in characters are preserved.
std::string AnsiUpper(std::string_view ansi);
std::string AnsiLower(std::string_view ansi);

// Compares two single characters (each one ANSI character: one byte on Windows, one UTF-8
// sequence on POSIX) in the user's locale, ignoring case: <0, 0 or >0.
int CompareCharIgnoreCase(std::string_view a, std::string_view b);

// The OEM code page in use (866, 437 or 850 on POSIX; the system's on Windows).
int OemCodePage();

// POSIX: selects the OEM code page (866, 437 or 850); returns false for an unknown one.
// Windows: the system's OEM code page is fixed; returns true only when cp equals it.
bool SetOemCodePage(int cp);

}  // namespace parcelo::platform
