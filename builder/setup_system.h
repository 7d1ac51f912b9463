// The few system services Create Setup needs beyond the platform layer: a private folder for
// its temporary files, the regular-file test of listed files, and the program's own texts in
// the system's code page. One implementation per system (setup_system_posix.cpp,
// setup_system_win32.cpp), chosen by the build.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::builder {

// Creates a new folder with a unique name ("parcelo-" and a random part) in the user's
// temporary folder, accessible to the user alone where the system has such rights, and
// returns its path with a final separator. The folder did not exist before this call, so no
// other process can have placed files or links in it. Empty when no folder could be created.
std::string CreateUniqueTempFolder();

// True when `path` names an existing regular file: not a folder, and on POSIX not a device,
// pipe or socket either (a symbolic link counts as what it points to).
bool IsRegularFile(std::string_view path);

// The program's own text `utf8` in the code page its file names and messages use: the
// system's ANSI code page on Windows (characters it lacks become '?'), UTF-8 unchanged on
// POSIX.
std::string LocalText(std::string_view utf8);

}  // namespace parcelo::builder
