// The unattended install of "/S": the same start-up and install a stub's window runs, without
// any window or message box. The failure question is answered Abort; what happened goes into
// the log of /LOG= and the exit code.
#pragma once

#include "installer/runtime/install_system.h"

namespace parcelo::installer {

// Runs start-up, the checks and the install into the proposed folder or the folder of /D=, as
// the command line of `system` asks. Returns the exit code (setup_arguments.h). Raises nothing.
int RunSilentInstall(IInstallSystem& system) noexcept;

}  // namespace parcelo::installer
