/*
 * Derives the file list's name and folder columns, the proposed setup file name and the shown name
 * of an installer stub from plain strings, without touching the disk.
 */
#include "builder/file_row.h"

#include "common/assembly/replace_all.h"

namespace parcelo::builder {

FileColumns SplitFilePath(std::string_view fullPath) {
    // Both '\' and ':' end the folder, so a drive-relative "C:x.txt" still splits: "C:\a\b.txt"
    // gives name "b.txt" and folder "C:\a\", "C:x.txt" gives "x.txt" and "C:".
    std::size_t cut = fullPath.find_last_of("\\:");
    if (cut == std::string_view::npos) return {std::string(fullPath), std::string()};
    return {std::string(fullPath.substr(cut + 1)), std::string(fullPath.substr(0, cut + 1))};
}

std::string ProposedSetupName(std::string_view programName) {
    return "Setup" + ReplaceAll(programName, " ", "");
}

std::string StubDisplayName(std::string_view stubFileName) {
    constexpr std::string_view kExtension = ".pcls";
    if (stubFileName.size() < kExtension.size()) return std::string(stubFileName);
    std::string_view tail = stubFileName.substr(stubFileName.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        char c = tail[i];
        // Only ASCII letters are lowered, which is enough to match ".pcls" in any case; any other
        // byte simply fails to match.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kExtension[i]) return std::string(stubFileName);
    }
    return std::string(stubFileName.substr(0, stubFileName.size() - kExtension.size()));
}

}  // namespace parcelo::builder
