/*
 * Compares two names by file identity first, and falls back to comparing full paths only when
 * neither file exists.
 */
#include "tools/same_file.h"

#include "platform/codepage.h"
#include "platform/file_identity.h"
#include "platform/paths.h"

namespace parcelo::cli {

bool SameFile(const std::string& a, const std::string& b) {
    const auto first = platform::FileIdentityOf(a);
    const auto second = platform::FileIdentityOf(b);
    if (first && second) return *first == *second;
    // When exactly one of them exists, they cannot be one file.
    if (first || second) return false;
    const std::string fullA = platform::ExpandFullPath(a);
    const std::string fullB = platform::ExpandFullPath(b);
    // A backslash delimiter means Windows paths, which are compared without regard to letter case.
    if (platform::PathDelimiter() == '\\')
        return platform::AnsiLower(fullA) == platform::AnsiLower(fullB);
    return fullA == fullB;
}

}  // namespace parcelo::cli
