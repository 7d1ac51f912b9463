// What a setup program is made of must itself be a Windows program: the installer stub is
// copied to its head, and the uninstaller is copied out and run. A file that is only named
// like one made a "setup program" that was no program at all.
#pragma once

#include <string_view>

namespace parcelo::builder {

// Whether the file at `path` (ANSI) is a Windows program: it starts with an MS-DOS header
// ("MZ") whose pointer at offset 60 leads to a PE header ("PE\0\0" and the file header) inside
// the file, marked as an executable image and not as a DLL. False for a file that cannot be
// opened or read.
bool IsWindowsProgram(std::string_view path);

}  // namespace parcelo::builder
