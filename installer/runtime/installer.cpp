// The runtime's object, its events and the checks and messages around the install.
#include "installer/runtime/installer.h"

#include <algorithm>
#include <string_view>

#include "common/profile/setup_names.h"
#include "common/text/local_text.h"
#include "installer/runtime/folder_text.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/unpacker.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/search.h"

namespace parcelo::installer {
namespace {

// The most file names the message about files left out shows.
constexpr size_t kNotInstalledShown = 20;

// A record or entry name ("\" or "/" between folders) with the system's separators.
std::string NativeName(std::string name) {
    for (char& c : name)
        if (c == '\\' || c == '/') c = platform::PathDelimiter();
    return name;
}

// Windows would write an entry named "app.exe." or "app.exe " over "app.exe" (it drops the final
// point or blank), and one named "nul" or "a?b" nowhere: every part of an entry's name must be a
// name the builder itself would have packed.
bool IsWindowsEntryName(std::string_view name) {
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        if (!record::IsSafeFileName(name.substr(start, end - start))) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

bool EndsWithExe(const std::string& name) {
    return name.size() > 4 && platform::AnsiLower(name.substr(name.size() - 4)) == ".exe";
}

// A list of names under a message, the first of them and how many more.
void AppendNames(std::string& text, const std::vector<std::string>& names) {
    const size_t count = names.size();
    const size_t shown = count > kNotInstalledShown ? kNotInstalledShown - 1 : count;
    for (size_t i = 0; i < shown; ++i) text += "\n" + names[i];
    if (shown < count)
        text += "\n" + builder::LocalText(kMoreFiles) + std::to_string(count - shown);
}

// What the ending adds about the earlier version's files; empty when there is nothing to say.
std::string EarlierFilesNote(const TInstallResult& result) {
    std::string text;
    if (!result.savedCopies.empty()) {
        text += "\n\n" + builder::LocalText(kSavedCopiesNote);
        AppendNames(text, result.savedCopies);
    }
    if (!result.keptFiles.empty()) {
        text += "\n\n" + builder::LocalText(kKeptFilesNote);
        AppendNames(text, result.keptFiles);
    }
    return text;
}

}  // namespace

TInstaller::TInstaller(TZipArchiver& unpacker, IInstallWindow& window, IInstallSystem& system)
    : unpacker_(unpacker), window_(window), system_(system) {
    unpacker_.OnFileProgress = [this](TZABaseArchiver& sender, const std::string& fileName,
                                      double progress, TZAProcessOperation operation,
                                      TZAProgressPhase phase, bool& cancel) {
        UnpackerFileProgress(sender, fileName, progress, operation, phase, cancel);
    };
    unpacker_.OnOverallProgress = [this](TZABaseArchiver& sender, double progress,
                                         TZAProcessOperation operation, TZAProgressPhase phase,
                                         bool& cancel) {
        UnpackerOverallProgress(sender, progress, operation, phase, cancel);
    };
    unpacker_.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string& fileName,
                                            TZAProcessOperation, int32_t, int32_t,
                                            const std::string& message, TZAAction& action) {
        UnpackerProcessFileFailure(fileName, message, action);
    };
}

void TInstaller::SetSilent(bool silent) {
    silent_ = silent;
    if (!silent) {
        unpacker_.OnPassword = nullptr;
        return;
    }
    // Our setup programs hold no encrypted entry; one that does cannot be answered here.
    unpacker_.OnPassword = [this](TZABaseArchiver&, const std::string& fileName, std::string&,
                                  bool& skipFile) {
        skipFile = true;
        ignored_.push_back(fileName);
        Log(kLogNotInstalled, fileName + builder::LocalText(": зашифрован"));
    };
}

void TInstaller::UnpackerFileProgress(TZABaseArchiver&, const std::string& fileName, double,
                                      TZAProcessOperation, TZAProgressPhase phase, bool& cancel) {
    window_.ProcessMessages();
    if (cancelRequested_) cancel = true;
    window_.SetStatus(builder::LocalText(kUnpackingPrefix) + fileName);
    if (phase != ppEnd) return;
    extracted_.push_back(fileName);
    // The profile is the installer's own and goes again at once.
    if (!installFolder_.empty() && platform::AnsiLower(fileName) != kProfileName)
        Log(kLogFile, installFolder_ + fileName);
}

void TInstaller::UnpackerOverallProgress(TZABaseArchiver&, double progress, TZAProcessOperation,
                                         TZAProgressPhase, bool& cancel) {
    window_.ProcessMessages();
    // A stopped extraction still reports its end; the bar must not show a full install.
    if (cancelRequested_) {
        cancel = true;
        return;
    }
    window_.SetProgress(UnpackerProgressPosition(progress));
}

void TInstaller::UnpackerProcessFileFailure(const std::string& fileName, const std::string& message,
                                            TZAAction& action) {
    // The same question the engine asks without a handler, asked by the window so that a
    // stub knows the answer: Abort must not end in a success message, Ignore not in a plain one.
    action = window_.AskFailure(message + ". File processing error, possibly disk is full");
    if (action == fxaIgnore) {
        ignored_.push_back(fileName);
        Log(kLogNotInstalled, fileName + ": " + message);
    } else if (action == fxaAbort) {
        aborted_ = true;
        abortMessage_ = message;
    }
}

void TInstaller::ExtractOwnArchive(const std::string& mask, const std::string& folder,
                                   bool topLevelOnly) {
    extracted_.clear();
    ignored_.clear();
    aborted_ = false;
    abortMessage_.clear();
    unpacker_.FileName = system_.OwnExecutable();
    // What Open's own choice of mode comes to for a running program, which no one may write;
    // said outright, the stub goes without the code that writes archives.
    try {
        unpacker_.OpenReadOnly();
    } catch (const EZAException& error) {
        // No archive at all behind the stub: the setup program carries no distribution.
        throw platform::Exception(builder::LocalText(kSetupDamaged) + "\n\n" + error.what());
    }
    if (unpacker_.DirectoryDamaged()) {
        // The engine recovered what it could (a cut or damaged directory): a part of the
        // distribution is not the distribution.
        unpacker_.Close();
        exitCode_ = kExitFailed;
        throw platform::Exception(builder::LocalText(kSetupDamaged));
    }
    unpacker_.BaseDir = folder;
    try {
        CheckEntryNames();
        unpacker_.Options.Recurse = !topLevelOnly;
        RememberEntries(mask);
        if (journal_) NoteEntries(folder);
        unpacker_.Extract(mask, kZAAnyFile, "");
        MeasureEntryNames();
    } catch (...) {
        unpacker_.Options.Recurse = true;
        unpacker_.Close();
        throw;
    }
    unpacker_.Options.Recurse = true;
    // The setup program stays free for the user (to delete, or to run again).
    unpacker_.Close();
    if (!aborted_) return;
    // What the install wrote is undone: none of the program's files stays.
    throw EInstallAborted(builder::LocalText(kInstallAbortedBeforeFiles) + "\n\n" + abortMessage_);
}

void TInstaller::NoteEntries(const std::string& folder) {
    NoteEarlierFiles(folder);
    for (const auto& entry : extractedEntries_) {
        const std::string& name = entry.second.name;
        if (!name.empty() && name.back() == '\\') {
            journal_->NoteFolders(folder + name);
            continue;
        }
        // The engine writes nothing outside the folder; neither is anything set aside there.
        if (!record::IsSafeRelativeName(name)) continue;
        std::string path = folder + name;
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end(), '\\',
                     platform::PathDelimiter());
        journal_->NoteFolders(std::string(platform::ExtractFilePath(path)));
        journal_->NoteFile(path);
    }
    // A changed file the new version replaces stays beside it under a name of its own.
    for (const std::string& name : upgrade_.saveCopy) {
        const std::string path = folder + NativeName(name);
        const std::string copy = UnusedCopyName(path);
        journal_->KeepCopyAs(path, copy);
        copies_.push_back(copy.substr(folder.size()));
    }
}

void TInstaller::NoteEarlierFiles(const std::string& folder) {
    upgrade_ = TUpgradePlan{};
    copies_.clear();
    if (earlier_.empty()) return;
    std::vector<std::string> incoming;
    for (const auto& entry : extractedEntries_) incoming.push_back(entry.second.name);
    std::vector<record::TObservedFile> observed;
    for (const record::TInstalledFile& file : earlier_)
        observed.push_back(ObserveFile(file.name, folder + NativeName(file.name)));
    upgrade_ = PlanUpgrade(earlier_, incoming, observed);
    // Set aside now, deleted when the install stands, put back when it does not.
    for (const std::string& name : upgrade_.remove) journal_->NoteFile(folder + NativeName(name));
}

void TInstaller::RememberEntries(const std::string& mask) {
    extractedEntries_.clear();
    TZAArchiveItem item;
    for (bool found = unpacker_.FindFirst(mask, item, kZAAnyFile); found;
         found = unpacker_.FindNext(item)) {
        std::string name = item.StoredPath + item.FileName;
        std::replace(name.begin(), name.end(), '/', '\\');
        extractedEntries_[platform::AnsiLower(name)] =
            record::TInstalledFile{name, static_cast<uint64_t>(item.UncompressedSize), item.Crc32};
    }
}

void TInstaller::MeasureEntryNames() {
    entryNames_.clear();
    TZAArchiveItem item;
    for (bool found = unpacker_.FindFirst("*.*", item, kZAAnyFile); found;
         found = unpacker_.FindNext(item)) {
        longestEntryName_ =
            std::max(longestEntryName_, item.StoredPath.size() + item.FileName.size());
        if (!item.FileName.empty()) entryNames_.push_back(item.StoredPath + item.FileName);
    }
}

bool TInstaller::FilesFree(const std::string& folder) {
    const std::string uninstaller =
        WindowsFolder(system_) + builder::UninstallerCopyName(window_.ProgramName());
    for (;;) {
        std::vector<std::string> held;
        for (const std::string& name : entryNames_) {
            if (!record::IsSafeRelativeName(name)) continue;
            const std::string path = folder + NativeName(name);
            if (platform::IsRegularFile(path) && system_.FileInUse(path)) held.push_back(path);
        }
        if (platform::IsRegularFile(uninstaller) && system_.FileInUse(uninstaller))
            held.push_back(uninstaller);
        if (held.empty()) return true;
        for (const std::string& path : held) Log(kLogInUse, path);
        std::string text = builder::LocalText(kFilesInUse);
        AppendNames(text, held);
        const std::vector<std::string> programs = system_.ProgramsUsing(held);
        if (!programs.empty()) {
            text += "\n\n" + builder::LocalText(kHeldBy);
            AppendNames(text, programs);
        }
        if (silent_) {
            Conclude(kExitFailed);
            return false;
        }
        text += "\n\n" + builder::LocalText(kCloseAndRetry);
        if (!window_.AskRetry(text)) return false;
    }
}

void TInstaller::CheckEntryNames() {
    TZAArchiveItem item;
    for (bool found = unpacker_.FindFirst("*.*", item, kZAAnyFile); found;
         found = unpacker_.FindNext(item)) {
        const std::string name = item.StoredPath + item.FileName;
        // No name at all is no file of the distribution but a program without one (or cut
        // short): that is told as before, by what the start-up then fails to find.
        if (!name.empty() && !IsWindowsEntryName(name))
            throw platform::Exception(builder::LocalText(kBadEntryName) + name +
                                      builder::LocalText(kBadEntryNameEnd));
        longestEntryName_ = std::max(longestEntryName_, name.size());
    }
}

bool TInstaller::CheckInstall() {
    const std::string name = window_.ProgramName();
    std::string folder = TrimFolderText(window_.FolderText());
    std::string problem = ready_ ? FolderProblem(folder) : builder::LocalText(kStartUpFailed);
    if (problem.empty() && !record::IsSafeProgramName(name)) {
        // The name becomes the Start-menu group's folder, the last part of a registry key and
        // part of the uninstaller's file name: it must be one safe folder name.
        problem = builder::LocalText(kBadProgramName) + name + builder::LocalText("».");
    }
    // The box shows the folder the install will use.
    if (folder != window_.FolderText()) window_.SetFolderText(folder);
    if (problem.empty()) return FilesFree(WithFinalSeparator(folder));
    Log(kLogError, problem);
    if (silent_) Conclude(kExitFailed);
    window_.ShowMessage(problem, TMessageKind::kWarning);
    return false;
}

std::string TInstaller::FolderProblem(std::string& folder) {
    if (!IsFullFolderPath(folder)) return builder::LocalText(kFolderNeeded);
    const std::string badName = FolderNameEndingBadly(folder);
    if (!badName.empty())
        return builder::LocalText(kFolderNameEndsBadly) + badName + builder::LocalText("».");
    // "." and ".." resolved and one kind of separator: the folder the files really go to is
    // the one checked, shown and recorded for the uninstaller.
    const std::string full = platform::ExpandFullPath(folder);
    if (!full.empty()) folder = full;
    std::string problem = RefusedFolderProblem(folder);
    if (problem.empty() && !InstalledPathsFit(WithFinalSeparator(folder), longestEntryName_))
        problem = builder::LocalText(kFolderTooLong);
    return problem;
}

std::string TInstaller::RefusedFolderProblem(const std::string& folder) {
    // The rules know drive letters and shares; a POSIX build installs only for its tests.
    if (platform::PathDelimiter() != '\\') return std::string();
    const char* text = nullptr;
    switch (record::RefuseFolderForms(system_.FolderForms(WithFinalSeparator(folder)),
                                      system_.ProtectedFolders())) {
        case record::TRefusal::kNone:
            return std::string();
        case record::TRefusal::kRoot:
            text = kFolderIsRoot;
            break;
        case record::TRefusal::kProtected:
            text = kFolderIsProtected;
            break;
        case record::TRefusal::kEmpty:
        case record::TRefusal::kNotAbsolute:
        case record::TRefusal::kUnsafeSegment:
            text = kFolderNotUsable;
            break;
    }
    return builder::LocalText(text) + folder + builder::LocalText(kFolderPickAnother);
}

void TInstaller::Log(const char* label, const std::string& text) {
    if (log_) log_->Write(label, text);
}

void TInstaller::Conclude(int exitCode) {
    exitCode_ = exitCode;
    if (exitCode == kExitInstalled)
        Log(kLogDone);
    else
        Log(kLogFailed, std::to_string(exitCode));
    // A log cut short (a full drive) would otherwise read as a run that stopped there.
    if (log_ && log_->Failed() && !logReported_) {
        logReported_ = true;
        window_.ShowMessage(
            builder::LocalText(kLogCutShort) + *arguments_.logFile + builder::LocalText("»."),
            TMessageKind::kWarning);
    }
}

std::string TInstaller::EndingMessage(const TInstallResult& result, TMessageKind& kind) const {
    const std::string name = window_.ProgramName();
    if (result.notInstalled.empty()) {
        kind = TMessageKind::kInformation;
        return name + builder::LocalText(kInstalledSuffix) + EarlierFilesNote(result);
    }
    kind = TMessageKind::kWarning;
    std::string text = name + builder::LocalText(kPartlyInstalled);
    AppendNames(text, result.notInstalled);
    return text + EarlierFilesNote(result);
}

void TInstaller::StartProgram(const TInstallResult& result) {
    const std::string program = ProgramToStart(result);
    if (!program.empty())
        system_.StartProgram(result.installFolder + program, result.installFolder);
}

std::string ProgramToStart(const TInstallResult& result) {
    return result.programFiles.size() == 1 ? result.programFiles.front() : std::string();
}

std::vector<std::string> ListProgramFiles(const std::string& folder) {
    std::vector<std::string> names, keys;
    platform::TFileSearch search;
    platform::TSearchRec rec;
    // Attribute set 0: folders, hidden and system files are left out.
    for (bool found = search.First(folder + "*", 0, rec); found; found = search.Next(rec)) {
        if (!EndsWithExe(rec.Name)) continue;
        // Each name goes in place as it is found, after those equal to it ignoring case: a
        // folder holds a handful of programs, and this is a fraction of the code
        // std::stable_sort brings into every installer stub.
        names.push_back(rec.Name);
        keys.push_back(platform::AnsiLower(rec.Name));
        for (size_t at = names.size() - 1; at > 0 && keys[at] < keys[at - 1]; --at) {
            names[at].swap(names[at - 1]);
            keys[at].swap(keys[at - 1]);
        }
    }
    return names;
}

bool IsFullFolderPath(const std::string& folderText) {
    if (platform::PathDelimiter() == '/') return !folderText.empty() && folderText[0] == '/';
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool drive = folderText.size() >= 3 &&
                       std::isalpha(static_cast<unsigned char>(folderText[0])) &&
                       folderText[1] == ':' && separator(folderText[2]);
    const bool network = folderText.size() > 2 && separator(folderText[0]) &&
                         separator(folderText[1]) && !separator(folderText[2]) &&
                         folderText[2] != '?' && folderText[2] != '.';
    return drive || network;
}

}  // namespace parcelo::installer
