// What the folder box must hold before anything is installed into it: Windows drops trailing
// blanks and dots from a folder's name when it makes the folder but not when a path passes
// through it, and Windows programs (the uninstaller among them) reach no path longer than
// MAX_PATH; either would leave a half-made install behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parcelo::installer {

// The longest path a file of the install may have: MAX_PATH less the terminating zero.
inline constexpr std::size_t kMaxInstalledPath = 259;

// The folder text without the blanks before and after it (a typing slip the user cannot see).
std::string TrimFolderText(std::string_view folderText);

// The first part of the folder's path that ends in a blank or a dot ("." and ".." excepted);
// empty when there is none.
std::string FolderNameEndingBadly(std::string_view folderText);

// Whether every file fits: the install folder (with its final separator) followed by the
// longest stored name stays within kMaxInstalledPath.
bool InstalledPathsFit(std::string_view installFolder, std::size_t longestName);

}  // namespace parcelo::installer
