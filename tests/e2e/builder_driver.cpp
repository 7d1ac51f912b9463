// Drives the real Parcelo.exe from outside, by window messages only, for the end-to-end test:
// starts it, fills in a distribution, adds files and saves, starts afresh, opens the profile
// and saves it again through the real common dialogs, then exits it.
//
//   builder_driver PARCELO_EXE WORK_FOLDER
//
// WORK_FOLDER (with a final "\") holds files\one.txt and files\two.bin to add and receives
// out\SetupМояпрограмма.pcl and out\again.pcl. Progress goes to WORK_FOLDER\driver.log; for each
// screenshot the driver writes shot-NAME.request and waits for shot-NAME.done. The last log
// line is "DONE" on success, "FAIL: reason" otherwise.
//
//   builder_driver PARCELO_EXE WORK_FOLDER setup
//
// Create Setup instead: opens WORK_FOLDER\demo.pcl, makes out\Setup1.exe (screenshots "running"
// while it works and "done" of the success message) and out\Setup2.exe, then exits.
//
//   builder_driver PARCELO_EXE WORK_FOLDER setup-once
//
// The same with out\Setup1.exe alone and no screenshots.
//
//   builder_driver PARCELO_EXE WORK_FOLDER keys
//
// The keyboard alone, with real key events: for each group of keys the driver writes
// keys-NAME.request (one xdotool command a line), the test script presses them on the Wine
// desktop and answers with keys-NAME.done. Logs where the focus goes and what the keys did
// (screenshots "keys-description" and "keys-warning"), and ends the builder with Esc in the
// description box.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring work;
FILE* logFile = nullptr;
DWORD builderProcess = 0;

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
    return out;
}

void Log(const std::wstring& line) {
    std::fprintf(logFile, "%s\n", Utf8(line).c_str());
    std::fflush(logFile);
}

[[noreturn]] void Fail(const std::wstring& reason) { throw std::runtime_error(Utf8(reason)); }

// Polls `ready` every 100 ms for up to `seconds`.
template <class Ready>
void WaitFor(const std::wstring& what, Ready ready, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ready()) return;
        Sleep(100);
    }
    Fail(L"timed out waiting for " + what);
}

std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[1024] = L"";
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 5000,
                        nullptr);
    return buffer;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The builder's visible top-level window of class `className` titled `title`, or null.
HWND FindTopWindow(const std::wstring& className, const std::wstring& title) {
    struct Search {
        const std::wstring* className;
        const std::wstring* title;
        HWND found;
    } search{&className, &title, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == builderProcess && IsWindowVisible(hwnd) && ClassOf(hwnd) == *s->className &&
                TextOf(hwnd) == *s->title) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitTopWindow(const std::wstring& className, const std::wstring& title) {
    HWND found = nullptr;
    WaitFor(L"window \"" + title + L"\"",
            [&] { return (found = FindTopWindow(className, title)); });
    return found;
}

// The first descendant of `parent` of class `className` that `match` accepts, or null.
template <class Match>
HWND FindDescendant(HWND parent, const std::wstring& className, Match match) {
    std::vector<HWND> all;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    for (HWND hwnd : all)
        if (_wcsicmp(ClassOf(hwnd).c_str(), className.c_str()) == 0 && match(hwnd)) return hwnd;
    return nullptr;
}

// The same, failing the run when there is none.
template <class Match>
HWND FindChild(HWND parent, const std::wstring& className, Match match) {
    if (HWND found = FindDescendant(parent, className, match)) return found;
    Fail(L"no " + className + L" control found");
}

HWND Button(HWND form, const std::wstring& caption) {
    return FindChild(form, L"Button", [&](HWND h) { return TextOf(h) == caption; });
}

void SetText(HWND hwnd, const std::wstring& text) {
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Asks the test script for a screenshot and waits until it is taken.
void Screenshot(const std::wstring& name) {
    Sleep(700);  // let every window finish painting
    const std::wstring request = work + L"shot-" + name + L".request";
    const std::wstring done = work + L"shot-" + name + L".done";
    CloseHandle(CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    WaitFor(
        L"screenshot " + name,
        [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60);
    Log(L"screenshot " + name);
}

// Has the test script press `keys` (xdotool commands, one a line) and waits until it has.
void PressKeys(const std::wstring& name, const std::string& keys) {
    const std::wstring request = work + L"keys-" + name + L".request";
    const std::wstring done = work + L"keys-" + name + L".done";
    const std::wstring draft = request + L".part";  // renamed whole: never read half written
    FILE* file = _wfopen(draft.c_str(), L"wb");
    if (!file) Fail(L"cannot write " + draft);
    std::fputs(keys.c_str(), file);
    std::fclose(file);
    MoveFileW(draft.c_str(), request.c_str());
    WaitFor(
        L"keys " + name,
        [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60);
}

// The file-name box of a common file dialog: the edit box inside control cmb13 (a plain or
// extended combo box), or edt1.
HWND FileNameBox(HWND dialog) {
    HWND found = nullptr;
    WaitFor(
        L"the file name box",
        [&] {
            if (HWND combo = GetDlgItem(dialog, 0x47C))
                found = FindDescendant(combo, L"Edit", [](HWND) { return true; });
            if (!found) found = GetDlgItem(dialog, 0x480);
            return found != nullptr;
        },
        10);
    return found;
}

// Types `text` into the dialog's file-name box and presses its OK button.
void TypeAndConfirm(HWND dialog, const std::wstring& text) {
    SetText(FileNameBox(dialog), text);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    Sleep(500);
}

void WaitGone(HWND dialog, const std::wstring& title) {
    WaitFor(L"\"" + title + L"\" to close", [&] { return !IsWindow(dialog); });
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts the builder from its own folder and waits for its window.
HWND StartBuilder(const std::wstring& builder, PROCESS_INFORMATION& pi) {
    const std::wstring folder = builder.substr(0, builder.find_last_of(L'\\') + 1);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring commandLine = L"\"" + builder + L"\"";
    if (!CreateProcessW(builder.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &pi))
        Fail(L"cannot start " + builder);
    builderProcess = pi.dwProcessId;
    Log(L"started");

    HWND form = WaitTopWindow(L"ParceloForm", L"Parcelo");
    Log(L"window found");
    return form;
}

// Presses "Выход" and waits for the builder to end.
void ExitBuilder(HWND form, PROCESS_INFORMATION& pi) {
    PostMessageW(Button(form, L"Выход"), BM_CLICK, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) Fail(L"the builder did not exit");
    Log(L"exited");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

void Run(const std::wstring& builder) {
    PROCESS_INFORMATION pi{};
    HWND form = StartBuilder(builder, pi);
    HWND name = FindChild(form, L"Edit",
                          [](HWND h) { return !(GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE); });
    HWND description = FindChild(
        form, L"Edit", [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) != 0; });
    HWND tabs = FindChild(form, WC_TABCONTROLW, [](HWND) { return true; });
    HWND list = FindChild(form, WC_LISTVIEWW, [](HWND) { return true; });

    SetText(name, L"Моя программа");
    SetText(description, L"Первая строка\r\nВторая");
    SendMessageW(Button(form, L"Добавить в дистрибутив Unistall (154 Кб.)"), BM_CLICK, 0, 0);
    Screenshot(L"tab1");

    PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    WaitFor(L"the second tab", [&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1; });
    PostMessageW(Button(form, L"Добавить файлы в дистрибутив"), BM_CLICK, 0, 0);
    const std::wstring addTitle = L"Выбор файлов для добавления в дистрибутив";
    HWND add = WaitTopWindow(L"#32770", addTitle);
    TypeAndConfirm(add, work + L"files\\");  // a folder: the dialog goes into it
    Screenshot(L"add-dialog");
    TypeAndConfirm(add, L"\"one.txt\" \"two.bin\"");
    WaitGone(add, addTitle);
    WaitFor(L"two rows", [&] { return Rows(list) == 2; });
    Log(L"files added");
    Screenshot(L"tab2");

    const std::wstring saveTitle = L"Сохранение профиля дистрибутива";
    PostMessageW(Button(form, L"Сохранить"), BM_CLICK, 0, 0);
    HWND save = WaitTopWindow(L"#32770", saveTitle);
    Log(L"proposed: " + TextOf(FileNameBox(save)));
    TypeAndConfirm(save, work + L"out\\SetupМояпрограмма");  // the default extension follows
    WaitGone(save, saveTitle);
    WaitFor(L"the saved profile", [&] { return Exists(work + L"out\\SetupМояпрограмма.pcl"); });
    Log(L"saved");

    SendMessageW(Button(form, L"Новый"), BM_CLICK, 0, 0);
    Log(L"after new: rows " + std::to_wstring(Rows(list)) + L", name \"" + TextOf(name) + L"\"");

    const std::wstring openTitle = L"Открытие профиля дистрибутива";
    PostMessageW(Button(form, L"Открыть"), BM_CLICK, 0, 0);
    HWND open = WaitTopWindow(L"#32770", openTitle);
    TypeAndConfirm(open, work + L"out\\SetupМояпрограмма.pcl");
    WaitGone(open, openTitle);
    WaitFor(L"the opened rows", [&] { return Rows(list) == 2; });
    Log(L"opened: rows " + std::to_wstring(Rows(list)) + L", name \"" + TextOf(name) + L"\"");

    PostMessageW(Button(form, L"Сохранить"), BM_CLICK, 0, 0);
    save = WaitTopWindow(L"#32770", saveTitle);
    TypeAndConfirm(save, work + L"out\\again.pcl");
    WaitGone(save, saveTitle);
    WaitFor(L"the second profile", [&] { return Exists(work + L"out\\again.pcl"); });
    Log(L"saved again");
    ExitBuilder(form, pi);
}

// One Create Setup writing out\SETUP.exe: logs the look while it runs (caption, progress bar)
// and the message that ends it, answers that message, and logs the look afterwards.
void CreateSetup(HWND form, const std::wstring& setup, bool screenshots) {
    PostMessageW(Button(form, L"Создать Setup"), BM_CLICK, 0, 0);
    const std::wstring saveTitle =
        L"Cоздание файла инсталлятора";  // the first letter is the Latin C
    HWND save = WaitTopWindow(L"#32770", saveTitle);
    Log(L"proposed setup: " + TextOf(FileNameBox(save)));
    TypeAndConfirm(save, work + L"out\\" + setup);  // the default extension follows

    const std::wstring running = L"Создание дистрибутива: ";
    WaitFor(
        L"the running caption", [&] { return TextOf(form).rfind(running, 0) == 0; }, 60);
    HWND bar = FindChild(form, PROGRESS_CLASSW, [](HWND) { return true; });
    const auto maximum = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
    Log(L"running: caption " + TextOf(form) + L", progress " +
        (IsWindowVisible(bar) ? L"visible" : L"hidden") + L", max " + std::to_wstring(maximum) +
        L", button " +
        (IsWindowEnabled(Button(form, L"Создать Setup")) ? L"enabled" : L"disabled"));
    if (screenshots) Screenshot(L"running");

    HWND box = nullptr;
    WaitFor(
        L"the closing message", [&] { return (box = FindTopWindow(L"#32770", L"Parcelo")); }, 300);
    HWND text = FindChild(box, L"Static", [](HWND h) { return !TextOf(h).empty(); });
    Log(L"message: " + TextOf(text));
    if (screenshots) Screenshot(L"done");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitGone(box, L"the message");
    Log(L"after: caption " + TextOf(form) + L", progress " +
        (IsWindowVisible(bar) ? L"visible" : L"hidden"));
}

void RunCreateSetup(const std::wstring& builder, bool twice) {
    PROCESS_INFORMATION pi{};
    HWND form = StartBuilder(builder, pi);
    HWND list = FindChild(form, WC_LISTVIEWW, [](HWND) { return true; });
    const std::wstring openTitle = L"Открытие профиля дистрибутива";
    PostMessageW(Button(form, L"Открыть"), BM_CLICK, 0, 0);
    HWND open = WaitTopWindow(L"#32770", openTitle);
    TypeAndConfirm(open, work + L"demo.pcl");
    WaitGone(open, openTitle);
    WaitFor(L"the opened rows", [&] { return Rows(list) > 0; });
    Log(L"opened: rows " + std::to_wstring(Rows(list)));

    CreateSetup(form, L"Setup1", twice);
    if (twice) CreateSetup(form, L"Setup2", false);  // a second run in the same builder
    ExitBuilder(form, pi);
}

// The control of the builder that has the keyboard focus, in words.
std::wstring FocusName(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return L"nothing";
    HWND focus = info.hwndFocus;
    const std::wstring kind = ClassOf(focus);
    if (_wcsicmp(kind.c_str(), L"Edit") == 0)
        return GetWindowLongW(focus, GWL_STYLE) & ES_MULTILINE ? L"description box" : L"name box";
    if (kind == WC_TABCONTROLW) return L"tabs";
    if (kind == WC_LISTVIEWW) return L"file list";
    if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) return L"interface list";
    return TextOf(focus);
}

// The builder under the keyboard alone.
void RunKeys(const std::wstring& builder) {
    PROCESS_INFORMATION pi{};
    HWND form = StartBuilder(builder, pi);
    HWND description = FindChild(
        form, L"Edit", [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) != 0; });
    HWND name = FindChild(form, L"Edit", [&](HWND h) { return h != description; });
    const auto focus = [&] { return FocusName(pi.dwThreadId); };
    // Key events reach the builder through the X server a little later: wait for what they
    // must change, and log what there is after at most five seconds.
    const auto settle = [](auto done) {
        for (int i = 0; i < 50 && !done(); ++i) Sleep(100);
    };
    const auto move = [&](const std::wstring& group, const char* key) {
        const std::wstring before = focus();
        PressKeys(group, std::string("key ") + key + "\n");
        settle([&] { return focus() != before; });
        return focus();
    };
    settle([&] { return focus() != L"nothing"; });
    Log(L"focus at start: " + focus());

    PressKeys(L"name", "type Demo\n");
    settle([&] { return TextOf(name) == L"Demo"; });
    Log(L"name typed: " + TextOf(name));
    move(L"to-description", "Tab");
    PressKeys(L"description", "type Line one\nkey Return\ntype Line two\n");
    settle([&] { return TextOf(description) == L"Line one\r\nLine two"; });
    std::wstring text = TextOf(description);
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.replace(at, 2, L"|");
    Log(L"description typed: " + text + L", focus " + focus());
    Screenshot(L"keys-description");
    Log(L"Tab out of the description box: " + move(L"out", "Tab"));
    move(L"back1", "shift+Tab");
    Log(L"Shift+Tab twice: " + move(L"back2", "shift+Tab"));

    // Once round the first tab's controls and the buttons with Tab, and back with Shift+Tab.
    for (const char* key : {"Tab", "shift+Tab"}) {
        std::wstring order;
        for (int i = 0; i < 12; ++i) {
            const std::wstring now = move(L"round" + std::to_wstring(i), key);
            order += (order.empty() ? L"" : L", ") + now;
            if (now == L"name box") break;
        }
        Log(std::wstring(key[0] == 'T' ? L"Tab" : L"Shift+Tab") + L" round: " + order);
    }

    // Enter in the name box presses "Создать Setup": without files it warns.
    PressKeys(L"enter", "key Return\n");
    HWND box = nullptr;
    WaitFor(L"the warning", [&] { return (box = FindTopWindow(L"#32770", L"Parcelo")); });
    HWND warning = FindChild(box, L"Static", [](HWND h) { return !TextOf(h).empty(); });
    Log(L"Enter in the name box: " + TextOf(warning));
    Screenshot(L"keys-warning");
    PressKeys(L"ok", "key Return\n");
    WaitGone(box, L"the warning");
    settle([&] { return focus() == L"name box"; });
    Log(L"warning answered, focus " + focus());

    // Esc in the description box closes the builder (and no longer only its first tab).
    Log(L"before Esc: " + move(L"to-description-again", "Tab"));
    PressKeys(L"escape", "key Escape\n");
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0)
        Fail(L"Esc did not close the builder; the focus is on " + focus());
    Log(L"Esc in the description box: exited");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc == 4 ? argv[3] : L"";
    const bool setup = mode == L"setup" || mode == L"setup-once";
    if (argc != 3 && !setup && mode != L"keys") return 2;
    work = argv[2];
    logFile = _wfopen((work + L"driver.log").c_str(), L"wb");  // plain LF line ends
    if (!logFile) return 2;
    try {
        if (setup) {
            RunCreateSetup(argv[1], mode == L"setup");
        } else if (mode == L"keys") {
            RunKeys(argv[1]);
        } else {
            Run(argv[1]);
        }
        Log(L"DONE");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(logFile, "FAIL: %s\n", error.what());
        return 1;
    }
}
