// Files the install would replace that other programs hold are found before anything is
// written: the user is told which (and by whom) and may retry once they are closed, or cancel;
// an unattended install ends with exit code 1 and the list in its log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/runtime/install_texts.h"
#include "installer/runtime/silent_install.h"
#include "tests/installer/installer_fixture.h"

namespace parcelo::installer {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Each test starts from an installed version 1 and checks what CheckInstall does when files it
// would replace are held, before Install writes anything.
class FilesInUseTest : public InstallerTest {
  protected:
    // Version 1 installed; its prog.exe (and maybe the uninstaller) now held by a program.
    void InstallAndHold(bool uninstallerToo) {
        // Cleared first so the install of version 1 itself meets no held file and asks nothing.
        system_.inUse.clear();
        Install(DemoSpec(), InstallFolder());
        system_.inUse = {InstallFolder() + "prog.exe"};
        if (uninstallerToo) system_.inUse.push_back(windows_ + kSep + "unistallDemo.exe");
        // The list of registry writes is emptied so the check below can prove that nothing was
        // written to the registry while the question was asked.
        system_.registry.clear();
        StartUp(DemoSpec());
        window_.folder = InstallFolder();
    }
};

TEST_F(FilesInUseTest, TheUserIsToldWhichFilesAndByWhomAndMayRetryOrCancel) {
    // One run of the question. `holders` are the program names the fake system reports, and
    // `answers` go to the retry questions in turn. `releaseOnRetry` frees the files when Retry is
    // chosen, and `questions` is how many questions must be asked.
    struct Case {
        const char* what;
        bool uninstallerToo;
        std::vector<std::string> holders;
        std::vector<bool> answers;  // "Повторить" is true
        bool releaseOnRetry;
        bool installs;
        size_t questions;
    };
    // The second case holds the uninstaller too and names no holder, so its text has two paths and
    // no held-by part. Its Retry meets the files still held and asks again, and the Cancel that
    // follows makes the check return false.
    const Case cases[] = {
        {"cancel", false, {"Demo.exe"}, {false}, false, false, 1},
        {"retry while still held, then cancel", true, {}, {true, false}, false, false, 2},
        {"retry after the program closed", false, {"Demo.exe"}, {true}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallAndHold(c.uninstallerToo);
        system_.holders = c.holders;
        window_.retryQuestions.clear();
        window_.retryAnswers.assign(c.answers.begin(), c.answers.end());
        // Runs when Retry is chosen; clearing `inUse` there lets the next look find nothing held,
        // so the check passes after a single question.
        window_.onRetry = [&] {
            if (c.releaseOnRetry) system_.inUse.clear();
        };
        // Marker bytes: the install would write "read me" here, so finding them unchanged after
        // the check proves that asking wrote no file.
        WriteFileBytes(InstallFolder() + "readme.txt", "untouched");
        EXPECT_EQ(installer_.CheckInstall(), c.installs);
        ASSERT_EQ(window_.retryQuestions.size(), c.questions);
        // The question holds the heading and one held path per line. Only when holders are known
        // come a blank line, the held-by heading and the holder names. It ends with a blank line
        // and the close-and-retry request.
        std::string expected = L(kFilesInUse) + "\n" + InstallFolder() + "prog.exe";
        if (c.uninstallerToo) expected += "\n" + windows_ + kSep + "unistallDemo.exe";
        if (!c.holders.empty()) expected += "\n\n" + L(kHeldBy) + "\nDemo.exe";
        expected += "\n\n" + L(kCloseAndRetry);
        EXPECT_EQ(window_.retryQuestions[0], expected);
        // Nothing written while asking.
        EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "untouched");
        EXPECT_TRUE(system_.registry.empty());
        if (c.installs) {
            // Only the case that passed the check installs, and readme.txt then carries its
            // installed bytes again.
            installer_.Install();
            EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "read me");
        }
    }
}

TEST_F(FilesInUseTest, NothingHeldAsksNothing) {
    Install(DemoSpec(), InstallFolder());
    system_.inUse = {InstallFolder() + "other.exe"};  // not one the install replaces
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    // A held file that the install does not replace passes the check with no question asked.
    EXPECT_TRUE(installer_.CheckInstall());
    EXPECT_TRUE(window_.retryQuestions.empty());
}

TEST_F(FilesInUseTest, UnattendedTheListGoesIntoTheLogAndTheExitCodeIsOne) {
    Install(DemoSpec(), InstallFolder());
    system_.inUse = {InstallFolder() + "prog.exe", InstallFolder() + "tool.exe"};
    WriteFileBytes(InstallFolder() + "readme.txt", "untouched");
    const std::string log = folder_ / "setup.log";
    // /S runs without the window, /LOG names the log file and /D the install folder.
    system_.commandLine = "Setup.exe /S /LOG=" + log + " /D=" + InstallFolder();
    // Both held files are reported in one run: the log names each and gives the exit code, and the
    // run stops before readme.txt is written.
    EXPECT_EQ(RunSilentInstall(system_), kExitFailed);
    const std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("Открыт другой программой: " + InstallFolder() + "prog.exe"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Открыт другой программой: " + InstallFolder() + "tool.exe"),
              std::string::npos);
    EXPECT_NE(text.find("Код завершения: 1"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "untouched");
}

}  // namespace
}  // namespace parcelo::installer
