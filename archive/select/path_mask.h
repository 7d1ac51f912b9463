// MatchPathMask: whether a file mask of the adding side (an exclusion mask, a line of
// NoCompressionMasks) selects a file found on disk. Path forms as path_rules.h describes them.
#pragma once

#include <string_view>

namespace parcelo {

// The folders a path mask is resolved against during one Add.
struct TZAMaskBase {
    std::string_view WorkingBaseDir;  // BaseDir resolved to a full path for the running Add
    std::string_view BaseDir;         // the component's BaseDir as set
};

// True when `mask` selects the file `fileName` (a full path; `isFolder` for a folder):
// 1. "*.*" selects everything; an empty mask nothing.
// 2. A folder and the mask (unless it ends in "*") are compared with a trailing separator.
// 3. A drive-qualified mask is absolute as it stands; any other is resolved with
//    ResolveSearchMask against the working base folder.
// 4. A plain relative mask compares only its name part, against the file's path relative to
//    the working base folder, reduced to its name part when the mask holds no separator; a
//    second try takes the mask's name part relative to BaseDir.
// 5. An absolute mask compares the whole path when both folder parts are equal (ASCII letters
//    ignoring case); a mask whose name part is "*.*" also selects everything below its folder.
// Raises EMaskException for a mask with more stars than the matcher takes.
bool MatchPathMask(std::string_view fileName, std::string_view mask, bool isFolder,
                   const TZAMaskBase& base);

}  // namespace parcelo
