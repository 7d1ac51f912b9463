// IInstallSystem on Windows: the registry, the shell services, the Win32 file calls, the clock
// and the user's locale.
#pragma once

#include "installer/runtime/install_system.h"

namespace parcelo::installer {

// Holds no state: each call goes straight to the system, so a single instance can serve the whole
// install and any other IInstallSystem can take its place.
class TWindowsSystem : public IInstallSystem {
  public:
    std::string OwnExecutable() override;
    std::string CommandLine() override;
    std::string CreateTempFolder() override;
    std::optional<std::string> ShellFolder(const std::string& name) override;
    std::string KnownFolder(TKnownFolder folder) override;
    std::vector<record::TProtectedFolder> ProtectedFolders() override;
    std::vector<std::string> FolderForms(const std::string& folder) override;
    void CreateShortcut(const std::string& target, const std::string& workingFolder,
                        const std::string& linkFile) override;
    // Raises platform::Exception when the value cannot be written; every registry call here works
    // under HKEY_CURRENT_USER.
    void WriteRegistryValue(const std::string& key, const TRegistryValue& value) override;
    // nullopt for a missing key or value, and for any type other than a string, expandable string,
    // multi-string or four-byte DWORD.
    std::optional<TRegistryValue> ReadRegistryValue(const std::string& key,
                                                    const std::string& name) override;
    bool RegistryKeyExists(const std::string& key) override;
    bool DeleteRegistryValue(const std::string& key, const std::string& name) override;
    bool DeleteRegistryKey(const std::string& key) override;
    // True only for a sharing or lock violation; any other failure to open reads as not in use.
    bool FileInUse(const std::string& path) override;
    std::vector<std::string> ProgramsUsing(const std::vector<std::string>& paths) override;
    // Empty when the file cannot be loaded as data or has no fixed version information.
    std::string FileVersion(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    bool MoveFileTo(const std::string& source, const std::string& target) override;
    void SetCurrentFolder(const std::string& folder) override;
    // Raises platform::Exception when the program cannot be started; it returns without waiting
    // for the program.
    void StartProgram(const std::string& path, const std::string& workingFolder) override;
    platform::TLocalTime Now() override;
    std::string ShortDate(const platform::TLocalTime& time) override;
    std::string LongTime(const platform::TLocalTime& time) override;
    void Sleep(int milliseconds) override;
};

}  // namespace parcelo::installer
