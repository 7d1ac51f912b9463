// The uninstaller on a simulated install: files in a temporary install folder, a Start-menu
// group with the installer's shortcuts (the per-user "Programs" shell folder pointed at a
// temporary folder for the test), the Uninstall key with its install record, and the user's
// own files beside them. Driven in-process with scripted answers, and once as the real
// unistall<name>.exe.
#include "uninstaller/uninstaller.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "archive/codec/crc32.h"
#include "common/shell/shell_services.h"
#include "platform/paths.h"
#include "tests/shell/scratch_folder.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/files.h"
#include "ui/text.h"
#include "uninstaller/arguments.h"

namespace parcelo::uninstaller {
namespace {

using record::TInstalledFile;

constexpr char kName[] = "ParceloUniTest";
constexpr char kShellFolders[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string KeyPath() { return std::string(record::kUninstallKeyPrefix) + kName; }

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool KeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The record line of a file as the installer would write it for `bytes`.
TInstalledFile Recorded(const std::string& name, const std::string& bytes) {
    return {name, bytes.size(), Crc32Of(bytes.data(), bytes.size())};
}

// Points the per-user "Programs" shell folder at `folder` and puts the old value back.
class ProgramsRedirect {
  public:
    explicit ProgramsRedirect(const std::string& folder) {
        RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        char old[MAX_PATH * 2] = {};
        DWORD size = sizeof old - 1;
        DWORD type = 0;
        hadValue_ = RegQueryValueExA(key_, "Programs", nullptr, &type, reinterpret_cast<BYTE*>(old),
                                     &size) == ERROR_SUCCESS;
        old_.assign(old);
        oldType_ = type;
        Set(folder);
    }
    ~ProgramsRedirect() {
        if (hadValue_)
            RegSetValueExA(key_, "Programs", 0, oldType_,
                           reinterpret_cast<const BYTE*>(old_.c_str()),
                           static_cast<DWORD>(old_.size() + 1));
        else
            RegDeleteValueA(key_, "Programs");
        RegCloseKey(key_);
    }
    void Set(const std::string& folder) {
        RegSetValueExA(key_, "Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
    }

  private:
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    std::string old_;
    DWORD oldType_ = REG_SZ;
};

// A simulated install of kName, taken away again when the test ends.
class UninstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = scratch_.Ansi() + "\\";
        app_ = root_ + "App\\";
        programs_ = root_ + "Programs\\";
        group_ = programs_ + kName + "\\";
        ASSERT_TRUE(CreateDirectoryA(app_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((app_ + "data").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((app_ + "data\\lib").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(programs_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(group_.c_str(), nullptr));
        for (const auto& [name, bytes] : installed_) {
            WriteFileBytes(app_ + name, bytes);
            record_.push_back(Recorded(name, bytes));
        }
        // The installer's shortcuts: one per program file and the uninstaller's.
        for (const char* program : {"prog.exe", "tool.exe"})
            shell::CreateShortcut(app_ + program, "", app_, group_ + program + ".lnk", "");
        shell::CreateShortcut("C:\\windows\\unistall" + std::string(kName) + ".exe", "",
                              "C:\\windows\\", UninstallLink(), "");
        ASSERT_TRUE(Exists(UninstallLink()));
        WriteRegistry(app_, record::FormatInstallRecord(record_));
    }
    void TearDown() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath().c_str());
        for (const std::string& program : placed_) DeleteFileA(program.c_str());
        placed_.clear();
    }

    // A fresh install, for each case of a table.
    void Reinstall() {
        TearDown();
        std::filesystem::remove_all(app_);
        std::filesystem::remove_all(programs_);
        record_.clear();
        SetUp();
    }

    std::string UninstallLink() const { return group_ + ui::ToAnsi("Удаление ") + kName + ".lnk"; }

    // The Uninstall key as the installer leaves it, with `location` and the record `data`.
    static void WriteRegistry(const std::string& location, const std::string& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kName),
                       sizeof kName);
        RegSetValueExA(key, record::kInstallLocationValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(location.c_str()),
                       static_cast<DWORD>(location.size() + 1));
        RegSetValueExA(key, record::kInstalledFilesValue, 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }

    // Runs the procedure with the scripted answers; the dialogs it showed stay in dialogs_.
    TUninstallResult Run(std::deque<int> answers) {
        dialogs_.messageAnswers = std::move(answers);
        TDialogUi ui(dialogs_);
        TUninstaller uninstaller(kName, ui);
        return uninstaller.Run();
    }

    // The built uninstaller copied to `relative` below the test's folder, its folder made, or
    // into the Windows folder (where the installer puts it) when `relative` starts with
    // "Windows\\"; empty when it is not built. Removed again when the test ends.
    std::string PlaceRealProgram(const std::string& relative) {
        const std::string built = platform::ProgramFolder() + "..\\builder\\unistall.dll";
        std::string program = root_ + relative;
        if (relative.rfind("Windows\\", 0) == 0) {
            char windows[MAX_PATH] = {};
            GetWindowsDirectoryA(windows, MAX_PATH);
            program = std::string(windows) + relative.substr(7);
        }
        CreateDirectoryA(std::string(platform::ExtractFilePath(program)).c_str(), nullptr);
        if (!Exists(built) || !CopyFileA(built.c_str(), program.c_str(), FALSE)) return {};
        placed_.push_back(program);
        return program;
    }

    std::string LastMessage() const {
        return dialogs_.messages.empty() ? std::string() : dialogs_.messages.back().text;
    }

    shell::ComApartment com_;
    testing::ScratchFolder scratch_{L"parcelo_uninstaller_test"};
    std::string root_, app_, programs_, group_;
    ProgramsRedirect redirect_{scratch_.Ansi() + "\\Programs"};
    const std::vector<std::pair<std::string, std::string>> installed_ = {
        {"prog.exe", "program bytes"},
        {"tool.exe", "tool bytes"},
        {"readme.txt", "read me"},
        {"data\\lib\\x.dat", std::string(100000, 'x')},
    };
    std::vector<TInstalledFile> record_;
    std::vector<std::string> placed_;
    testing::ScriptedDialogs dialogs_;
};

TEST_F(UninstallerTest, RemovesExactlyTheUnchangedRecordedFiles) {
    WriteFileBytes(app_ + "readme.txt", "read me, edited");  // changed after the install
    WriteFileBytes(app_ + "mine.doc", "program bytes");      // the user's own file
    WriteFileBytes(root_ + "outside.txt", "outside");        // beside the install folder
    // A hostile line naming the file beside the install folder, with its true size and CRC.
    std::string data = record::FormatInstallRecord(record_);
    data.insert(
        0, record::FormatRecordLine(Recorded("..\\outside.txt", "outside")) + std::string(1, '\0'));
    // A line that would start lines of its own in the final message.
    data.insert(0, std::string("x\r\ny|1|00000000") + '\0');
    WriteRegistry(app_, data);

    const TUninstallResult result = Run({IDYES});
    EXPECT_EQ(result.outcome, TOutcome::kDone);

    for (const char* gone : {"prog.exe", "tool.exe", "data\\lib\\x.dat", "data\\lib", "data"})
        EXPECT_FALSE(Exists(app_ + gone)) << gone;
    for (const char* kept : {"readme.txt", "mine.doc"}) EXPECT_TRUE(Exists(app_ + kept)) << kept;
    EXPECT_TRUE(Exists(root_ + "outside.txt"));
    EXPECT_TRUE(Exists(app_));
    EXPECT_FALSE(Exists(group_));
    EXPECT_TRUE(Exists(programs_));
    EXPECT_FALSE(KeyExists());

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].caption, std::string("Удаление ") + kName);
    EXPECT_EQ(dialogs_.messages[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(dialogs_.messages[1].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    const std::string report = LastMessage();
    EXPECT_NE(report.find("readme.txt»: изменён после установки"), std::string::npos) << report;
    EXPECT_NE(report.find("в ней есть: "), std::string::npos) << report;
    EXPECT_NE(report.find("mine.doc"), std::string::npos) << report;
    EXPECT_NE(report.find("outside.txt|7|"), std::string::npos) << report;
    EXPECT_NE(report.find("«x??y|1|00000000»"), std::string::npos) << report;
}

TEST_F(UninstallerTest, AnUntouchedInstallGoesWholeButTheUsersShortcutKeepsTheGroup) {
    WriteFileBytes(group_ + "mine.lnk", "not a real link");
    WriteFileBytes(group_ + "prog.exe.txt", "not one of ours");
    const TUninstallResult result = Run({IDYES});
    EXPECT_EQ(result.outcome, TOutcome::kDone);
    EXPECT_FALSE(Exists(app_));
    EXPECT_FALSE(Exists(UninstallLink()));
    EXPECT_FALSE(Exists(group_ + "prog.exe.lnk"));
    EXPECT_TRUE(Exists(group_ + "mine.lnk"));
    EXPECT_TRUE(Exists(group_ + "prog.exe.txt"));
    EXPECT_FALSE(KeyExists());
    const std::string report = LastMessage();
    EXPECT_NE(report.find("группа меню «Пуск»"), std::string::npos) << report;
    EXPECT_NE(report.find("mine.lnk"), std::string::npos) << report;
}

TEST_F(UninstallerTest, ACleanRunSaysSoWithAnInformationIcon) {
    DeleteFileA((group_ + "tool.exe.lnk").c_str());  // a shortcut the user removed: no matter
    const TUninstallResult result = Run({IDYES});
    EXPECT_EQ(result.outcome, TOutcome::kDone);
    EXPECT_FALSE(Exists(app_));
    EXPECT_FALSE(Exists(group_));
    EXPECT_TRUE(result.kept.empty());
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(LastMessage(), std::string("Программа «") + kName + "» удалена с компьютера.");
}

// A file or shortcut in use cannot be deleted: the entry, with a record of just what is left,
// and the uninstaller stay, so that a second run after the program is closed finishes cleanly.
TEST_F(UninstallerTest, WhatIsInUseKeepsTheEntryForASecondRun) {
    struct Case {
        const char* what;
        std::string held;  // opened without delete sharing during the first run
        std::vector<std::string> recordLeft;
    };
    const Case cases[] = {
        {"a program file", app_ + "tool.exe", {"tool.exe"}},
        {"a program's shortcut", group_ + "prog.exe.lnk", {"prog.exe"}},
        {"the uninstaller's shortcut", UninstallLink(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinstall();
        dialogs_.messages.clear();
        int selfDeletions = 0;
        auto run = [&] {
            // The shell may have put its own value back since.
            redirect_.Set(scratch_.Ansi() + "\\Programs");
            dialogs_.messageAnswers = {IDYES};
            TDialogUi ui(dialogs_);
            TUninstaller uninstaller(kName, ui);
            uninstaller.SetSelfDeletion([&] { return ++selfDeletions > 0; });
            return uninstaller.Run();
        };

        HANDLE held = CreateFileA(c.held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const TUninstallResult first = run();
        CloseHandle(held);
        EXPECT_EQ(first.outcome, TOutcome::kDone);
        EXPECT_EQ(first.undeleted, 1u) << LastMessage();
        EXPECT_EQ(first.ExitCode(), kExitKept);
        EXPECT_TRUE(Exists(c.held));
        EXPECT_FALSE(Exists(app_ + "readme.txt"));
        EXPECT_TRUE(KeyExists());
        EXPECT_EQ(selfDeletions, 0);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_QUERY_VALUE, &key),
                  ERROR_SUCCESS);
        char data[4096] = {};
        DWORD size = sizeof data;
        RegQueryValueExA(key, record::kInstalledFilesValue, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        std::vector<std::string> left;
        for (const TInstalledFile& file : record::ParseInstallRecord(std::string(data, size)).files)
            left.push_back(file.name);
        EXPECT_EQ(left, c.recordLeft);
        EXPECT_EQ(dialogs_.messages.back().type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_NE(LastMessage().find("удалена не полностью"), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage().find("удалить не удалось"), std::string::npos) << LastMessage();

        const TUninstallResult second = run();
        EXPECT_EQ(second.ExitCode(), kExitRemoved);
        EXPECT_FALSE(Exists(app_));
        EXPECT_FALSE(Exists(group_));
        EXPECT_FALSE(KeyExists());
        EXPECT_EQ(selfDeletions, 1);
        // A program whose file went in the first run is not listed as left.
        EXPECT_EQ(LastMessage(), std::string("Программа «") + kName + "» удалена с компьютера.");
        EXPECT_EQ(dialogs_.messages.back().type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    }
}

// A program file whose name holds "unistall" gets its own shortcut from the installer, and
// the uninstaller takes it away with the rest.
TEST_F(UninstallerTest, AProgramNamedLikeAnUninstallerLosesItsShortcutToo) {
    WriteFileBytes(app_ + "unistall_old.exe", "old uninstaller");
    record_.push_back(Recorded("unistall_old.exe", "old uninstaller"));
    WriteRegistry(app_, record::FormatInstallRecord(record_));
    shell::CreateShortcut(app_ + "unistall_old.exe", "", app_, group_ + "unistall_old.exe.lnk", "");
    ASSERT_TRUE(Exists(group_ + "unistall_old.exe.lnk"));
    const TUninstallResult result = Run({IDYES});
    EXPECT_EQ(result.ExitCode(), kExitRemoved) << LastMessage();
    EXPECT_FALSE(Exists(group_));
    EXPECT_FALSE(Exists(app_));
}

// Two programs installed into one folder, both shipping prog.exe as it is: removing this one
// keeps it for the other (its record in the same scope names the folder in another spelling),
// and takes what only this one has or what the other has in another version.
TEST_F(UninstallerTest, AFileAnotherProgramInTheSameFolderRecordedStaysForIt) {
    const std::string other = std::string(record::kUninstallKeyPrefix) + "ParceloUniTest2";
    const std::string elsewhere = std::string(record::kUninstallKeyPrefix) + "ParceloUniTest3";
    auto writeEntry = [](const std::string& key, const std::string& location,
                         const std::vector<TInstalledFile>& files) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        const std::string data = record::FormatInstallRecord(files);
        RegSetValueExA(handle, record::kInstallLocationValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(location.c_str()),
                       static_cast<DWORD>(location.size() + 1));
        RegSetValueExA(handle, record::kInstalledFilesValue, 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        RegCloseKey(handle);
    };
    std::string upperFolder = app_.substr(0, app_.size() - 1);
    for (char& c : upperFolder) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    writeEntry(other, upperFolder,
               {Recorded("prog.exe", "program bytes"), Recorded("readme.txt", "read me, v2")});
    writeEntry(elsewhere, root_ + "Elsewhere\\", {Recorded("tool.exe", "tool bytes")});

    const TUninstallResult result = Run({IDYES});
    RegDeleteKeyA(HKEY_CURRENT_USER, other.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, elsewhere.c_str());
    EXPECT_EQ(result.ExitCode(), kExitRemoved) << LastMessage();
    EXPECT_TRUE(Exists(app_ + "prog.exe"));
    for (const char* gone : {"tool.exe", "readme.txt", "data"})
        EXPECT_FALSE(Exists(app_ + gone)) << gone;
    EXPECT_FALSE(KeyExists());
    EXPECT_NE(LastMessage().find("prog.exe»: нужен программе «ParceloUniTest2»"), std::string::npos)
        << LastMessage();
}

TEST_F(UninstallerTest, NoMeansNothingIsTouched) {
    const TUninstallResult result = Run({IDNO});
    EXPECT_EQ(result.outcome, TOutcome::kCancelled);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(Exists(app_ + "prog.exe"));
    EXPECT_TRUE(Exists(UninstallLink()));
    EXPECT_TRUE(KeyExists());
}

TEST_F(UninstallerTest, WithoutARecordNothingIsRemoved) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // A plain string where the list belongs counts as no record.
    RegSetValueExA(key, record::kInstalledFilesValue, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>("prog.exe|13|00000000"), 21);
    RegCloseKey(key);
    EXPECT_EQ(Run({IDYES}).outcome, TOutcome::kRefused);
    EXPECT_TRUE(Exists(app_ + "prog.exe"));
    EXPECT_TRUE(KeyExists());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_NE(LastMessage().find("Ничего не удалено."), std::string::npos);

    RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath().c_str());
    EXPECT_EQ(Run({IDYES}).outcome, TOutcome::kRefused);
    EXPECT_NE(LastMessage().find("не найдены в реестре"), std::string::npos);
}

std::string ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return ui::WideToAnsi(path);
}

TEST_F(UninstallerTest, DangerousInstallFoldersAreRefusedAndNothingIsRemoved) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    struct Case {
        std::string location;
        bool canary;  // a recorded, unchanged file is put there
    };
    const Case cases[] = {
        {"C:\\", true},
        {std::string(windows) + "\\", true},
        {ShellFolder(CSIDL_PROGRAM_FILES) + "\\", true},
        {ShellFolder(CSIDL_PROGRAM_FILESX86), true},
        {ShellFolder(CSIDL_PROFILE) + "\\", true},
        {ShellFolder(CSIDL_DESKTOPDIRECTORY), false},
        {std::string(windows) + "\\system32\\", false},
        {app_ + "..\\", false},
        {"", false},
        {"App\\", false},
    };
    const std::string canary = "parcelo_uninstaller_canary.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const std::string canaryPath =
            c.location + (c.location.empty() || c.location.back() == '\\' ? "" : "\\") + canary;
        if (c.canary) WriteFileBytes(canaryPath, "canary");
        std::vector<TInstalledFile> files = record_;
        files.push_back(Recorded(canary, "canary"));
        WriteRegistry(c.location, record::FormatInstallRecord(files));
        dialogs_.messages.clear();

        EXPECT_EQ(Run({IDYES}).outcome, TOutcome::kRefused);
        ASSERT_EQ(dialogs_.messages.size(), 1u);  // no question: the refusal alone
        EXPECT_EQ(dialogs_.messages[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_NE(LastMessage().find("Ничего не удалено."), std::string::npos) << LastMessage();
        if (c.canary) {
            EXPECT_TRUE(Exists(canaryPath));
            DeleteFileA(canaryPath.c_str());
        }
        EXPECT_TRUE(Exists(app_ + "prog.exe"));
        EXPECT_TRUE(Exists(UninstallLink()));
        EXPECT_TRUE(KeyExists());
    }
}

TEST_F(UninstallerTest, LinksAreNeverFollowed) {
    // The recorded folder "data" becomes a link to another folder holding an identical file,
    // and a second install folder is a link to the Windows folder.
    const std::string elsewhere = root_ + "elsewhere";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((elsewhere + "\\lib").c_str(), nullptr));
    WriteFileBytes(elsewhere + "\\lib\\x.dat", installed_.back().second);
    DeleteFileA((app_ + "data\\lib\\x.dat").c_str());
    RemoveDirectoryA((app_ + "data\\lib").c_str());
    RemoveDirectoryA((app_ + "data").c_str());
    // Without the privilege Windows refuses; Wine 8 reports success and makes nothing.
    const bool made = CreateSymbolicLinkA((app_ + "data").c_str(), elsewhere.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD attributes = GetFileAttributesA((app_ + "data").c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no symbolic links on this system";

    EXPECT_EQ(Run({IDYES}).outcome, TOutcome::kDone);
    EXPECT_TRUE(Exists(elsewhere + "\\lib\\x.dat"));
    EXPECT_FALSE(Exists(app_ + "prog.exe"));
    EXPECT_NE(LastMessage().find("x.dat»: не обычный файл"), std::string::npos) << LastMessage();

    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string canary = std::string(windows) + "\\parcelo_uninstaller_canary.txt";
    WriteFileBytes(canary, "canary");
    const std::string linked = root_ + "LinkedApp";
    ASSERT_TRUE(CreateSymbolicLinkA(linked.c_str(), windows, SYMBOLIC_LINK_FLAG_DIRECTORY));
    WriteRegistry(linked + "\\", record::FormatInstallRecord(
                                     {Recorded("parcelo_uninstaller_canary.txt", "canary")}));
    dialogs_.messages.clear();
    EXPECT_EQ(Run({IDYES}).outcome, TOutcome::kRefused);
    EXPECT_TRUE(Exists(canary));
    DeleteFileA(canary.c_str());
    RemoveDirectoryA(linked.c_str());
    RemoveDirectoryA((app_ + "data").c_str());
}

// An uninstaller left in the install folder knows that folder: an "InstallLocation" naming
// another (the folder above, where a file of the same name, size and CRC waits) is refused.
// One in the Windows folder takes the entry of its own scope.
TEST_F(UninstallerTest, AnInstallLocationOtherThanTheUninstallersOwnFolderIsRefused) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    struct Case {
        const char* what;
        std::string ownFolder;
        bool tampered;  // the entry names the folder above the install
        TOutcome outcome;
    };
    const Case cases[] = {
        {"kept in the install folder, entry as written", app_, false, TOutcome::kDone},
        {"kept in the install folder, entry tampered", app_, true, TOutcome::kRefused},
        {"kept in the install folder (short of its final separator), entry tampered",
         app_.substr(0, app_.size() - 1), true, TOutcome::kRefused},
        {"in the Windows folder", std::string(windows) + "\\", false, TOutcome::kDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinstall();
        WriteFileBytes(root_ + "outside.txt", "outside");
        if (c.tampered) {
            std::vector<TInstalledFile> files = {Recorded("outside.txt", "outside")};
            for (const TInstalledFile& file : record_)
                files.push_back({"App\\" + file.name, file.size, file.crc32});
            WriteRegistry(root_, record::FormatInstallRecord(files));
        }
        dialogs_.messages.clear();
        dialogs_.messageAnswers = {IDYES};
        TDialogUi ui(dialogs_);
        TUninstaller uninstaller(kName, ui);
        uninstaller.SetOwnFolder(c.ownFolder);
        EXPECT_EQ(uninstaller.Run().outcome, c.outcome) << LastMessage();
        EXPECT_TRUE(Exists(root_ + "outside.txt"));
        EXPECT_EQ(Exists(app_ + "prog.exe"), c.outcome == TOutcome::kRefused);
        if (c.outcome == TOutcome::kRefused) {
            EXPECT_NE(LastMessage().find("не совпадает с папкой программы удаления"),
                      std::string::npos)
                << LastMessage();
        }
        DeleteFileA((root_ + "outside.txt").c_str());
    }
}

TEST_F(UninstallerTest, WithoutAWindowNothingIsAskedAndTheExitCodeCountsWhatRecordedStays) {
    struct Case {
        const char* what;
        std::function<void()> change;
        int exitCode;
    };
    const Case cases[] = {
        {"untouched", [] {}, kExitRemoved},
        // The user's own things keep the folder and the group; everything recorded is gone.
        {"a file of the user's",
         [this] {
             WriteFileBytes(app_ + "mine.doc", "mine");
             WriteFileBytes(group_ + "mine.lnk", "mine");
         },
         kExitRemoved},
        {"a recorded file already gone", [this] { DeleteFileA((app_ + "tool.exe").c_str()); },
         kExitRemoved},
        {"a recorded file changed",
         [this] { WriteFileBytes(app_ + "readme.txt", "read me, edited"); }, kExitKept},
        {"no entry in the registry", [] { RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath().c_str()); },
         kExitKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinstall();
        c.change();
        TSilentUi silent;
        TUninstaller uninstaller(kName, silent);
        const TUninstallResult result = uninstaller.Run();
        EXPECT_EQ(result.ExitCode(), c.exitCode);
        EXPECT_EQ(Exists(app_ + "prog.exe"), result.outcome == TOutcome::kRefused);
        EXPECT_TRUE(dialogs_.messages.empty());
    }
}

TEST(UninstallArgumentsTest, OnlySIsKnown) {
    struct Case {
        const char* line;
        bool silent;
        const char* unknown;
    };
    const Case cases[] = {
        {"unistallDemo.exe", false, ""},
        {"\"C:\\windows\\unistall My Demo.exe\" /S", true, ""},
        {"C:\\windows\\unistallDemo.exe /s", true, ""},
        {"unistallDemo.exe \"/S\" \"\"", true, ""},
        {"unistallDemo.exe /S /X", true, "/X"},
        {"unistallDemo.exe /Q /S", true, "/Q"},
        {"unistallDemo.exe \"a b\"", false, "\"a b\""},
        {"unistallDemo.exe /SILENT", false, "/SILENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TUninstallArguments arguments = ParseUninstallArguments(c.line);
        EXPECT_EQ(arguments.silent, c.silent);
        EXPECT_EQ(arguments.unknown, c.unknown);
    }
}

// --- the real program ----------------------------------------------------------------------

// One message box the program showed: its caption and text (UTF-8).
struct ShownBox {
    std::string caption, text;
};

// The visible dialog box (a message box) of process `pid`, or nullptr.
HWND FindDialogOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t cls[32] = {};
            GetClassNameW(window, cls, 32);
            if (owner != s->pid || !IsWindowVisible(window) || std::wstring(cls) != L"#32770")
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Starts `program` with `arguments`, answers each message box it shows with the next of
// `answers` and returns the boxes seen; `exitCode` gets the program's exit code.
std::vector<ShownBox> RunProgram(const std::string& program, std::deque<int> answers,
                                 DWORD& exitCode, const std::string& arguments = "") {
    std::vector<ShownBox> shown;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + program + "\" " + arguments;
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start " << program;
        return shown;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(process.hProcess, 99);
            break;
        }
        HWND box = FindDialogOf(process.dwProcessId);
        if (box == nullptr) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it draw
        wchar_t text[4096] = {};
        GetWindowTextW(box, text, 4096);
        ShownBox seen{ui::WideToUtf8(text), {}};
        GetDlgItemTextW(box, 0xFFFF, text, 4096);  // the message's static text
        seen.text = ui::WideToUtf8(text);
        shown.push_back(seen);
        const int answer = answers.empty() ? IDOK : answers.front();
        if (!answers.empty()) answers.pop_front();
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        for (int i = 0; i < 100 && IsWindow(box); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown;
}

// Takes the entries for `file`, or for the name it was renamed to aside (`file` followed by
// more), out of the system's list of files to delete at restart, and deletes those files now,
// so that the test leaves the machine as it found it. The names scheduled, as listed.
std::vector<std::string> TakeBackDeletionAtRestart(const std::string& file) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const wchar_t* kValue = L"PendingFileRenameOperations";
    DWORD size = 0;
    DWORD type = 0;
    std::vector<std::string> found;
    if (RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        std::wstring data(size / sizeof(wchar_t) + 2, L'\0');
        RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // Pairs of strings: the file, then its new name (empty: delete).
        std::vector<std::wstring> strings;
        for (std::size_t at = 0; at < data.size() && data[at] != L'\0';) {
            strings.emplace_back(data.c_str() + at);
            at += strings.back().size() + 1;
            if (at < data.size()) {
                strings.emplace_back(data.c_str() + at);
                at += strings.back().size() + 1;
            }
        }
        std::wstring kept;
        const std::wstring wanted = ui::AnsiToWide(file);
        for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
            const std::wstring& from = strings[i];
            const std::size_t at = from.find(L":\\");  // the drive letter comes before
            if (at != std::wstring::npos && at >= 1 &&
                _wcsnicmp(from.c_str() + at - 1, wanted.c_str(), wanted.size()) == 0) {
                found.push_back(ui::WideToAnsi(from.substr(at - 1)));
                continue;
            }
            kept += strings[i] + L'\0' + strings[i + 1] + L'\0';
        }
        if (kept.empty())
            RegDeleteValueW(key, kValue);
        else
            RegSetValueExW(key, kValue, 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(kept.c_str()),
                           static_cast<DWORD>((kept.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    for (const std::string& doomed : found)
        if (doomed != file) DeleteFileA(doomed.c_str());
    return found;
}

TEST_F(UninstallerTest, TheRealProgramRemovesTheInstallAndSchedulesItsOwnDeletion) {
    const std::string program = PlaceRealProgram("Windows\\unistall" + std::string(kName) + ".exe");
    if (program.empty()) GTEST_SKIP() << "the uninstaller is not built";
    WriteFileBytes(app_ + "readme.txt", "read me, edited");

    DWORD exitCode = 0;
    const std::vector<ShownBox> shown = RunProgram(program, {IDYES, IDOK}, exitCode);
    const bool programThere = Exists(program);
    const std::vector<std::string> scheduled = TakeBackDeletionAtRestart(program);
    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitKept));  // the changed file stays
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, std::string("Удаление ") + kName);
    EXPECT_NE(shown[0].text.find("Удалить программу «ParceloUniTest»"), std::string::npos)
        << shown[0].text;
    EXPECT_NE(shown[1].text.find("readme.txt»: изменён после установки"), std::string::npos)
        << shown[1].text;
    EXPECT_FALSE(Exists(app_ + "prog.exe"));
    EXPECT_FALSE(Exists(group_));
    EXPECT_FALSE(KeyExists());
    // A running program cannot delete its file: it is renamed aside and deleted at restart
    // under that name alone, so that a setup run before then may put a new one in its place.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_NE(scheduled[0], program);
    EXPECT_EQ(scheduled[0].rfind(program, 0), 0u) << scheduled[0];
    EXPECT_FALSE(programThere);
}

TEST_F(UninstallerTest, TheRealProgramWithSAsksNothingAndAnswersByItsExitCode) {
    const std::string program = PlaceRealProgram("Windows\\unistall" + std::string(kName) + ".exe");
    if (program.empty()) GTEST_SKIP() << "the uninstaller is not built";

    // Wrong arguments: without /S a box lists the switch; with it, nothing is shown. Both
    // touch nothing.
    DWORD exitCode = 0;
    std::vector<ShownBox> shown = RunProgram(program, {IDOK}, exitCode, "/X");
    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitWrongUse));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Неизвестный параметр «/X»"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("/S — "), std::string::npos) << shown[0].text;
    shown = RunProgram(program, {}, exitCode, "/S /X");
    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitWrongUse));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Exists(app_ + "prog.exe"));
    EXPECT_TRUE(KeyExists());

    shown = RunProgram(program, {}, exitCode, "/S");
    TakeBackDeletionAtRestart(program);
    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitRemoved));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(Exists(app_));
    EXPECT_FALSE(Exists(group_));
    EXPECT_FALSE(KeyExists());
}

TEST_F(UninstallerTest, TheRealProgramUnderAnotherNameRefusesToRun) {
    const std::string program = PlaceRealProgram("uninstall" + std::string(kName) + ".exe");
    if (program.empty()) GTEST_SKIP() << "the uninstaller is not built";
    DWORD exitCode = 0;
    const std::vector<ShownBox> shown = RunProgram(program, {IDOK}, exitCode);
    EXPECT_EQ(exitCode, 1u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Ничего не удалено."), std::string::npos) << shown[0].text;
    EXPECT_TRUE(Exists(app_ + "prog.exe"));
    EXPECT_TRUE(KeyExists());
}

}  // namespace
}  // namespace parcelo::uninstaller
