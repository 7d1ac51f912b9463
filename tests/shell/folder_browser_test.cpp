// The folder browser, answered from a second thread as a user would.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, whose types they use
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <thread>

#include "installer/shell/shell_services.h"
#include "tests/shell/scratch_folder.h"

namespace parcelo::shell {
namespace {

using testing::ScratchFolder;

struct DialogSearch {
    DWORD thread;
    HWND found = nullptr;
};

// The visible dialog box of `thread`, or nullptr.
HWND FindDialogOf(DWORD thread) {
    DialogSearch search{thread};
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
            reinterpret_cast<DialogSearch*>(data)->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether some control of `dialog` shows `text`.
bool ShowsText(HWND dialog, const std::wstring& text) {
    struct Search {
        const std::wstring* text;
        bool found = false;
    } search{&text};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t shown[128] = {};
            GetWindowTextW(child, shown, 128);
            s->found = s->found || *s->text == shown;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of the tree item selected in the browser `dialog`, or "".
std::wstring SelectedItem(HWND dialog) {
    HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
    if (tree == nullptr) return L"";
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return L"";
    wchar_t text[MAX_PATH] = {};
    TVITEMW query = {};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    return text;
}

// Selects the folder `path` in the browser `dialog`. The browser fills its tree
// after it shows, and a selection made before that is lost: repeat until the
// folder's item is the selected one.
void Select(HWND dialog, const std::wstring& path) {
    const std::wstring leaf = path.substr(path.find_last_of(L'\\') + 1);
    for (int i = 0; i < 200 && SelectedItem(dialog) != leaf; ++i) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
        Sleep(25);
    }
}

// Answers the browser opened by `uiThread`: selects `select` (when not empty)
// and presses `button`. Records whether the dialog showed the expected title.
class BrowserAnswer {
  public:
    BrowserAnswer(DWORD uiThread, std::wstring select, int button)
        : worker_([this, uiThread, select = std::move(select), button] {
              HWND dialog = nullptr;
              for (int i = 0; i < 500 && dialog == nullptr; ++i) {
                  Sleep(20);
                  dialog = FindDialogOf(uiThread);
              }
              if (dialog == nullptr) return;
              titled_ = ShowsText(dialog, L"Выберите путь установки");
              if (!select.empty()) Select(dialog, select);
              PostMessageW(dialog, WM_COMMAND, button, 0);
              answered_ = true;
          }) {}
    ~BrowserAnswer() { worker_.join(); }
    bool Answered() const { return answered_; }
    bool Titled() const { return titled_; }

  private:
    std::atomic<bool> answered_{false};
    std::atomic<bool> titled_{false};
    std::thread worker_;
};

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
