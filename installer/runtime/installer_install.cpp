// The install: extraction, the uninstaller, the Start-menu group and the uninstall entry.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "builder/setup_assembly.h"
#include "builder/setup_system.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/installer.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/uninstall_entry.h"
#include "platform/codepage.h"
#include "platform/exception.h"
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
    journal_ = std::make_unique<TInstallJournal>(system_);
    cancelRequested_ = false;
    cancellable_ = true;
    try {
        InstallSteps(result);
    } catch (const EInstallCancelled&) {
        Log(kLogCancelled);
        RollBack();
        throw;
    } catch (const EInstallAborted& error) {
        Log(kLogError, error.what());
        RollBack();
        throw;
    } catch (const std::exception& error) {
        Log(kLogError, error.what());
        RollBack();
        // Said outright: the cause alone would leave the user wondering what is left.
        throw platform::Exception(builder::LocalText(kInstallFailed) + "\n\n" + error.what());
    }
    journal_.reset();
    installFolder_.clear();
    Conclude(result.notInstalled.empty() ? kExitInstalled : kExitFailed);
    return result;
}

void TInstaller::RollBack() {
    cancellable_ = false;
    installFolder_.clear();
    window_.SetStatus(builder::LocalText(kInstallNotDone));
    for (const std::string& left : journal_->Rollback()) Log(kLogNotUndone, left);
    journal_.reset();
    Conclude(kExitFailed);
}

void TInstaller::StopIfCancelled() {
    window_.ProcessMessages();
    if (cancelRequested_) throw EInstallCancelled(builder::LocalText(kInstallCancelled));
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
    journal_->NoteFolders(folder);
    ExtractOwnArchive("*.*", folder);
    result.notInstalled = ignored_;
    StopIfCancelled();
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
        // The earlier uninstaller is set aside, to come back if the install does not finish;
        // where even that fails, the new one stays and works in the install folder.
        bool targetFree = true;
        try {
            journal_->NoteFile(target);
        } catch (const platform::Exception&) {
            targetFree = false;
        }
        result.uninstallerMoved =
            targetFree && system_.MoveFileTo(folder + uninstallerFile, target);
        if (result.uninstallerMoved) Log(kLogMoved, folder + uninstallerFile + " -> " + target);
        // Where the move failed the uninstaller stays, and works, in the install folder.
        result.uninstallerPath = result.uninstallerMoved ? target : folder + uninstallerFile;
    }
    StopIfCancelled();
    createLink(name, result);
    StopIfCancelled();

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
        entry.files = result.installedFiles;
        const std::string key = UninstallKey(name);
        for (const TRegistryValue& value : UninstallEntryValues(entry)) WriteValue(key, value);
    }
    StopIfCancelled();
    // The point of no return: the install stands, the copies of what it replaced go.
    cancellable_ = false;
    for (const std::string& left : journal_->Commit()) Log(kLogNotUndone, left);
    // Programs started later (the finish page's) run in the install folder.
    system_.SetCurrentFolder(folder);
    window_.ProcessMessages();
    // The pause lets the user see the full progress bar; without a window nobody waits for it.
    if (!silent_) system_.Sleep(999);
    window_.DiscardInput();
    busy.Keep();
}

void TInstaller::WriteValue(const std::string& key, const TRegistryValue& value) {
    journal_->NoteValue(key, value.name);
    system_.WriteRegistryValue(key, value);
    Log(kLogRegistry, "HKCU\\" + key + "\\" + value.name + " = " + RegistryValueText(value));
}

void TInstaller::MakeShortcut(const std::string& target, const std::string& workingFolder,
                              const std::string& linkFile) {
    journal_->NoteFile(linkFile);
    system_.CreateShortcut(target, workingFolder, linkFile);
    Log(kLogShortcut, linkFile + " -> " + target);
}

void TInstaller::createLink(const std::string& name, const TInstallResult& result) {
    const std::string group = ProgramsFolder(system_) + name;
    journal_->NoteFolders(group);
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
    // Names already recorded, in lower case: each file once, looked up in constant time.
    std::unordered_set<std::string> recorded;
    const std::string profile = kProfileName;
    const std::string uninstaller = platform::AnsiLower(uninstallerName);
    for (const std::string& name : extracted_) {
        std::string lower = platform::AnsiLower(name);
        if (lower == profile || lower == uninstaller) continue;
        if (!record::IsSafeRelativeName(name) || recorded.count(lower) != 0) continue;
        const std::string path = folder + NativeSeparators(name);
        const uint32_t attributes = platform::GetAttributes(path);
        if (attributes == platform::kInvalidAttributes || (attributes & platform::faDirectory) != 0)
            continue;
        // The engine checked each written file's size and CRC-32 against its entry: the
        // entry's are the file's, with no second reading of everything installed.
        const auto entry = extractedEntries_.find(lower);
        if (entry == extractedEntries_.end()) continue;
        files.push_back({name, entry->second.size, entry->second.crc32});
        recorded.insert(std::move(lower));
    }
    return files;
}

}  // namespace parcelo::installer
