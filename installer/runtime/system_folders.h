// The folders the installer works with: the Start-menu programs folder, the Windows folder and
// the proposed install folder.
#pragma once

#include <string>
#include <string_view>

#include "installer/runtime/install_system.h"

namespace parcelo::installer {

// GetSystemDir("Programs"): the user's shell-folder value "Programs" followed by a separator.
// When the value is missing or empty, the system's own Start-menu programs folder instead, so
// the result is never a bare separator (a relative group would be made in the current folder).
std::string ProgramsFolder(IInstallSystem& system);

// The Windows folder with a final separator: the shell-folder value "Fonts" without its last
// part ("C:\WINDOWS\Fonts" gives "C:\WINDOWS\"). When that value is missing or does not end in
// "Fonts" (ignoring case), the system's Windows folder instead, so the uninstaller is never
// moved to, nor registered under, a relative path.
std::string WindowsFolder(IInstallSystem& system);

// The proposed install folder: the drive of `programsFolder` when it begins with a drive
// letter, ":" and a separator, else `systemDrive` (a network or missing Start menu), followed
// by "Program Files", a separator and `programName`; no final separator.
std::string ProposedInstallFolder(std::string_view programsFolder, std::string_view systemDrive,
                                  std::string_view programName);

// `folder` with a final separator ("\" on Windows, "/" on POSIX) unless it has one ("\" or "/").
std::string WithFinalSeparator(std::string_view folder);

}  // namespace parcelo::installer
