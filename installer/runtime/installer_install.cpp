// The install: extraction, the uninstaller, the Start-menu group and the uninstall entry.

#include <algorithm>
#include <vector>

#include "builder/setup_assembly.h"
#include "builder/setup_system.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/installer.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/uninstall_entry.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::installer {
namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return platform::AnsiLower(a) == platform::AnsiLower(b);
}

// The busy cursor while the install runs; the normal one again when it fails.
class TBusyCursor {
  public:
    explicit TBusyCursor(IInstallWindow& window) : window_(window) { window_.SetBusyCursor(true); }
    ~TBusyCursor() {
        if (!keep_) window_.SetBusyCursor(false);
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    // The install succeeded: the stub's ending gives the normal cursor back itself.
    void Keep() { keep_ = true; }

  private:
    IInstallWindow& window_;
    bool keep_ = false;
};

std::string NativeSeparators(std::string name) {
    std::replace(name.begin(), name.end(), '\\', platform::PathDelimiter());
    return name;
}

}  // namespace

TInstallResult TInstaller::Install() {
    TInstallResult result;
    try {
        InstallSteps(result);
    } catch (const std::exception& error) {
        installFolder_.clear();
        window_.SetStatus(builder::LocalText(kInstallNotDone));
        Log(kLogError, error.what());
        Conclude(kExitFailed);
        throw;
    }
    installFolder_.clear();
    Conclude(result.notInstalled.empty() ? kExitInstalled : kExitFailed);
    return result;
}

void TInstaller::InstallSteps(TInstallResult& result) {
    TBusyCursor busy(window_);
    window_.SetFolderEnabled(false);
    window_.ProcessMessages();

    const std::string name = window_.ProgramName();
    result.installFolder = WithFinalSeparator(window_.FolderText());
    const std::string& folder = result.installFolder;
    Log(kLogFolder, folder);
    installFolder_ = folder;
    ExtractOwnArchive("*.*", folder);
    result.notInstalled = ignored_;
    window_.ProcessMessages();
    system_.SetCurrentFolder(folder);
    window_.ProcessMessages();
    system_.RemoveFile(folder + kProfileName);
    window_.ProcessMessages();
    window_.SetStatus(builder::LocalText(kRegistering));

    // The uninstaller is the file named exactly "unistall" + name + ".exe", ignoring case.
    const std::string uninstallerName = builder::UninstallerCopyName(name);
    std::string uninstallerFile;
    for (const std::string& file : ListProgramFiles(folder)) {
        if (SameNameIgnoringCase(file, uninstallerName))
            uninstallerFile = file;
        else
            result.programFiles.push_back(file);
    }
    result.installedFiles = RecordInstalledFiles(folder, uninstallerName);
    const std::string windowsFolder = WindowsFolder(system_);
    if (!uninstallerFile.empty()) {
        const std::string target = windowsFolder + uninstallerName;
        system_.RemoveFile(target);
        result.uninstallerMoved = system_.MoveFileTo(folder + uninstallerFile, target);
        if (result.uninstallerMoved) Log(kLogMoved, folder + uninstallerFile + " -> " + target);
        // Where the move failed the uninstaller stays, and works, in the install folder.
        result.uninstallerPath = result.uninstallerMoved ? target : folder + uninstallerFile;
    }
    createLink(name, result);

    if (!result.uninstallerPath.empty()) {
        TUninstallEntry entry;
        entry.name = name;
        entry.uninstallerPath = result.uninstallerPath;
        entry.installFolder = folder;
        entry.today = system_.Now();
        const std::string setup = system_.OwnExecutable();
        const platform::TLocalTime built =
            platform::GetLastWriteTime(setup).value_or(platform::TLocalTime{});
        entry.distrDate = DistrDateText(system_.ShortDate(built), system_.LongTime(built), built);
        if (!result.programFiles.empty()) entry.displayIcon = folder + result.programFiles.front();
        if (!entry.displayIcon.empty())
            entry.displayVersion = system_.FileVersion(entry.displayIcon);
        entry.files = result.installedFiles;
        const std::string key = UninstallKey(name);
        for (const TRegistryValue& value : UninstallEntryValues(entry)) WriteValue(key, value);
    }
    window_.ProcessMessages();
    // The pause lets the user see the full progress bar; without a window nobody waits for it.
    if (!silent_) system_.Sleep(999);
    window_.DiscardInput();
    busy.Keep();
}

void TInstaller::WriteValue(const std::string& key, const TRegistryValue& value) {
    system_.WriteRegistryValue(key, value);
    Log(kLogRegistry, "HKCU\\" + key + "\\" + value.name + " = " + RegistryValueText(value));
}

void TInstaller::MakeShortcut(const std::string& target, const std::string& workingFolder,
                              const std::string& linkFile) {
    system_.CreateShortcut(target, workingFolder, linkFile);
    Log(kLogShortcut, linkFile + " -> " + target);
}

void TInstaller::createLink(const std::string& name, const TInstallResult& result) {
    const std::string group = ProgramsFolder(system_) + name;
    platform::CreateFolders(group);
    const std::string groupFolder = WithFinalSeparator(group);
    for (const std::string& file : result.programFiles)
        MakeShortcut(result.installFolder + file, result.installFolder,
                     groupFolder + file + ".lnk");
    if (!result.uninstallerPath.empty()) {
        const std::string link =
            groupFolder + builder::LocalText(kUninstallLinkPrefix) + name + ".lnk";
        MakeShortcut(result.uninstallerPath,
                     std::string(platform::ExtractFilePath(result.uninstallerPath)), link);
    }
}

std::vector<record::TInstalledFile> TInstaller::RecordInstalledFiles(
    const std::string& folder, const std::string& uninstallerName) {
    std::vector<record::TInstalledFile> files;
    for (const std::string& name : extracted_) {
        if (SameNameIgnoringCase(name, kProfileName) || SameNameIgnoringCase(name, uninstallerName))
            continue;
        if (!record::IsSafeRelativeName(name)) continue;
        const bool seen = std::any_of(files.begin(), files.end(), [&](const auto& file) {
            return SameNameIgnoringCase(file.name, name);
        });
        const std::string path = folder + NativeSeparators(name);
        const uint32_t attributes = platform::GetAttributes(path);
        if (seen || attributes == platform::kInvalidAttributes ||
            (attributes & platform::faDirectory) != 0)
            continue;
        // The engine checked each written file's size and CRC-32 against its entry: the
        // entry's are the file's, with no second reading of everything installed.
        const auto entry = extractedEntries_.find(platform::AnsiLower(name));
        if (entry != extractedEntries_.end())
            files.push_back({name, entry->second.size, entry->second.crc32});
    }
    return files;
}

}  // namespace parcelo::installer
