// The real open and save dialogs under Wine, answered from a helper thread as a user would: any
// choice an open dialog allows comes back whole, however long, and a result that did not fit
// brings the dialog back with room for it; a save dialog replaces an existing file only when
// the user agrees.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/dialog_driver.h"
#include "support/temp_folder.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

// The file-name box of an open dialog.
HWND FileNameBox(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, cmb13)) {
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, edt1);
}

// Types `names` (each in quotes when there are several) and presses Open.
void Choose(HWND dialog, const std::vector<std::wstring>& names) {
    std::wstring text;
    for (const std::wstring& name : names) {
        if (!text.empty()) text += L' ';
        text += names.size() > 1 ? L"\"" + name + L"\"" : name;
    }
    SendMessageW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

class OpenDialogTest : public ::testing::Test {
  protected:
    // `count` empty files with names `length` characters long (Cyrillic and Latin), in order.
    std::vector<std::wstring> MakeFiles(int count, size_t length) {
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            std::wstring name = L"Файл " + std::to_wstring(100000 + i) + L" ";
            name.resize(length - 4, L'я');
            name += L".txt";
            const std::wstring path = Utf8ToWide(FromAnsi(folder_.Path())) + name;
            CloseHandle(
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            names.push_back(name);
        }
        return names;
    }
    FileDialog Dialog(bool multiSelect) {
        FileDialog dialog;
        dialog.title = "Выбор файлов";
        dialog.filter = "Все файлы (*.*)|*.*";
        dialog.initialFolder = FromAnsi(folder_.Path());
        dialog.multiSelect = multiSelect;
        return dialog;
    }
    // Shows the dialog through `dialogs`; each time it appears the user chooses `names`.
    // Returns how often it appeared (it must end confirmed); the result is in dialog_.
    int ChooseThrough(SystemDialogs dialogs, bool multiSelect,
                      const std::vector<std::wstring>& names) {
        dialog_ = Dialog(multiSelect);
        testing::DialogDriver driver(
            L"Выбор файлов", [&](HWND box) { Choose(box, names); }, 3);
        EXPECT_TRUE(dialogs.RunFileDialog(nullptr, dialog_));
        return driver.Answered();
    }
    std::vector<std::string> Paths(const std::vector<std::wstring>& names) {
        std::vector<std::string> paths;
        for (const std::wstring& name : names)
            paths.push_back(FromAnsi(folder_.Path()) + WideToUtf8(name));
        return paths;
    }

    testing::TTempFolder folder_;
    FileDialog dialog_;
};

TEST_F(OpenDialogTest, ThreeThousandLongNamesComeBackWhole) {
    // About 390,000 characters: six times the buffer the dialog starts with.
    const std::vector<std::wstring> names = MakeFiles(3000, 120);
    EXPECT_EQ(ChooseThrough(SystemDialogs(), true, names), 1);
    EXPECT_EQ(dialog_.files, Paths(names));
}

TEST_F(OpenDialogTest, AResultLongerThanTheBufferComesBackWhole) {
    struct Case {
        const char* what;
        bool multiSelect;
        int files;
        size_t length;
        int shown;  // how often the dialog appears
    };
    const Case cases[] = {
        {"a multi-selection grows the buffer while the dialog is open", true, 5, 40, 1},
        // A one-file dialog has no growing hook: it reports its buffer too small.
        {"a one-file dialog comes back with room", false, 1, 60, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> names = MakeFiles(c.files, c.length);
        EXPECT_EQ(ChooseThrough(SystemDialogs(16), c.multiSelect, names), c.shown);
        EXPECT_EQ(dialog_.files, Paths(names));
        EXPECT_EQ(dialog_.fileName, Paths(names)[0]);
    }
}

TEST_F(OpenDialogTest, CancelLeavesTheResultAsItWas) {
    FileDialog dialog = Dialog(true);
    dialog.fileName = "старое";
    testing::DialogDriver driver(L"Выбор файлов", [](HWND box) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_FALSE(SystemDialogs().RunFileDialog(nullptr, dialog));
    EXPECT_EQ(dialog.fileName, "старое");
    EXPECT_TRUE(dialog.files.empty());
}

// The box a dialog shows over itself (its question), or null.
HWND BoxOver(HWND dialog) {
    struct Search {
        HWND owner;
        HWND found;
    } search{dialog, nullptr};
    EnumThreadWindows(
        GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(SaveDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    struct Case {
        const char* what;
        int answer;  // to the question whether to replace the file
        bool chosen;
    };
    const Case cases[] = {
        {"yes: the file is chosen", IDYES, true},
        {"no: back in the dialog, then Cancel", IDNO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TTempFolder folder;
        const std::wstring name = L"Setupдемо.exe";
        const std::string path = FromAnsi(folder.Path()) + WideToUtf8(name);
        CloseHandle(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                nullptr));
        FileDialog dialog;
        dialog.kind = FileDialogKind::kSave;
        dialog.title = "Сохранение";
        dialog.filter = "Файл инсталлятора (*.exe)|*.exe";
        dialog.defaultExtension = "exe";
        dialog.initialFolder = FromAnsi(folder.Path());
        std::atomic<bool> asked{false};
        testing::DialogDriver driver(L"Сохранение", [&](HWND box) {
            Choose(box, {name});
            for (int i = 0; i < 500; ++i, Sleep(10)) {
                if (HWND question = BoxOver(box)) {
                    asked = true;
                    PostMessageW(question, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0);
                    break;
                }
            }
            if (c.answer == IDNO) {
                for (int i = 0; i < 500 && BoxOver(box); ++i) Sleep(10);
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        EXPECT_EQ(SystemDialogs().RunFileDialog(nullptr, dialog), c.chosen);
        EXPECT_TRUE(asked);
        EXPECT_EQ(dialog.fileName, c.chosen ? path : std::string());
    }
}

}  // namespace
}  // namespace parcelo::ui
