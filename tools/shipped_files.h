// Where parcelo-cli finds the files that come with it: the installer stubs and the uninstaller.
#pragma once

#include <string>

namespace parcelo::cli {

// The file `name` that came with parcelo-cli: beside the program, as the Windows programs are
// unpacked into one folder, else in "../share/parcelo" from the program's folder, as the
// Debian package lays them out (/usr/bin, /usr/share/parcelo) and as that tree works unpacked
// anywhere. When neither exists, the one beside the program, so that the error names it.
std::string ShippedFile(const std::string& name);

}  // namespace parcelo::cli
