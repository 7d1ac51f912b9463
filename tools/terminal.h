// What the command line needs to know about its standard streams. One implementation per
// system (terminal_posix.cpp, terminal_win32.cpp), chosen by the build.
#pragma once

namespace parcelo::cli {

// Standard error is a terminal (a console on Windows), so a progress line may be redrawn.
bool StandardErrorIsTerminal();

}  // namespace parcelo::cli
