// How the installer runtime reaches Windows: shell folders, shortcuts, the registry, moving
// and deleting files, programs' versions, the current folder, the clock and the user's date and
// time formats. TWindowsSystem is the real one; tests put a fake behind it. Paths and texts are in
// the system's ANSI code page (UTF-8 on POSIX).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record/install_record.h"
#include "platform/local_time.h"

namespace parcelo::installer {

// One registry value of the uninstall entry.
enum class TRegistryType { kString, kMultiString, kDword };

struct TRegistryValue {
    std::string name;
    TRegistryType type = TRegistryType::kString;
    std::string text;     // kString: the text; kMultiString: the strings, each ended by NUL,
                          // then one more NUL (the registry's own form)
    uint32_t number = 0;  // kDword
};

// Folders the system knows by itself, for when the user's shell-folder values are missing.
enum class TKnownFolder {
    kPrograms,     // the user's Start-menu programs folder
    kWindows,      // the Windows folder
    kSystemDrive,  // the root of the drive Windows is on ("C:\")
};

class IInstallSystem {
  public:
    virtual ~IInstallSystem() = default;

    // The full path of the running setup program.
    virtual std::string OwnExecutable() = 0;
    // The process's whole command line as the system hands it over, the program's own name
    // first; a character the ANSI code page lacks arrives as "?".
    virtual std::string CommandLine() = 0;
    // A new, uniquely named folder of this process's own in the user's temporary folder, with
    // a final separator; empty when none could be made.
    virtual std::string CreateTempFolder() = 0;

    // The value `name` of HKCU "SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell
    // Folders" as stored (no final separator added); nothing when the key or value is missing.
    virtual std::optional<std::string> ShellFolder(const std::string& name) = 0;
    // The known folder, without a final separator except for a drive root; empty when the
    // system cannot tell.
    virtual std::string KnownFolder(TKnownFolder folder) = 0;
    // The folders no install may go into, as the system knows them (shell/protected_folders.h).
    virtual std::vector<record::TProtectedFolder> ProtectedFolders() = 0;
    // The forms of the full path `folder` the refusal rules must all accept: as written, with
    // long names and resolved through links, through the nearest folder that exists.
    virtual std::vector<std::string> FolderForms(const std::string& folder) = 0;

    // Writes the shell link `linkFile` (replacing it) to `target`, as shell::CreateShortcut.
    // Raises when the shell's link object cannot be made.
    virtual void CreateShortcut(const std::string& target, const std::string& workingFolder,
                                const std::string& linkFile) = 0;
    // Writes `value` under HKCU `key` (created when missing). Raises platform::Exception naming
    // the key and the value when the registry refuses.
    virtual void WriteRegistryValue(const std::string& key, const TRegistryValue& value) = 0;
    // The value `name` of HKCU `key` as stored (string, list or number); nothing when the key or
    // the value is missing or of another type.
    virtual std::optional<TRegistryValue> ReadRegistryValue(const std::string& key,
                                                            const std::string& name) = 0;
    virtual bool RegistryKeyExists(const std::string& key) = 0;
    // Deletes the value; true when it is gone (also when it was never there).
    virtual bool DeleteRegistryValue(const std::string& key, const std::string& name) = 0;
    // Deletes HKCU `key` with its values (it has no subkeys); true when it is gone (also when
    // it was never there).
    virtual bool DeleteRegistryKey(const std::string& key) = 0;

    // True when another program holds the existing file `path` open so that it can be neither
    // written nor renamed (a running program, a document open for writing).
    virtual bool FileInUse(const std::string& path) = 0;
    // The programs holding any of `paths`, by name, as the system can tell (Restart Manager);
    // empty when it cannot.
    virtual std::vector<std::string> ProgramsUsing(const std::vector<std::string>& paths) = 0;
    // The file version of the program `path` from its version resource, as
    // "major.minor.build.revision"; empty when it has none or cannot be read.
    virtual std::string FileVersion(const std::string& path) = 0;

    // Deletes a file; false when it is not there or cannot be deleted.
    virtual bool RemoveFile(const std::string& path) = 0;
    // Moves a file, never replacing an existing target; false when it fails.
    virtual bool MoveFileTo(const std::string& source, const std::string& target) = 0;
    // Makes `folder` the process's current folder (programs started later inherit it).
    virtual void SetCurrentFolder(const std::string& folder) = 0;
    // Starts the program `path` (a full path) shown normally, with the quoted path as its
    // command line and `workingFolder` as its current folder; does not wait for it. Raises
    // platform::Exception naming the program when it cannot be started.
    virtual void StartProgram(const std::string& path, const std::string& workingFolder) = 0;

    // The local time now.
    virtual platform::TLocalTime Now() = 0;
    // `time` as text in the user's short date format and long time format.
    virtual std::string ShortDate(const platform::TLocalTime& time) = 0;
    virtual std::string LongTime(const platform::TLocalTime& time) = 0;
    // Waits `milliseconds`.
    virtual void Sleep(int milliseconds) = 0;
};

}  // namespace parcelo::installer
