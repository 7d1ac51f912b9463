// The uninstall procedure of "unistall" + name + ".exe": a plain class that reaches the user
// only through IUninstallUi, so that tests drive it in-process with scripted answers.
//
// Paths and names are ANSI strings (the system's ANSI code page), as the installer writes them;
// texts for the user are UTF-8, as in the form layer.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/record/install_record.h"
#include "platform/base_folder.h"
#include "ui/dialogs.h"

namespace parcelo::uninstaller {

// The uninstaller's two questions to the user.
class IUninstallUi {
  public:
    virtual ~IUninstallUi() = default;
    // Asks `text` (UTF-8) under `caption`; true when the user agrees.
    virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
    // Tells `text` (UTF-8) under `caption`; `warning` when something was refused or kept.
    virtual void Report(const std::string& caption, const std::string& text, bool warning) = 0;
};

// IUninstallUi without anything on the screen ("/S"): every question is answered yes and no
// message is shown.
class TSilentUi : public IUninstallUi {
  public:
    bool Confirm(const std::string&, const std::string&) override { return true; }
    void Report(const std::string&, const std::string&, bool) override {}
};

// IUninstallUi through the form layer's message boxes (no owner window): a Yes/No question and
// an OK box with a warning or information icon.
class TDialogUi : public IUninstallUi {
  public:
    explicit TDialogUi(ui::MessageService& dialogs) : dialogs_(dialogs) {}
    bool Confirm(const std::string& caption, const std::string& text) override;
    void Report(const std::string& caption, const std::string& text, bool warning) override;

  private:
    ui::MessageService& dialogs_;
};

enum class TOutcome {
    kRefused,    // nothing removed: no entry, no record, or a dangerous install folder
    kCancelled,  // the user said no; nothing removed
    kDone,       // the removal ran; see kept for what stays
};

struct TUninstallResult {
    TOutcome outcome = TOutcome::kRefused;
    std::vector<std::string> removed;  // full paths of the files and folders removed (ANSI)
    std::vector<std::string> kept;     // lines of the final message about what stays (UTF-8)
    // How many recorded things stay: files changed, unreadable or not deletable, record lines
    // not accepted, shortcuts not deletable, the registry entry. A recorded file already gone,
    // and folders kept for the user's own files in them, do not count.
    std::size_t recordedKept = 0;
    // How many recorded files and shortcuts could not be deleted (in use, no right). Any such
    // leaves the registry entry, with the record of what stays, and the uninstaller in place,
    // so that the user can run the removal again.
    std::size_t undeleted = 0;

    // The program's exit code (arguments.h): removed, or kept/refused/declined.
    int ExitCode() const;
};

class TUninstaller {
  public:
    // `programName` is the name from the uninstaller's file name (ProgramNameFromUninstaller).
    TUninstaller(std::string programName, IUninstallUi& ui);

    // Called after a successful removal, before the final message; returns false when the
    // uninstaller's own file could not be scheduled for deletion. Not set: nothing is done.
    void SetSelfDeletion(std::function<bool()> scheduleSelfDeletion) {
        scheduleSelfDeletion_ = std::move(scheduleSelfDeletion);
    }

    // The folder of the uninstaller's own file (main sets it). One outside the Windows folder was
    // left in the install folder by the installer, so it knows that folder: an "InstallLocation"
    // naming any other is refused as tampered. In the Windows folder the entry of its own scope
    // is what names the folder. Not set: no such check.
    void SetOwnFolder(std::string folder) { ownFolder_ = std::move(folder); }

    // Reads HKCU Uninstall\<name>, refuses a dangerous install folder or a missing record (a
    // message; nothing touched), asks for confirmation, then removes the recorded files that
    // still match, the emptied folders of recorded files up to the install folder, the
    // installer's shortcuts in the Start-menu group and the group when empty, and the key; ends
    // with a message listing what it kept. Never raises for a file that cannot be removed; a
    // raised error (out of memory) leaves the key in place. When a recorded file or shortcut
    // could not be deleted, the key stays with the record of what is left, and the
    // uninstaller's own deletion is not scheduled.
    TUninstallResult Run();

    // "Удаление " + the program name: the caption of every message.
    std::string Caption() const;

  private:
    // Shows the refusal `reason` (UTF-8) and returns the refused result.
    TUninstallResult Refuse(const std::string& reason);
    // Removes the recorded files and folders of `location` per the record; fills `result` and
    // adds to `stays` the recorded names whose file is still there.
    void RemoveInstalledFiles(const std::string& location, const record::TInstallRecord& record,
                              TUninstallResult& result, std::set<std::string>& stays);
    // Removes the installer's shortcuts from the group `programs` (GetSystemDir("Programs"))
    // + name and the group when emptied; fills `result` and adds to `stays` the recorded
    // programs whose shortcut could not be deleted.
    void RemoveStartMenuGroup(const std::string& programs, const record::TInstallRecord& record,
                              TUninstallResult& result, std::set<std::string>& stays);

    // Whether `folder` (the install folder, with its final "\\") may be trusted per SetOwnFolder.
    bool TrustsLocation(const std::string& folder) const;

    std::string name_;
    std::string ownFolder_;
    IUninstallUi& ui_;
    std::function<bool()> scheduleSelfDeletion_;
};

// A recorded name as a Windows path: "/" becomes "\".
std::string WithBackslashes(std::string name);

// What is on disk below `base` for the recorded `name`: an ordinary file with its size and
// CRC-32, read through `file`, which stays open so that the file checked is the file deleted;
// or why not. A link, junction or folder at any step counts as not a file and is never followed.
record::TObservedFile ObserveFile(const platform::TBaseFolder& base, const std::string& name,
                                  platform::TFileBelow& file);

// The running program's file name without its folder (ANSI).
std::string OwnFileName();
// The running program's folder with its final "\\" (ANSI); empty when it has no ANSI form.
std::string OwnFolder();

// Schedules the running program's file for deletion when the system restarts (a running
// program cannot delete its own file), under a name of its own in the same folder, so that
// a new uninstaller put at the old path before the restart stays; false when the system
// refuses.
bool ScheduleSelfDeletion();

}  // namespace parcelo::uninstaller
