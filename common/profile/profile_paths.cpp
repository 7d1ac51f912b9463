#include "common/profile/profile_paths.h"

#include "archive/select/path_rules.h"
#include "platform/paths.h"

namespace parcelo::builder {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path only Windows can open: a drive letter, or a root or UNC name written with "\".
bool IsWindowsPath(std::string_view line) {
    return (line.size() >= 2 && IsAsciiLetter(line[0]) && line[1] == ':') || line[0] == '\\';
}

}  // namespace

std::optional<std::string> ProfileFilePath(std::string_view line, std::string_view profileFolder) {
    if (line.empty()) return std::string();
    if (IsDriveQualified(line) || IsPathSeparator(line[0])) return std::string(line);
    if (!DrivePathStyle() && IsWindowsPath(line)) return std::nullopt;
    const std::string joined = WithTrailingSeparator(profileFolder) + std::string(line);
    const std::string full = platform::ExpandFullPath(joined);
    return full.empty() ? joined : full;
}

}  // namespace parcelo::builder
