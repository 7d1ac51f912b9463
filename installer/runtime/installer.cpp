// The runtime's object, its events and the checks and messages around the install.
#include "installer/runtime/installer.h"

#include <algorithm>

#include "builder/setup_assembly.h"
#include "builder/setup_system.h"
#include "installer/runtime/folder_text.h"
#include "installer/runtime/install_texts.h"
#include "archive/select/item_search.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/unpacker.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/search.h"

namespace parcelo::installer {
namespace {

// The most file names the message about files left out shows.
constexpr size_t kNotInstalledShown = 20;

bool EndsWithExe(const std::string& name) {
    return name.size() > 4 && platform::AnsiLower(name.substr(name.size() - 4)) == ".exe";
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
                                      TZAProcessOperation, TZAProgressPhase phase, bool&) {
    window_.ProcessMessages();
    window_.SetStatus(builder::LocalText(kUnpackingPrefix) + fileName);
    if (phase != ppEnd) return;
    extracted_.push_back(fileName);
    // The profile is the installer's own and goes again at once.
    if (!installFolder_.empty() && platform::AnsiLower(fileName) != kProfileName)
        Log(kLogFile, installFolder_ + fileName);
}

void TInstaller::UnpackerOverallProgress(TZABaseArchiver&, double progress, TZAProcessOperation,
                                         TZAProgressPhase, bool&) {
    window_.ProcessMessages();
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

void TInstaller::ExtractOwnArchive(const std::string& mask, const std::string& folder) {
    extracted_.clear();
    ignored_.clear();
    aborted_ = false;
    abortMessage_.clear();
    unpacker_.FileName = system_.OwnExecutable();
    // What Open's own choice of mode comes to for a running program, which no one may write;
    // said outright, the stub goes without the code that writes archives.
    unpacker_.OpenReadOnly();
    unpacker_.BaseDir = folder;
    try {
        unpacker_.Extract(mask, kZAAnyFile, "");
        RememberEntries(mask);
        MeasureEntryNames();
    } catch (...) {
        unpacker_.Close();
        throw;
    }
    // The setup program stays free for the user (to delete, or to run again).
    unpacker_.Close();
    if (!aborted_) return;
    // The profile and the uninstaller come first and are the installer's own: with only them
    // written, "not all files" would hide that none of the program's is there.
    const std::string profile = kProfileName;
    const std::string uninstaller =
        platform::AnsiLower(builder::UninstallerCopyName(window_.ProgramName()));
    const bool programWritten =
        std::any_of(extracted_.begin(), extracted_.end(), [&](const std::string& name) {
            const std::string lower = platform::AnsiLower(name);
            return lower != profile && lower != uninstaller;
        });
    throw EInstallAborted(
        builder::LocalText(programWritten ? kInstallAborted : kInstallAbortedBeforeFiles) + "\n\n" +
        abortMessage_);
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
    TZAArchiveItem item;
    for (bool found = unpacker_.FindFirst("*.*", item, kZAAnyFile); found;
         found = unpacker_.FindNext(item))
        longestEntryName_ =
            std::max(longestEntryName_, item.StoredPath.size() + item.FileName.size());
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
    if (problem.empty()) return true;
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
}

std::string TInstaller::EndingMessage(const TInstallResult& result, TMessageKind& kind) const {
    const std::string name = window_.ProgramName();
    if (result.notInstalled.empty()) {
        kind = TMessageKind::kInformation;
        return name + builder::LocalText(kInstalledSuffix);
    }
    kind = TMessageKind::kWarning;
    std::string text = name + builder::LocalText(kPartlyInstalled);
    const size_t count = result.notInstalled.size();
    const size_t shown = count > kNotInstalledShown ? kNotInstalledShown - 1 : count;
    for (size_t i = 0; i < shown; ++i) text += "\n" + result.notInstalled[i];
    if (shown < count)
        text += "\n" + builder::LocalText(kMoreFiles) + std::to_string(count - shown);
    return text;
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
