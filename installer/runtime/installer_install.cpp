// The install: extraction, the uninstaller, the Start-menu group and the uninstall entry.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "common/profile/setup_names.h"
#include "common/text/local_text.h"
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

bool EndsWithExe(const std::string& name) {
    return name.size() > 4 && platform::AnsiLower(name.substr(name.size() - 4)) == ".exe";
}

// The folders of the removed file `name` below `folder`, deepest first, each while empty.
void RemoveEmptyFolders(const std::string& folder, std::string name) {
    for (std::size_t cut = name.find_last_of("\\/"); cut != std::string::npos;
         cut = name.find_last_of("\\/")) {
        name.resize(cut);
        std::string path = folder + name;
        std::replace(path.begin(), path.end(), '\\', platform::PathDelimiter());
        if (!platform::RemoveFolder(path)) break;
    }
}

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
    earlier_ = EarlierRecord(name, folder);
    journal_->NoteFolders(folder);
    ExtractOwnArchive("*.*", folder);
    result.notInstalled = ignored_;
    result.removedFiles = upgrade_.remove;
    result.keptFiles = upgrade_.keep;
    result.savedCopies = copies_;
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
    RemoveStaleShortcuts(name, result);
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
        if (!entry.displayIcon.empty())
            entry.displayVersion = system_.FileVersion(entry.displayIcon);
        entry.files = result.installedFiles;
        const std::string key = UninstallKey(name);
        for (const TRegistryValue& value : UninstallEntryValues(entry)) WriteValue(key, value);
        // The program list's icon follows the version installed now.
        if (entry.displayIcon.empty()) {
            journal_->NoteValue(key, kDisplayIconValue);
            system_.DeleteRegistryValue(key, kDisplayIconValue);
        }
    }
    StopIfCancelled();
    // The point of no return: the install stands, the copies of what it replaced go.
    cancellable_ = false;
    for (const std::string& left : journal_->Commit()) Log(kLogNotUndone, left);
    for (const std::string& removed : result.removedFiles) {
        Log(kLogRemoved, folder + removed);
        RemoveEmptyFolders(folder, removed);
    }
    for (const std::string& kept : result.keptFiles) Log(kLogKept, folder + kept);
    for (const std::string& copy : result.savedCopies) Log(kLogSaved, folder + copy);
    // Programs started later (the finish page's) run in the install folder.
    system_.SetCurrentFolder(folder);
    window_.ProcessMessages();
    // The pause lets the user see the full progress bar; without a window nobody waits for it.
    if (!silent_) system_.Sleep(999);
    window_.DiscardInput();
    busy.Keep();
}

std::vector<record::TInstalledFile> TInstaller::EarlierRecord(const std::string& name,
                                                              const std::string& folder) {
    const std::string key = UninstallKey(name);
    const auto location = system_.ReadRegistryValue(key, record::kInstallLocationValue);
    if (!location || location->type != TRegistryType::kString ||
        !SameFolder(location->text, folder))
        return {};
    const auto files = system_.ReadRegistryValue(key, record::kInstalledFilesValue);
    if (!files || files->type != TRegistryType::kMultiString) return {};
    return record::ParseInstallRecord(files->text).files;
}

void TInstaller::RemoveStaleShortcuts(const std::string& name, const TInstallResult& result) {
    const std::string group = WithFinalSeparator(ProgramsFolder(system_) + name);
    for (const std::string& removed : result.removedFiles) {
        // createLink made a shortcut for each program file directly in the folder.
        if (removed.find_first_of("\\/") != std::string::npos || !EndsWithExe(removed)) continue;
        const bool stillThere = std::any_of(
            result.programFiles.begin(), result.programFiles.end(),
            [&](const std::string& file) { return SameNameIgnoringCase(file, removed); });
        const std::string link = group + removed + ".lnk";
        if (!stillThere && platform::FileExists(link)) journal_->NoteFile(link);
    }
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
