// The uninstaller's command line: "/S" removes the program without a question or a final
// message, as deployment tools run the "QuietUninstallString" the installer registers.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::uninstaller {

// The exit codes: everything recorded was removed; something was kept or the uninstall was
// refused (or, with a window, declined); wrong arguments.
inline constexpr int kExitRemoved = 0;
inline constexpr int kExitKept = 1;
inline constexpr int kExitWrongUse = 2;

struct TUninstallArguments {
    bool silent = false;
    std::string unknown;  // the first argument that is not "/S", as written; empty: none
};

// Reads the whole command line, the program's own name first.
TUninstallArguments ParseUninstallArguments(std::string_view commandLine);

}  // namespace parcelo::uninstaller
