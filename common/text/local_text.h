// The program's own texts in the system's code page, for Create Setup and the installer runtime.
// One implementation per system (setup_system_posix.cpp, setup_system_win32.cpp), chosen by
// the build.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::builder {

// The program's own text `utf8` in the code page its file names and messages use: the
// system's ANSI code page on Windows (characters it lacks become '?'), UTF-8 unchanged on
// POSIX.
std::string LocalText(std::string_view utf8);

}  // namespace parcelo::builder
