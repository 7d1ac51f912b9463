/*
 * Checks on the folder box's text before an install: trimming blanks, finding a path part that
 * Windows would change when making it, and the path-length limit.
 */
#include "installer/runtime/folder_text.h"

namespace parcelo::installer {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Only spaces are trimmed. Example: "  C:\App " gives "C:\App", and all-blank text gives an empty
// string.
std::string TrimFolderText(std::string_view folderText) {
    const std::size_t first = folderText.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    const std::size_t last = folderText.find_last_not_of(' ');
    return std::string(folderText.substr(first, last - first + 1));
}

std::string FolderNameEndingBadly(std::string_view folderText) {
    std::size_t start = 0;
    // Runs once past the last separator so the final part is checked too. Example: "C:\App.\x"
    // returns "App.".
    while (start <= folderText.size()) {
        std::size_t end = start;
        while (end < folderText.size() && !IsSeparator(folderText[end])) ++end;
        const std::string_view part = folderText.substr(start, end - start);
        if (!part.empty() && part != "." && part != ".." &&
            (part.back() == ' ' || part.back() == '.'))
            return std::string(part);
        start = end + 1;
    }
    return std::string();
}

bool InstalledPathsFit(std::string_view installFolder, std::size_t longestName) {
    return installFolder.size() + longestName <= kMaxInstalledPath;
}

}  // namespace parcelo::installer
