// plainstub's window in-process under Wine: its controls against the layout table, the hover
// style of the link, the folder browser answered as a user would, a failed start-up, and the
// install through "Установить" with the real system (shell folders redirected into a temporary
// folder) and scripted message boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "installer/plain/unit1.h"
#include "common/shell/shell_services.h"
#include "platform/files.h"
#include "tests/installer/stub_window_fixture.h"
#include "tests/shell/browser_answer.h"
#include "tests/ui/keys.h"
#include "ui/text.h"

namespace parcelo::plain {
namespace {

using testing::ReadFileBytes;

using PlainWindowTest = testing::TStubWindowTest<TForm1>;

TEST_F(PlainWindowTest, ControlsFollowTheLayoutTable) {
    auto form = MakeForm();
    // The width 438 is the frame that Shape1 below spans from edge to edge ("0,0 438x75"), so a
    // change to the frame size usually means changing the header strip too.
    ExpectDialogFrame(*form, 438, 362);

    // Each rectangle is compared as "left,top widthxheight" text, so a failed check prints all
    // four numbers at once instead of one field at a time.
    auto bounds = [](const ui::Rect& r) { return testing::BoundsText(r); };
    EXPECT_EQ(bounds(form->Shape1.Bounds()), "0,0 438x75");
    EXPECT_EQ(bounds(form->Image1.Bounds()), "9,10 90x57");
    EXPECT_NE(form->Image1.Bitmap(), nullptr);
    EXPECT_EQ(form->Image1.Cursor(), ui::CursorShape::kHand);
    EXPECT_EQ(form->Label1.Bounds().left, 110);
    EXPECT_EQ(form->Label1.Bounds().top, 12);
    EXPECT_EQ(form->Label1.Caption(), spec_.name);
    EXPECT_EQ(bounds(form->Label2.Bounds()), "111,35 284x31");
    EXPECT_EQ(form->Label2.Caption(),
              "мастер установки программ, выберите место размещения и нажмите кнопку установить");
    EXPECT_EQ(bounds(form->GroupBox3.Bounds()), "15,88 409x166");
    EXPECT_EQ(form->GroupBox3.Caption(), "Информация о программе");
    EXPECT_EQ(bounds(form->Memo1.Bounds()), "29,110 381x130");
    EXPECT_EQ(form->Memo1.Text(), "Описание программы");
    // The style bits are read from the live window handle, so the check covers the edit control
    // Windows actually created, not just the control object's settings.
    const LONG memoStyle = GetWindowLongW(form->Memo1.Handle(), GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_TRUE(memoStyle & WS_VSCROLL);
    // The notebook starts on page 0; the abort test below expects page 1 once an install has run.
    EXPECT_EQ(form->Notebook1.PageIndex(), 0);
    EXPECT_EQ(bounds(form->Notebook1.Page(0).Bounds()), "14,261 413x58");
    EXPECT_EQ(form->GroupBox1.Caption(), "Место размещения");
    EXPECT_EQ(form->Edit1.Bounds().width, 307);
    EXPECT_EQ(form->Button3.Text(), "Обзор...");
    EXPECT_EQ(form->GroupBox2.Caption(), "Распаковка файлов...");
    EXPECT_EQ(form->ProgressBar1.Bounds().width, 388);
    EXPECT_EQ(form->ProgressBar1.Bounds().height, 17);
    EXPECT_EQ(form->ProgressBar1.Position(), 0);
    EXPECT_EQ(form->Label3.Bounds().left, 16);
    EXPECT_EQ(form->Label3.Bounds().top, 331);
    EXPECT_EQ(form->Label3.Caption(), "parcelo.example");
    EXPECT_EQ(form->Label3.TextColor(), RGB(0, 0, 255));
    EXPECT_EQ(form->Label3.Cursor(), ui::CursorShape::kHand);
    EXPECT_EQ(bounds(form->Button2.Bounds()), "266,326 75x25");
    EXPECT_EQ(form->Button2.Text(), "Установить");
    EXPECT_TRUE(form->Button2.Enabled());
    EXPECT_EQ(bounds(form->Button1.Bounds()), "349,326 75x25");
    EXPECT_EQ(form->Button1.Text(), "Отмена");
    // The proposed folder: the Start menu's drive, "Program Files" and the name.
    EXPECT_EQ(form->Edit1.Text(), system_.programs.substr(0, 3) + "Program Files\\" + spec_.name);
    // A normal start-up records no message box; the failed start-up test below expects exactly
    // one.
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PlainWindowTest, LinkLosesItsUnderlineUnderTheMouse) {
    auto form = MakeForm();
    EXPECT_EQ(form->Label3.FontStyle(), ui::kFontUnderline);
    const ui::Rect link = form->Label3.Bounds();
    // MAKELPARAM packs x into the low word and y into the high word: with Label3 at 16,331 the
    // point is 18,333. The move goes to the form's window rather than to the label, so the form
    // itself must map the point onto the link.
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(link.left + 2, link.top + 2));
    EXPECT_EQ(form->Label3.FontStyle(), ui::kFontRegular);
    // WM_MOUSELEAVE carries no coordinates; the form must restore the underline on the leave
    // message alone.
    SendMessageW(form->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(form->Label3.FontStyle(), ui::kFontUnderline);
}

TEST_F(PlainWindowTest, FolderBrowserPutsTheChosenFolderIntoTheBox) {
    auto form = MakeForm();
    form->Show();
    const std::string chosen = folder_ / "programs";
    {
        // The answer object lives only for this block: it answers the folder dialog opened on this
        // thread with the chosen path and OK, and it is gone before the second click.
        testing::BrowserAnswer answer(GetCurrentThreadId(), ui::AnsiToWide(chosen), IDOK);
        form->Button3.Click();
    }
    EXPECT_EQ(ui::ToAnsi(form->Edit1.Text()), chosen);
    {
        // A cancelled dialog with an empty path must leave the box holding the folder chosen
        // before.
        testing::BrowserAnswer answer(GetCurrentThreadId(), L"", IDCANCEL);
        form->Button3.Click();
        // Answered() proves the dialog really opened, so the unchanged text below is not merely
        // the result of no dialog appearing.
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(ui::ToAnsi(form->Edit1.Text()), chosen);
}

TEST_F(PlainWindowTest, FailedStartUpShowsTheErrorAndDisablesTheInstall) {
    // The setup is broken before the form is made, so the failure and its message box happen while
    // MakeForm runs.
    BreakSetup();
    auto form = MakeForm();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Setup Parcelo");
    // The icon bits are masked out because the box type also carries button and modality flags.
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(form->Caption(), "Setup Parcelo");
    EXPECT_EQ(form->Label1.Caption(), "Установка");
    // After the failure the name is unknown, so the box holds only the drive and "Program Files"
    // with a trailing backslash.
    EXPECT_EQ(form->Edit1.Text(), "C:\\Program Files\\");
    EXPECT_FALSE(form->Button2.Enabled());
}

TEST_F(PlainWindowTest, InstallButtonInstallsAndEndsWithTheSuccessBox) {
    auto form = MakeForm();
    form->Show();
    const std::string target = folder_ / "app";
    form->Edit1.SetText(ui::FromAnsi(target));
    const HWND window = form->Handle();
    form->Button2.Click();
    EXPECT_EQ(ReadFileBytes(target + "\\prog.exe"), "program");
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), "read me");
    EXPECT_FALSE(platform::FileExists(target + "\\parcelo.ini"));
    const std::string uninstaller = MovedUninstaller();
    EXPECT_EQ(ReadFileBytes(uninstaller), "uninstaller bytes");
    const std::string group = Group();
    EXPECT_TRUE(platform::FileExists(group + "prog.exe.lnk"));
    EXPECT_TRUE(platform::FileExists(group + ui::ToAnsi("Удаление ") + spec_.name + ".lnk"));

    char value[MAX_PATH] = {};
    // The size is given in bytes; for the ANSI call, sizeof value is MAX_PATH bytes, and
    // RegGetValueA overwrites it with the length it read.
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, testing::UninstallKeyOf(spec_.name).c_str(),
                           "UninstallString", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    // The uninstaller path is stored in quotes so that blanks in the folder keep it a single
    // command-line argument.
    EXPECT_EQ(std::string(value), "\"" + uninstaller + "\"");

    ExpectSuccessBox(window);
    EXPECT_EQ(form->GroupBox2.Caption(), "Установка выполнена");
    EXPECT_FALSE(app_.BusyCursor());
    EXPECT_FALSE(IsWindow(window));  // the window closed after the box
}

// A drive root would put the program's files among the drive's own and register a folder the
// uninstaller refuses: told, nothing written, and the window still installs elsewhere.
TEST_F(PlainWindowTest, DriveRootIsRefusedAndTheWindowStaysUsable) {
    auto form = MakeForm();
    form->Show();
    const HWND window = form->Handle();
    // "C:\\Apps\\.." resolves to the drive root, and that resolved form is what the warning and
    // the box show afterwards.
    form->Edit1.SetText("C:\\Apps\\..");
    SetFocus(form->Edit1.Handle());
    // Enter in the folder box starts the install just as "Установить" does.
    testing::PressKey(app_, form->Edit1.Handle(), VK_RETURN);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(dialogs_.messages[0].text,
              "Программу нельзя установить в корень диска: «C:\\». Укажите отдельную папку для "
              "программы, например C:\\Program Files\\Программа.");
    EXPECT_EQ(form->Edit1.Text(), "C:\\");
    EXPECT_FALSE(platform::FileExists("C:\\prog.exe"));
    EXPECT_FALSE(platform::FolderExists(Group()));
    EXPECT_TRUE(form->Edit1.Enabled());
    EXPECT_TRUE(form->Button2.Enabled());
    EXPECT_EQ(form->Notebook1.PageIndex(), 0);

    // The earlier warning is cleared so that the success box check sees only the second attempt.
    dialogs_.messages.clear();
    const std::string target = folder_ / "app";
    form->Edit1.SetText(ui::FromAnsi(target));
    testing::PressKey(app_, form->Edit1.Handle(), VK_RETURN);
    EXPECT_EQ(ReadFileBytes(target + "\\prog.exe"), "program");
    ExpectSuccessBox(window);
}

TEST_F(PlainWindowTest, AbortAnswerEndsInTheErrorBoxWithTheNormalCursor) {
    auto form = MakeForm();
    const std::string target = folder_ / "app";
    // A folder named prog.exe blocks the file, so the install fails at that point and raises the
    // "Confirm" question.
    platform::CreateFolders(target + "\\prog.exe");  // in the way of the file
    form->Edit1.SetText(ui::FromAnsi(target));
    // There is one scripted answer: Abort for the question; the error box that follows needs none.
    dialogs_.messageAnswers = {IDABORT};
    form->Button2.Click();
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Confirm");
    // The low four bits of the type hold the button set, which is where MB_ABORTRETRYIGNORE lives.
    EXPECT_EQ(dialogs_.messages[0].type & 0xF, static_cast<UINT>(MB_ABORTRETRYIGNORE));
    EXPECT_EQ(dialogs_.messages[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_NE(dialogs_.messages[1].text.find("Установка прервана"), std::string::npos);
    EXPECT_FALSE(app_.BusyCursor());
    // Unlike the success path, an aborted install leaves the window open and disables the install
    // button.
    EXPECT_TRUE(IsWindow(form->Handle()));
    EXPECT_EQ(form->Notebook1.PageIndex(), 1);
    EXPECT_EQ(form->GroupBox2.Caption(), "Установка не выполнена");
    EXPECT_FALSE(form->Button2.Enabled());
}

// Esc, the close box and "Отмена" while the files are unpacked ask whether to stop; "Да"
// stops the install and undoes it, "Нет" lets it finish. Each comes as the user's input does,
// through the message queue the install pumps.
TEST_F(PlainWindowTest, CancelDuringTheInstallAsksAndUndoesEverything) {
    struct Case {
        const char* what;
        int answer;
        // A plain function pointer is enough, since lambdas without captures convert to it.
        void (*post)(const TForm1&);
    };
    const Case cases[] = {
        {"Esc", IDYES, [](const TForm1& f) { PostMessageW(f.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"close box", IDYES, [](const TForm1& f) { PostMessageW(f.Handle(), WM_CLOSE, 0, 0); }},
        {"Отмена", IDYES,
         [](const TForm1& f) { PostMessageW(f.Button1.Handle(), BM_CLICK, 0, 0); }},
        {"Esc, then no", IDNO,
         [](const TForm1& f) { PostMessageW(f.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }},
    };
    // Each case gets a fresh form, with the message record cleared and the answer scripted before
    // the form exists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.messages.clear();
        dialogs_.messageAnswers = {c.answer};
        auto form = MakeForm();
        form->Show();
        const std::string target = folder_ / "app";
        form->Edit1.SetText(ui::FromAnsi(target));
        const HWND window = form->Handle();
        // The message is posted, not sent, so it waits in the queue until the install pumps
        // messages; a sent message would be handled at once, before the install begins.
        c.post(*form);
        form->Button2.Click();
        if (c.answer == IDYES) {
            ExpectCancelled(window, target);
        } else {
            // With "Нет" the record holds two boxes: the stop question, then the success box.
            ASSERT_EQ(dialogs_.messages.size(), 2u);
            EXPECT_EQ(dialogs_.messages[1].text, spec_.name + " успешно установлена!");
            EXPECT_EQ(ReadFileBytes(target + "\\prog.exe"), "program");
        }
    }
}

// Started by Enter, the install disables the focused button: the window keeps the keys, so
// that Esc still reaches it.
TEST_F(PlainWindowTest, TheWindowKeepsTheKeysDuringAnInstallStartedByEnter) {
    auto form = MakeForm();
    form->Show();
    // The window is brought to the foreground so that the keys and the focus belong to this
    // thread's window.
    SetForegroundWindow(form->Handle());
    form->Edit1.SetText(ui::FromAnsi(folder_ / "app"));
    form->Button2.Focus();
    HWND focus = nullptr;
    // The hook runs while the install pauses and records the focus at that moment; if disabling
    // the focused button left no window with the focus, GetFocus would return null.
    system_.onPause = [&] { focus = GetFocus(); };
    testing::PressKey(app_, form->Button2.Handle(), VK_RETURN);
    EXPECT_NE(focus, nullptr);
}

}  // namespace
}  // namespace parcelo::plain
