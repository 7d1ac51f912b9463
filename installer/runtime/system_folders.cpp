/*
 * Works out the folders an install uses from the shell-folder values of IInstallSystem. When a
 * value is missing or unusable, it falls back to the system's known folders. WithFinalSeparator
 * gives every returned folder a single trailing separator, except the proposed install folder,
 * which is built from the drive of the programs folder plus "Program Files" and the program name.
 */
#include "installer/runtime/system_folders.h"

#include <cctype>

#include "platform/paths.h"

namespace parcelo::installer {
namespace {

bool EndsWithSeparator(std::string_view text) {
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// "Fonts" as the last part of `folder` (a final separator allowed), ignoring ASCII case.
bool IsFontsFolder(std::string_view folder) {
    if (EndsWithSeparator(folder)) folder.remove_suffix(1);
    constexpr std::string_view kFonts = "fonts";
    // There must be room for a separator before "fonts", so "Fonts" alone, or anything shorter, is
    // refused; the separator check below also refuses "MyFonts".
    if (folder.size() <= kFonts.size()) return false;
    const std::string_view last = folder.substr(folder.size() - kFonts.size());
    for (size_t i = 0; i < kFonts.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(last[i])) != kFonts[i]) return false;
    const char before = folder[folder.size() - kFonts.size() - 1];
    return before == '\\' || before == '/';
}

}  // namespace

std::string WithFinalSeparator(std::string_view folder) {
    std::string result(folder);
    if (!EndsWithSeparator(folder)) result += platform::PathDelimiter();
    return result;
}

std::string ProgramsFolder(IInstallSystem& system) {
    const std::optional<std::string> value = system.ShellFolder("Programs");
    // An empty value is treated as missing, so no bare separator is returned.
    if (value && !value->empty()) return WithFinalSeparator(*value);
    return WithFinalSeparator(system.KnownFolder(TKnownFolder::kPrograms));
}

std::string WindowsFolder(IInstallSystem& system) {
    const std::optional<std::string> fonts = system.ShellFolder("Fonts");
    if (fonts && IsFontsFolder(*fonts)) {
        const std::string folder = WithFinalSeparator(*fonts);
        // WithFinalSeparator guarantees the trailing separator, so cutting 6 characters works:
        // "C:\WINDOWS\Fonts" (16) becomes "C:\WINDOWS\Fonts\" (17), then "C:\WINDOWS\" (11),
        // keeping the value's own letter case.
        return folder.substr(0, folder.size() - 6);  // "Fonts" and its separator
    }
    return WithFinalSeparator(system.KnownFolder(TKnownFolder::kWindows));
}

std::string ProposedInstallFolder(std::string_view programsFolder, std::string_view systemDrive,
                                  std::string_view programName) {
    const bool driveFirst =
        programsFolder.size() >= 3 && std::isalpha(static_cast<unsigned char>(programsFolder[0])) &&
        programsFolder[1] == ':' && (programsFolder[2] == '\\' || programsFolder[2] == '/');
    // "D:\Users\x\Start Menu\Programs\" gives "D:\Program Files\" plus the name; a network path
    // such as "\\host\share\..." falls back to the system drive.
    std::string folder =
        driveFirst ? std::string(programsFolder.substr(0, 3)) : WithFinalSeparator(systemDrive);
    folder += "Program Files";
    folder += platform::PathDelimiter();
    folder += programName;
    return folder;
}

}  // namespace parcelo::installer
