// The unattended install of "/S": the same start-up and install a stub's window runs, without
// any window or message box. The failure question is answered Abort; what happened goes into
// the log of /LOG= and the exit code, and what a window would have said goes to the standard
// error output (the error that ended the run, a log that could not be written).
#pragma once

#include <cstdio>

#include "installer/runtime/install_system.h"

namespace parcelo::installer {

// Runs start-up, the checks and the install into the proposed folder or the folder of /D=, as
// the command line of `system` asks. Returns the exit code (setup_arguments.h); messages go to
// `messages`, one a line, in the system's ANSI code page. Raises nothing.
int RunSilentInstall(IInstallSystem& system, std::FILE* messages = stderr) noexcept;

}  // namespace parcelo::installer
