// The running program's file as the system names it, in UTF-16: for Windows-only code that
// hands it to a W function unchanged (the uninstaller deleting itself). Everything else takes
// platform::ProgramFile, in the ANSI code page.
#pragma once

#include <string>

namespace parcelo::platform::win32 {

// The full path of the running program's file; empty when the system cannot tell.
std::wstring ModuleFileName();

}  // namespace parcelo::platform::win32
