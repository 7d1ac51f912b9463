#include "archive/select/path_mask.h"

#include <string>

#include "archive/select/file_mask.h"
#include "archive/select/path_rules.h"
#include "platform/paths.h"

namespace parcelo {
namespace {

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

bool MatchPathMask(std::string_view fileName, std::string_view mask, bool isFolder,
                   const TZAMaskBase& base) {
    if (mask == "*.*") return true;
    if (mask.empty()) return false;
    std::string name(fileName), pattern(mask);
    if (isFolder) {
        name = WithTrailingSeparator(name);
        if (pattern.back() != '*') pattern = WithTrailingSeparator(pattern);
    }
    TZASearchPath resolved{pattern, false};
    if (!IsDriveQualified(pattern))
        resolved = ResolveSearchMask(pattern, base.WorkingBaseDir, base.WorkingBaseDir);
    const std::string& m = resolved.Path;
    if (m.empty()) return false;

    if (resolved.PlainRelative) {
        std::string relative = RelativePath(WithTrailingSeparator(base.WorkingBaseDir), name);
        if (!HasPathSeparator(pattern)) relative = std::string(platform::ExtractFileName(relative));
        const std::string_view maskName = platform::ExtractFileName(m);
        return MatchWildcardMask(relative, maskName) ||
               MatchWildcardMask(relative, RelativePath(base.BaseDir, maskName));
    }
    const std::string fileFolder = AsciiLower(platform::ExtractFilePath(name));
    if (fileFolder == AsciiLower(platform::ExtractFilePath(m))) return MatchWildcardMask(name, m);
    // "<folder>\*.*" covers the whole tree below the folder.
    return platform::ExtractFileName(m) == "*.*" &&
           fileFolder.compare(0, m.size() - 3, AsciiLower(m.substr(0, m.size() - 3))) == 0;
}

}  // namespace parcelo
