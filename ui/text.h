// Text conversions of the form layer.
//
// The layer's own strings are UTF-8 (the programs' Russian texts are UTF-8 literals). Windows
// sees UTF-16 through the W functions. Data the programs keep as ANSI (profile lines, paths
// handed to the engine) crosses over in the system's ANSI code page (CP_ACP).
#pragma once

#include <string>
#include <string_view>

namespace parcelo::ui {

// UTF-8 <-> UTF-16. Invalid UTF-8 sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// System ANSI code page <-> UTF-16. Characters the ANSI page lacks become its default
// character ('?').
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

// System ANSI code page <-> UTF-8, through UTF-16.
std::string FromAnsi(std::string_view ansi);
std::string ToAnsi(std::string_view utf8);

}  // namespace parcelo::ui
