// Conversions between the engine's ANSI names and the wide strings of the W functions, and
// the system's text for an error code. For the Win32 backend and the Windows-only code that
// calls W functions with the engine's names (the installer's shell services, the uninstaller).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace parcelo::platform::win32 {

// ANSI (the system's ANSI code page) to UTF-16 and back. Characters the ANSI page lacks become
// the system's default character.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
// As WideToAnsi, but empty when some character has no ANSI form: for paths that are compared,
// where a look-alike default character would name another file.
std::string WideToAnsiExact(std::wstring_view wide);

// The system's message for `error` (FormatMessage), without the trailing blanks, line breaks
// and dots, as a reason placed after a sentence of our own.
std::string ErrorText(DWORD error);

}  // namespace parcelo::platform::win32
