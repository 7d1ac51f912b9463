// Answers the shell's folder browser from a second thread, as a user would: finds the dialog
// of the UI thread, selects a folder and presses a button.
#pragma once

#include <windows.h>
// after windows.h, whose types they use
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <thread>

namespace parcelo::testing {

struct DialogSearch {
    DWORD thread;
    HWND found = nullptr;
};

// The visible dialog box of `thread`, or nullptr.
inline HWND FindDialogOf(DWORD thread) {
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
inline bool ShowsText(HWND dialog, const std::wstring& text) {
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
inline std::wstring SelectedItem(HWND dialog) {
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
inline void Select(HWND dialog, const std::wstring& path) {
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

}  // namespace parcelo::testing
