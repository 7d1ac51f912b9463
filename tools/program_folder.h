// Where parcelo-cli itself lives: installer stubs and "unistall.dll" named without a folder
// are looked up there, as the builder looks them up next to itself. One implementation per
// system (program_folder_posix.cpp, program_folder_win32.cpp), chosen by the build.
#pragma once

#include <string>

namespace parcelo::cli {

// The folder of the running program with a final separator (ANSI on Windows); empty when the
// system cannot tell, so that a name joined to it is taken from the current folder.
std::string ProgramFolder();

}  // namespace parcelo::cli
