// The folder browser, answered from a second thread as a user would.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, whose types they use
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/shell/shell_services.h"
#include "tests/shell/browser_answer.h"
#include "tests/shell/scratch_folder.h"

namespace parcelo::shell {
namespace {

using testing::ScratchFolder;

using parcelo::testing::BrowserAnswer;

// Whether this process can show windows (Wine needs an X display for that).
bool CanShowWindows() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
    if (probe == nullptr) return false;
    DestroyWindow(probe);
    return true;
}

class FolderBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CanShowWindows()) GTEST_SKIP() << "no display: run under Xvfb to show the browser";
    }

    // Runs the browser with a scripted answer; returns what it reported.
    bool Browse(const std::wstring& select, int button, std::string& folder) {
        bool chosen = false;
        {
            BrowserAnswer answer(GetCurrentThreadId(), select, button);
            chosen = BrowseForFolder(nullptr, folder);
            answered_ = answer.Answered();
            titled_ = answer.Titled();
        }
        return chosen;
    }

    ComApartment com_;
    bool answered_ = false;
    bool titled_ = false;
};

TEST_F(FolderBrowserTest, OkReturnsTheChosenFolderInAnsi) {
    ScratchFolder folder(L"parcelo_browse_Папка");
    std::string chosen = "unchanged";
    ASSERT_TRUE(Browse(folder.Wide(), IDOK, chosen));
    EXPECT_TRUE(answered_);
    EXPECT_TRUE(titled_);
    EXPECT_EQ(chosen, folder.Ansi());  // no final backslash
}

TEST_F(FolderBrowserTest, FolderWithoutAnAnsiNameComesBackAsAUsablePath) {
    ScratchFolder folder(L"parcelo_browse_\u65e5\u672c");  // no code page 1251 form
    std::string chosen;
    ASSERT_TRUE(Browse(folder.Wide(), IDOK, chosen));
    EXPECT_EQ(chosen.find('?'), std::string::npos) << chosen;
    DWORD attributes = GetFileAttributesA(chosen.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << chosen;
}

TEST_F(FolderBrowserTest, CancelLeavesTheFolderAlone) {
    std::string folder = "C:\\Program Files\\Demo";
    EXPECT_FALSE(Browse(L"", IDCANCEL, folder));
    EXPECT_TRUE(answered_);
    EXPECT_EQ(folder, "C:\\Program Files\\Demo");
}

}  // namespace
}  // namespace parcelo::shell
