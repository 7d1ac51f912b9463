// A program's raw command line read the way Windows programs split it: the program's own name
// first (in quotes, or up to the first blank), then arguments between blanks, where quotes
// join blanks into one argument and are dropped. Switches are ASCII and read ignoring letter
// case. Works on any code page that keeps ASCII as it is (ANSI, UTF-8). Shared by the setup
// programs and the uninstaller.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::command_line {

// Blanks between arguments: space and tab.
bool IsBlank(char c);

// `text` without the blanks before and after it.
std::string_view TrimBlanks(std::string_view text);

// The line after the program's own name.
std::string_view SkipProgramName(std::string_view line);

// The next argument of `rest` (blanks before it skipped), quotes dropped; `rest` moves past it.
// `written` gets the argument as it stood on the line. Empty at the end of the line.
std::string NextArgument(std::string_view& rest, std::string_view& written);

// Whether `text` begins with the switch `prefix` (upper-case ASCII), ignoring letter case.
bool StartsWithSwitch(std::string_view text, std::string_view prefix);

// Whether `text` is the switch `name` (upper-case ASCII), ignoring letter case.
bool IsSwitch(std::string_view text, std::string_view name);

}  // namespace parcelo::command_line
