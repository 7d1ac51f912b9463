/*
 * Resolves a shipped file's path by probing two places with FileExists, the program's own folder
 * taking precedence.
 */
#include "tools/shipped_files.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::cli {

std::string ShippedFile(const std::string& name) {
    const std::string folder = platform::ProgramFolder();
    const std::string beside = folder + name;
    if (platform::FileExists(beside)) return beside;
    const char d = platform::PathDelimiter();
    const std::string shared = folder + ".." + d + "share" + d + "parcelo" + d + name;
    // Falling back to the path beside the program makes a later error name that location.
    return platform::FileExists(shared) ? shared : beside;
}

}  // namespace parcelo::cli
