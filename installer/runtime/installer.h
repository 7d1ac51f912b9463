// The installer runtime shared by every stub: start-up (the profile out of the setup program,
// the program name, description and proposed folder) and the install (extraction, Start-menu
// group, uninstaller, uninstall entry). A plain class: it reaches the window only through
// IInstallWindow and Windows only through IInstallSystem, so a stub is just its window, and
// an unattended install runs the very same steps without one.
//
// A stub calls StartUp from its creation handler, then, when the user starts the install,
// CheckInstall, its own lead-in, Install and its own ending (EndingMessage). The command line
// (setup_arguments.h) is read by StartUp: /D= becomes the proposed folder and /LOG= starts the
// install log; ExitCode tells the program's exit code.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archiver.h"
#include "common/record/install_record.h"
#include "installer/runtime/earlier_install.h"
#include "installer/runtime/install_journal.h"
#include "installer/runtime/install_log.h"
#include "installer/runtime/install_system.h"
#include "installer/runtime/install_window.h"
#include "installer/runtime/setup_arguments.h"
#include "platform/exception.h"

namespace parcelo::installer {

// What one install did.
struct TInstallResult {
    std::string installFolder;  // with its final separator
    // The program files left in the install folder ("*.exe", no hidden or system file), in name
    // order ignoring case; never the uninstaller, even when its move failed.
    std::vector<std::string> programFiles;
    // Files whose failure question was answered Ignore, as the question named them, in order.
    std::vector<std::string> notInstalled;
    // The uninstaller's full path after the install; empty without one. It stays in the
    // install folder when it could not be moved into the Windows folder.
    std::string uninstallerPath;
    bool uninstallerMoved = false;
    // What the install wrote into the install folder (the install record).
    std::vector<record::TInstalledFile> installedFiles;
    // Over an earlier install of the program in the same folder (earlier_install.h): its files
    // the new version does not bring, removed when unchanged and kept when changed, and the
    // copies kept of changed files the new version replaced ("name.bak"), as relative names.
    std::vector<std::string> removedFiles;
    std::vector<std::string> keptFiles;
    std::vector<std::string> savedCopies;
};

// An install ended by an Abort answer; what() says so in the system's ANSI code page.
class EInstallAborted : public platform::Exception {
  public:
    explicit EInstallAborted(const std::string& message) : platform::Exception(message) {}
};

// An install stopped by the user (Cancel while it ran) and undone; what() says so in the
// system's ANSI code page.
class EInstallCancelled : public platform::Exception {
  public:
    explicit EInstallCancelled(const std::string& message) : platform::Exception(message) {}
};

class TInstaller {
  public:
    // `unpacker` (with ApplyUnpackerSettings applied), `window` and `system` must outlive this
    // object. Connects the unpacker's progress events and its failure question to this object.
    TInstaller(TZipArchiver& unpacker, IInstallWindow& window, IInstallSystem& system);

    // Without a window: no pause after the install, and an entry that asks for a password is
    // left out as a failed one instead of asking.
    void SetSilent(bool silent);

    // Start-up: reads the command line (a wrong one raises platform::Exception with
    // ArgumentsMessage), starts the log of /LOG=, opens the running setup program as its
    // archive, extracts "parcelo.ini" into a private temporary folder, reads it, sets the name
    // label, the caption "Setup: " + name, the description, the progress bar (0), the status
    // "Распаковка файлов..." and the proposed folder, or the folder of /D=. The profile and its
    // folder are removed in every case. Raises what the engine and the platform raise (the
    // log's file too), and platform::Exception when no temporary folder can be made or the
    // setup program carries no "parcelo.ini"; Ready() is then false.
    void StartUp();
    // True after a start-up that succeeded: only then may the install run.
    bool Ready() const { return ready_; }

    // Before a stub's lead-in: true when the install may start. Otherwise tells the user why
    // (a warning box) and returns false: the start-up failed, the folder text is not a full
    // path, names a folder the uninstaller refuses (a drive or share root, a system or user
    // folder), makes paths too long, or the program name cannot name a Start-menu group and a
    // registry key. The folder box is left showing the full path checked ("." and ".."
    // resolved). Last, the files the install would replace are checked: while other programs
    // hold some, the user is told which (and by whom, where the system can tell) and may retry
    // or cancel; unattended, the list goes into the log and the exit code is kExitFailed.
    bool CheckInstall();

    // The program's exit code so far (setup_arguments.h): kExitWrongUse after a failed start-up
    // (kExitFailed when only the temporary folder was missing), kExitInstalled after an install
    // of every file, kExitFailed otherwise (nothing installed yet, a failed install, files left
    // out).
    int ExitCode() const { return exitCode_; }

    // The install, between a stub's lead-in and its ending: busy cursor and folder box
    // disabled, extraction of every item into the folder text + separator, "parcelo.ini"
    // removed there, the uninstaller moved into the Windows folder, the Start-menu group with
    // a shortcut per program file and the uninstaller's, the uninstall entry, and a pause of
    // 999 ms (keys and clicks made during it are dropped). Leaves the busy cursor on for the stub's
    // ending on success; gives the normal cursor back and the status "Установка не выполнена" on
    // failure. Until the uninstall entry is written everything is undone on failure or cancel
    // (install_journal.h): the files it wrote go, the files it replaced come back, as do the
    // folders, shortcuts, the earlier uninstaller and the earlier entry. Raises EInstallAborted
    // after an Abort answer, EInstallCancelled after Cancel, and platform::Exception saying that
    // nothing was installed, followed by the cause, for any other failure. Everything it writes
    // goes into the log, and the error that ended it.
    TInstallResult Install();

    // True while the install runs and may still be stopped (before its end is written).
    bool CanCancel() const { return cancellable_; }
    // Asks the running install to stop: it stops at the next file or step and undoes itself.
    void Cancel() {
        if (cancellable_) cancelRequested_ = true;
    }

    // The ending's message: name + " успешно установлена!" (information) when everything was
    // installed, otherwise the files left out (warning); then, either way, the earlier
    // version's changed files kept and the copies kept of replaced ones.
    std::string EndingMessage(const TInstallResult& result, TMessageKind& kind) const;

    // Starts the installed program the finish page offers (ProgramToStart), from the install
    // folder. Raises what IInstallSystem::StartProgram raises; does nothing without one.
    void StartProgram(const TInstallResult& result);

    // The unpacker's events: pump messages, then the status "Распаковка: " + the file name, or
    // the progress bar's position. Both cancel once Cancel was asked.
    void UnpackerFileProgress(TZABaseArchiver& sender, const std::string& fileName, double progress,
                              TZAProcessOperation operation, TZAProgressPhase phase, bool& cancel);
    void UnpackerOverallProgress(TZABaseArchiver& sender, double progress,
                                 TZAProcessOperation operation, TZAProgressPhase phase,
                                 bool& cancel);

  private:
    // The install's steps, after the checks; Install() adds the log, the exit code and the road
    // back.
    void InstallSteps(TInstallResult& result);
    // Undoes the failed install and logs what could not be undone.
    void RollBack();
    // Raises EInstallCancelled when Cancel was asked (after pumping messages).
    void StopIfCancelled();
    // Notes every file the open archive's entries of `mask` will write into `folder`, and their
    // folders, in the journal before anything is written.
    void NoteEntries(const std::string& folder);
    // The record of the program's earlier install when it went into `folder`; empty otherwise.
    std::vector<record::TInstalledFile> EarlierRecord(const std::string& name,
                                                      const std::string& folder);
    // The earlier install's files: planned, and noted (removed, kept aside) in the journal.
    void NoteEarlierFiles(const std::string& folder);
    // After the shortcuts: those of the earlier version's programs that are gone go too.
    void RemoveStaleShortcuts(const std::string& name, const TInstallResult& result);
    // Reads the command line and starts the log; raises for a wrong one.
    void ReadArguments();
    // Start-up after the command line: the profile and the window's texts.
    void StartUpSteps();
    // The folder the window proposes for `name`: the folder of its uninstall entry when the
    // program is installed, otherwise the default one (system_folders.h).
    std::string ProposedFolder(const std::string& name);
    // What is wrong with the trimmed folder text `folder`, as the message to show; empty when
    // nothing is. Makes `folder` the full path the install would use.
    std::string FolderProblem(std::string& folder);
    // Why the uninstaller would refuse to work in the full path `folder`, as the message to
    // show; empty when it would not. Such a folder is never installed into: the install could
    // not be removed again.
    std::string RefusedFolderProblem(const std::string& folder);
    // True when no file the install would replace in `folder` (final separator) is held by
    // another program, or once the user has closed them and retried; false after "Отмена".
    bool FilesFree(const std::string& folder);
    // Writes one line into the log, when there is one.
    void Log(const char* label, const std::string& text = std::string());
    // The run ends with `exitCode`: kept, and said in the log.
    void Conclude(int exitCode);
    // Writes the registry value and logs it.
    void WriteValue(const std::string& key, const TRegistryValue& value);
    // Creates a shortcut and logs it.
    void MakeShortcut(const std::string& target, const std::string& workingFolder,
                      const std::string& linkFile);

    // The engine's failure question, asked through the window; records Ignore and Abort.
    void UnpackerProcessFileFailure(const std::string& fileName, const std::string& message,
                                    TZAAction& action);
    // Opens the setup program, refuses it when an entry's name is not one Windows writes as it
    // stands, and extracts `mask` into `folder` (with `topLevelOnly`, only entries outside any
    // folder); raises EInstallAborted after an Abort answer. The archive is closed again.
    void ExtractOwnArchive(const std::string& mask, const std::string& folder,
                           bool topLevelOnly = false);
    // Notes the size and CRC-32 of every entry `mask` selects in the open archive.
    void RememberEntries(const std::string& mask);
    // Raises platform::Exception naming the first entry whose name has a part Windows would
    // change or refuse (record::IsSafeFileName), before anything is written; notes the longest
    // stored name for the folder length check.
    void CheckEntryNames();
    // Every entry's name (entryNames_, for the check of files in use) and the longest stored
    // name of the setup's archive, for the folder length check.
    void MeasureEntryNames();
    // The Start-menu group and its shortcuts (createLink).
    void createLink(const std::string& name, const TInstallResult& result);
    // The install record: size and CRC-32 of each extracted file still in the install folder.
    std::vector<record::TInstalledFile> RecordInstalledFiles(const std::string& folder,
                                                             const std::string& uninstallerName);

    TZipArchiver& unpacker_;
    IInstallWindow& window_;
    IInstallSystem& system_;
    bool ready_ = false;
    bool silent_ = false;
    TSetupArguments arguments_;
    std::unique_ptr<TInstallLog> log_;
    bool logReported_ = false;  // the user has been told the log is missing or cut short
    int exitCode_ = kExitFailed;
    // While Install runs: what it changed, for the road back.
    std::unique_ptr<TInstallJournal> journal_;
    std::vector<record::TInstalledFile> earlier_;  // the earlier record in this folder
    TUpgradePlan upgrade_;
    std::vector<std::string> copies_;  // names of the copies upgrade_.saveCopy will keep
    bool cancellable_ = false;
    bool cancelRequested_ = false;
    std::string installFolder_;  // while Install runs: where the extracted files go
    // Bookkeeping of the running extraction.
    std::vector<std::string> extracted_;  // names whose extraction ended, in order
    std::vector<std::string> ignored_;    // names answered Ignore
    // Size and CRC-32 of every entry the extraction selected, by name in lower case ("\"
    // between folders, as the events name them); a later entry of the same name wins, as it
    // does on the disk. Only looked up: a hash table, whose code the engine's extraction
    // brings into the stubs already, where a map would add its tree code.
    std::unordered_map<std::string, record::TInstalledFile> extractedEntries_;
    std::size_t longestEntryName_ = 0;
    std::vector<std::string> entryNames_;  // every entry's name ("\" between folders)
    bool aborted_ = false;
    std::string abortMessage_;
};

// The program a finish page may offer to start: the install's only program file (the
// uninstaller never counts); empty when it left none or several.
std::string ProgramToStart(const TInstallResult& result);

// The program files of `folder` (final separator): names ending in ".exe" (ignoring case),
// leaving out folders and hidden or system files, in name order ignoring case.
std::vector<std::string> ListProgramFiles(const std::string& folder);

// A folder text the install may use: a full path (Windows: "X:\..." or "\\server\...";
// POSIX: "/...").
bool IsFullFolderPath(const std::string& folderText);

}  // namespace parcelo::installer
