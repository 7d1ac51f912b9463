/*
 * Decides whether an adding-side mask selects a file found on disk. A mask without a drive is
 * first resolved against the working base folder. The resolved mask is then matched either as a
 * plain relative name against the file's relative path, or as an absolute path whose folder part
 * must equal the file's folder before the wildcard match.
 */
#include "archive/select/path_mask.h"

#include <algorithm>
#include <string>

#include "archive/select/file_mask.h"
#include "archive/select/path_rules.h"
#include "platform/paths.h"

namespace parcelo {
namespace {

// Whether `a` and `b` are the same text with ASCII letters compared ignoring case.
bool SameAsciiIgnoreCase(std::string_view a, std::string_view b) {
    // Only A to Z are folded; every other byte must be equal as it stands.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool MatchPathMask(std::string_view fileName, std::string_view mask, bool isFolder,
                   const TZAMaskBase& base) {
    // This test comes before the empty test and before any folder handling, so "*.*" selects files
    // and folders alike.
    if (mask == "*.*") return true;
    if (mask.empty()) return false;
    // Copies only where the texts change: this runs for every file a search finds.
    std::string folderName, folderPattern;
    std::string_view name = fileName, pattern = mask;
    if (isFolder) {
        name = folderName = WithTrailingSeparator(fileName);
        // A mask ending in "*" keeps its form, so its star can still cover the separator appended
        // to the folder name.
        if (pattern.back() != '*') pattern = folderPattern = WithTrailingSeparator(mask);
    }
    TZASearchPath resolved;
    std::string_view m = pattern;
    if (!IsDriveQualified(pattern)) {
        resolved = ResolveSearchMask(pattern, base.WorkingBaseDir, base.WorkingBaseDir);
        m = resolved.Path;
    }
    if (m.empty()) return false;

    if (resolved.PlainRelative) {
        std::string relative = RelativePath(WithTrailingSeparator(base.WorkingBaseDir), name);
        // With base "C:\base" and mask "*.txt", the file "C:\base\sub\a.txt" is compared as
        // "a.txt" rather than "sub\a.txt".
        if (!HasPathSeparator(pattern)) relative = std::string(platform::ExtractFileName(relative));
        const std::string_view maskName = platform::ExtractFileName(m);
        return MatchWildcardMask(relative, maskName) ||
               MatchWildcardMask(relative, RelativePath(base.BaseDir, maskName));
    }
    const std::string_view fileFolder = platform::ExtractFilePath(name);
    if (SameAsciiIgnoreCase(fileFolder, platform::ExtractFilePath(m)))
        return MatchWildcardMask(name, m);
    // "<folder>\*.*" covers the whole tree below the folder.
    if (platform::ExtractFileName(m) != "*.*") return false;
    // m ends in "*.*", so this length keeps its folder with the trailing separator: "C:\data\*.*"
    // keeps "C:\data\", which "C:\Data\sub\" begins with, so the file is selected without a name
    // match.
    const size_t folderLength = m.size() - 3;
    return fileFolder.size() >= folderLength &&
           SameAsciiIgnoreCase(fileFolder.substr(0, folderLength), m.substr(0, folderLength));
}

}  // namespace parcelo
