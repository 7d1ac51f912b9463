// The unattended install (/S) with the fake system: it writes what the window's install writes,
// logs every file, shortcut and registry value (/LOG=), and answers with the exit code; /D=
// also gives the window its folder.
#include "installer/runtime/silent_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "installer/runtime/install_texts.h"
#include "tests/installer/installer_fixture.h"

namespace parcelo::installer {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Splits text into lines the way the log is read back. A trailing carriage return is dropped from
// each line, so the log's CRLF endings compare equal to plain strings. A final newline adds no
// empty last line. Example: "a\r\nb\r\n" gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class SilentInstallTest : public InstallerTest {
  protected:
    // A folder with a blank in its name, given without its final separator.
    std::string Folder() const { return folder_ / "My Apps"; }
    std::string LogFile() const { return folder_ / "setup.log"; }

    // Runs the program's command line `arguments` (after its own name) without a window.
    // What it says on the standard error output goes to messages_.
    int RunSilent(const std::string& arguments) {
        // The executable is quoted so that a path with blanks stays one word. The arguments follow
        // one blank later, as on a real command line.
        system_.commandLine = "\"" + system_.executable + "\" " + arguments;
        // A temporary file catches the standard error output, so what was said can be read back
        // after RunSilentInstall returns.
        std::FILE* errors = std::tmpfile();
        const int code = RunSilentInstall(system_, errors);
        // Cleared on each run, so Said sees only the latest run's output.
        messages_.clear();
        // The stream's position is at the end of what was written, so it goes back to the start
        // before reading.
        std::rewind(errors);
        // Read byte by byte up to EOF with no conversion, so messages_ holds exactly the bytes
        // written to the error output.
        for (int c; (c = std::fgetc(errors)) != EOF;) messages_ += static_cast<char>(c);
        std::fclose(errors);
        return code;
    }
    // Compares bytes as the error output holds them, so the tests pass texts through L() before
    // asking. The log's reasons are compared as they stand.
    bool Said(const std::string& ansi) const { return messages_.find(ansi) != std::string::npos; }
    // Reads the whole file on each call, so a test sees what the latest run wrote.
    std::vector<std::string> Log() const { return Lines(ReadFileBytes(LogFile())); }
    bool Logged(const std::string& part) const {
        return ReadFileBytes(LogFile()).find(part) != std::string::npos;
    }

    std::string messages_;
};

// The window's install runs first and its results are saved. Then everything it made is removed,
// so the silent run starts from the same empty state and must rebuild the same listings, registry
// values and links.
TEST_F(SilentInstallTest, WritesExactlyWhatTheWindowsInstallWrites) {
    Install(DemoSpec(), Folder());
    const auto windowRegistry = system_.registry;
    const auto windowLinks = system_.links;
    const auto windowFiles = Listing(Folder());
    const auto windowGroup = Listing(Group());
    const auto windowWindows = Listing(windows_);
    std::filesystem::remove_all(Folder());
    std::filesystem::remove_all(Group());
    // The uninstaller copied into the Windows folder goes too, or the second listing of windows_
    // would still find the first run's copy.
    std::filesystem::remove_all(windows_ + kSep + "unistallDemo.exe");
    system_.registry.clear();
    system_.links.clear();
    // Reset so that the final check counts only the silent run's sleeps.
    system_.slept = 0;

    EXPECT_EQ(RunSilent("/S /D=" + Folder()), kExitInstalled);
    EXPECT_EQ(Listing(Folder()), windowFiles);
    EXPECT_EQ(ReadFileBytes(Folder() + kSep + "tool.exe"), std::string(5000, 't'));
    EXPECT_EQ(Listing(Group()), windowGroup);
    EXPECT_EQ(Listing(windows_), windowWindows);
    // ASSERT rather than EXPECT, because the loop below indexes both vectors up to the window's
    // size. Entries are matched in order, field by field.
    ASSERT_EQ(system_.registry.size(), windowRegistry.size());
    for (size_t i = 0; i < windowRegistry.size(); ++i) {
        SCOPED_TRACE(windowRegistry[i].value.name);
        EXPECT_EQ(system_.registry[i].key, windowRegistry[i].key);
        EXPECT_EQ(system_.registry[i].value.name, windowRegistry[i].value.name);
        EXPECT_EQ(system_.registry[i].value.type, windowRegistry[i].value.type);
        EXPECT_EQ(system_.registry[i].value.text, windowRegistry[i].value.text);
        EXPECT_EQ(system_.registry[i].value.number, windowRegistry[i].value.number);
    }
    ASSERT_EQ(system_.links.size(), windowLinks.size());
    for (size_t i = 0; i < windowLinks.size(); ++i) {
        EXPECT_EQ(system_.links[i].file, windowLinks[i].file);
        EXPECT_EQ(system_.links[i].target, windowLinks[i].target);
        EXPECT_EQ(system_.links[i].workingFolder, windowLinks[i].workingFolder);
    }
    EXPECT_EQ(system_.slept, 0);  // the pause is for a window's progress bar
}

// The setup program is built here so that the log's first line can name its path and its file time
// can give the DistrDate.
TEST_F(SilentInstallTest, LogsEachFileShortcutAndRegistryValue) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    // This file time appears below as "DistrDate = 05.11.2023".
    platform::SetLastWriteTime(system_.executable, platform::TLocalTime{2023, 11, 5, 14, 7, 9, 0});
    // Here /LOG= comes before /S. In ALogInAMissingFolderIsWrittenThere it follows /S.
    EXPECT_EQ(RunSilent("/LOG=" + LogFile() + " /S /D=" + Folder()), kExitInstalled);

    const std::string app = Folder() + kSep;
    const std::string uninstaller = windows_ + kSep + "unistallDemo.exe";
    const std::string group = Group() + kSep;
    const std::string value =
        "Реестр: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\"
        "Uninstall\\Demo\\";
    // Files follow the name order in which MakeSetup packs them, with the uninstaller first. The
    // uninstaller's move comes next, then the shortcuts, then the uninstall entry's values.
    const std::vector<std::string> expected = {
        "Программа установки: " + system_.executable,
        "Программа: Demo",
        "Папка установки: " + app,
        "Файл: " + app + "unistallDemo.exe",
        "Файл: " + app + "prog.exe",
        "Файл: " + app + "readme.txt",
        "Файл: " + app + "tool.exe",
        "Перенесён: " + app + "unistallDemo.exe -> " + uninstaller,
        "Ярлык: " + group + "prog.exe.lnk -> " + app + "prog.exe",
        "Ярлык: " + group + "tool.exe.lnk -> " + app + "tool.exe",
        "Ярлык: " + group + "Удаление Demo.lnk -> " + uninstaller,
        value + "DisplayName = Demo",
        value + "UninstallString = \"" + uninstaller + "\"",
        value + "InstallDate = 20240201",
        value + "InstallLocation = " + app,
        value + "DistrDate = 05.11.2023",
        value + "Publisher = parcelo.example",
        value + "QuietUninstallString = \"" + uninstaller + "\" /S",
        value + "InstalledFiles = список строк: 3",
        value + "DisplayIcon = \"" + app + "prog.exe\"",
        value + "URLInfoAbout = https://parcelo.example/",
        value + "EstimatedSize = 5",
        value + "NoModify = 1",
        value + "NoRepair = 1",
        "Установка выполнена.",
    };
    EXPECT_EQ(Log(), expected);
}

TEST_F(SilentInstallTest, FailuresEndWithTheirCodeAndTheReasonInTheLog) {
    const std::string setup = testing::MakeSetup(folder_, DemoSpec());
    const std::string bare = folder_ / "bare.exe";
    WriteFileBytes(bare, "MZ a program without a distribution");
    const std::string aFile = folder_ / "a-file";
    WriteFileBytes(aFile, "in the way");
    // An interrupted download: the end of the archive, its directory's end record with it, is
    // missing; the engine could recover the entries from their local headers.
    const std::string cut = folder_ / "cut.exe";
    const std::string whole = ReadFileBytes(setup);
    // The last 40 bytes are dropped, and the directory's end record goes with them.
    WriteFileBytes(cut, whole.substr(0, whole.size() - 40));
    struct Case {
        const char* what;
        std::string executable;
        std::string arguments;  // the log is asked for first, then these
        int exitCode;
        std::string reason;  // part of the log's error line (UTF-8, as the log)
    };
    const Case cases[] = {
        {"no distribution", bare, "/S", kExitWrongUse, "Invalid archive file"},
        {"cut short", cut, "/S /D=" + Folder(), kExitFailed, kSetupDamaged},
        {"folder under a file", setup, "/S /D=" + aFile + kSep + "app", kExitFailed,
         kInstallAbortedBeforeFiles},
        {"unknown argument", setup, "/S /X", kExitWrongUse, "«/X»"},
        {"relative folder", setup, "/S /D=My Apps", kExitWrongUse, "«My Apps»"},
#ifdef _WIN32
        // The uninstaller would never remove what goes there.
        {"drive root", setup, "/S /D=C:\\", kExitFailed, kFolderIsRoot},
#endif
    };
    // In every case the second-to-last log line is the error with its reason, and the last line
    // gives the exit code. Nothing may reach the registry or the links.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system_.executable = c.executable;
        EXPECT_EQ(RunSilent("/LOG=" + LogFile() + " " + c.arguments), c.exitCode);
        const std::vector<std::string> log = Log();
        // At least two lines, the error and the closing line, must exist before indexing from the
        // end.
        ASSERT_GE(log.size(), 2u);
        // rfind with position 0 returns 0 only when the line starts with "Ошибка: ".
        EXPECT_EQ(log[log.size() - 2].rfind("Ошибка: ", 0), 0u) << log[log.size() - 2];
        EXPECT_NE(log[log.size() - 2].find(c.reason), std::string::npos) << log[log.size() - 2];
        EXPECT_EQ(log.back(),
                  "Установка не выполнена. Код завершения: " + std::to_string(c.exitCode));
        // A script without a log still learns why.
        EXPECT_TRUE(Said(L(c.reason.c_str()))) << messages_;
        EXPECT_TRUE(system_.registry.empty());
        EXPECT_TRUE(system_.links.empty());
    }
    // Checked after all cases: none of them made the group or the install folder, including "cut
    // short", which names Folder().
    EXPECT_FALSE(platform::FolderExists(Group()));
    EXPECT_FALSE(platform::FolderExists(Folder()));  // nothing of the cut setup program
}

TEST_F(SilentInstallTest, ALogInAMissingFolderIsWrittenThere) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    // Neither "logs" nor "today" exists yet, so the run must create both levels.
    const std::string log = folder_ / "logs" + kSep + "today" + kSep + "setup.log";
    EXPECT_EQ(RunSilent("/S /LOG=" + log + " /D=" + Folder()), kExitInstalled);
    EXPECT_TRUE(platform::FileExists(Folder() + kSep + "prog.exe"));
    EXPECT_EQ(Lines(ReadFileBytes(log)).back(), "Установка выполнена.");
    // An empty messages_ shows that a successful run with a log says nothing on the error output.
    EXPECT_EQ(messages_, "");
}

TEST_F(SilentInstallTest, ALogThatCannotBeMadeIsSaidAndTheInstallGoesOn) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    const std::string aFile = folder_ / "a-file";
    WriteFileBytes(aFile, "not a folder");
    // The log's path runs through a plain file, so the log cannot be created.
    const std::string log = aFile + kSep + "setup.log";
    EXPECT_EQ(RunSilent("/S /LOG=" + log + " /D=" + Folder()), kExitInstalled);
    EXPECT_TRUE(platform::FileExists(Folder() + kSep + "prog.exe"));
    // Thirteen is the number of values the uninstall entry lists in
    // LogsEachFileShortcutAndRegistryValue.
    EXPECT_EQ(system_.registry.size(), 13u);  // every value of the uninstall entry
    // The message starts with kLogNotCreated, then the path and "»: ", and only that start is
    // matched.
    EXPECT_TRUE(Said(L(kLogNotCreated) + log + L("»: "))) << messages_;
}

// With a window, the same failure becomes exactly one warning, and start-up still ends ready.
TEST_F(SilentInstallTest, TheWindowIsToldOfALogThatCannotBeMade) {
    const std::string log = LogFile() + kSep + "setup.log";
    WriteFileBytes(LogFile(), "a file, not a folder");
    system_.commandLine = "Setup.exe /LOG=" + log;
    StartUp(DemoSpec());
    EXPECT_TRUE(installer_.Ready());
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].kind, TMessageKind::kWarning);
    EXPECT_EQ(window_.messages[0].text.rfind(L(kLogNotCreated) + log, 0), 0u);
}

TEST_F(SilentInstallTest, QuestionMarkListsTheSwitchesAndInstallsNothing) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    // /? wins over the /S and /D= around it. The switches' help goes to the error output, nothing
    // is installed, and the exit code is kExitFailed.
    EXPECT_EQ(RunSilent("/S /? /D=" + Folder()), kExitFailed);
    EXPECT_EQ(messages_, SwitchesHelpText() + "\n");
    EXPECT_FALSE(platform::FolderExists(Folder()));
}

// TInstallLog is used directly, without the fixture. Escape, bell, tab and delete each become '?',
// and CR and LF inside a text become blanks, so one entry stays on one line. Every line ends in
// CRLF.
TEST(InstallLogTest, ControlCharactersOfANameDoNotReachTheLogRaw) {
    testing::TTempFolder folder;
    const std::string path = folder / "setup.log";
    {
        TInstallLog log(path);
        log.Write(kLogProgram, "Demo\x1b[2J\x07\tx\x7f");
        log.Write(kLogError, "line one\r\nline two");
        EXPECT_FALSE(log.Failed());
    }
    EXPECT_EQ(ReadFileBytes(path), "Программа: Demo?[2J??x?\r\nОшибка: line one  line two\r\n");
}

TEST_F(SilentInstallTest, WithoutATemporaryFolderTheInstallFails) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    system_.tempRoot.clear();
    EXPECT_EQ(RunSilent("/S"), kExitFailed);
}

// ---- The window's run ----

TEST_F(SilentInstallTest, FolderOfTheCommandLineIsWhatTheWindowProposes) {
    // No /S here, so this is the window's run, taking the same /LOG= and /D= switches.
    system_.commandLine = "Setup.exe /LOG=" + LogFile() + " /D=" + Folder();
    StartUp(DemoSpec());
    EXPECT_EQ(window_.folder, Folder());
    // Before Install runs, the exit code reads as failed, so a window closed at this point reports
    // failure.
    EXPECT_EQ(installer_.ExitCode(), kExitFailed);  // nothing installed yet
    EXPECT_TRUE(installer_.CheckInstall());
    installer_.Install();
    EXPECT_EQ(installer_.ExitCode(), kExitInstalled);
    EXPECT_EQ(Log().back(), "Установка выполнена.");
    EXPECT_TRUE(Logged("Файл: " + Folder() + kSep + "prog.exe"));
}

TEST_F(SilentInstallTest, TheWindowsExitCodeFollowsTheRun) {
    // A failed start-up: no distribution.
    system_.executable = folder_ / "bare.exe";
    WriteFileBytes(system_.executable, "MZ");
    EXPECT_ANY_THROW(installer_.StartUp());
    EXPECT_EQ(installer_.ExitCode(), kExitWrongUse);

    // Files answered Ignore: installed, but not everything.
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    // A folder named tool.exe stands where that file must be written, so writing it fails. The
    // name is appended to InstallFolder() without a separator.
    platform::CreateFolders(InstallFolder() + "tool.exe");
    // The single Ignore answer skips that file. The install finishes but reports kExitFailed.
    window_.answers = {fxaIgnore};
    installer_.Install();
    EXPECT_EQ(installer_.ExitCode(), kExitFailed);

    // Abort.
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    window_.answers = {fxaAbort};
    // Abort leaves Install by throwing EInstallAborted, and the exit code still reads kExitFailed
    // afterwards.
    EXPECT_THROW(installer_.Install(), EInstallAborted);
    EXPECT_EQ(installer_.ExitCode(), kExitFailed);
}

}  // namespace
}  // namespace parcelo::installer
