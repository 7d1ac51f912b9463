// The form layer under Wine: deferred close, the error box, Enter and Esc, memo lines, mouse
// events of graphic controls, dialog results and text conversions.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/text.h"
#include "ui/scripted_dialogs.h"

namespace parcelo::ui {
namespace {

class TestForm : public Form {
  public:
    explicit TestForm(Application& app) : Form(app) {
        CreateForm("Форма", BorderStyle::kSingle, 300, 200);
        ok.Create(*this, Rect{10, 150, 80, 25}, "OK");
        cancel.Create(*this, Rect{100, 150, 80, 25}, "Отмена");
        edit.Create(*this, Rect{10, 10, 200, 21});
        memo.Create(*this, Rect{10, 40, 120, 60});
        label.Create(*this, 220, 10, "Ссылка");
        SetDefaultButton(ok);
        SetCancelButton(cancel);
    }
    Button ok, cancel;
    Edit edit;
    Memo memo;
    Label label;
};

class FormTest : public ::testing::Test {
  protected:
    FormTest() : app_(GetModuleHandleW(nullptr)) {
        app_.SetTitle("Программа");
        app_.SetDialogs(&dialogs_);
    }
    test::ScriptedDialogs dialogs_;
    Application app_;
    TestForm form_{app_};
};

TEST_F(FormTest, CloseRequestedWhileAHandlerPumpsWaitsUntilItReturns) {
    bool aliveAfterPump = false;
    form_.ok.onClick = [&] {
        PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);  // the system menu's close
        form_.Close();
        app_.ProcessMessages();
        aliveAfterPump = IsWindow(form_.Handle()) != FALSE;
    };
    HWND hwnd = form_.Handle();
    form_.ok.Click();
    EXPECT_TRUE(aliveAfterPump);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(form_.Handle(), nullptr);
}

TEST_F(FormTest, ExceptionLeavingAHandlerGoesToTheErrorBox) {
    form_.ok.onClick = [] { throw std::runtime_error(ToAnsi("Файл не найден")); };
    form_.ok.Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Файл не найден");
    EXPECT_EQ(dialogs_.messages[0].caption, "Программа");
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(form_.HandlerRunning());
    EXPECT_TRUE(IsWindow(form_.Handle()));
}

TEST_F(FormTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    int oks = 0, cancels = 0;
    form_.ok.onClick = [&] { ++oks; };
    form_.cancel.onClick = [&] { ++cancels; };
    form_.Show();
    SetForegroundWindow(form_.Handle());
    form_.edit.Focus();
    const auto press = [&](WPARAM key) {
        PostMessageW(form_.edit.Handle(), WM_KEYDOWN, key, 0);
        PostMessageW(form_.edit.Handle(), WM_KEYUP, key, 0);
        app_.ProcessMessages();
    };
    press(VK_RETURN);
    EXPECT_EQ(oks, 1);
    press(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    form_.ok.SetEnabled(false);
    press(VK_RETURN);
    EXPECT_EQ(oks, 1);
}

TEST_F(FormTest, MemoLinesAreTheLinesOfTheBoxWithoutAFinalEmptyOne) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"один", {"один"}},
        {"один\r\n", {"один"}},
        {"один\r\n\r\nтри", {"один", "", "три"}},
    };
    for (const Case& c : cases) {
        form_.memo.SetText(c.text);
        EXPECT_EQ(form_.memo.Lines(), c.lines) << c.text;
    }
    // A paragraph wider than the box wraps into screen lines that join back into it.
    const std::string paragraph = "слово слово слово слово слово слово слово слово";
    form_.memo.SetText(paragraph);
    const std::vector<std::string> lines = form_.memo.Lines();
    EXPECT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, paragraph);
}

TEST_F(FormTest, GraphicControlsGetMouseEventsFromTheirContainer) {
    std::vector<std::string> events;
    form_.label.onMouseMove = [&](int x, int y) {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    form_.label.onMouseLeave = [&] { events.push_back("leave"); };
    form_.label.onClick = [&] { events.push_back("click"); };
    const Rect b = form_.label.Bounds();
    ASSERT_GT(b.width, 0);
    const auto send = [&](UINT message, int x, int y) {
        SendMessageW(form_.Handle(), message, 0, MAKELPARAM(x, y));
    };
    send(WM_MOUSEMOVE, b.left + 2, b.top + 3);
    send(WM_LBUTTONDOWN, b.left + 2, b.top + 3);
    send(WM_LBUTTONUP, b.left + 4, b.top + 3);
    send(WM_LBUTTONDOWN, b.left + 2, b.top + 3);
    send(WM_LBUTTONUP, 5, 5);  // released elsewhere: no click
    send(WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"move 2,3", "click", "leave"}));
}

TEST(DialogSelectionTest, SplitsFolderAndNamesOrKeepsOnePath) {
    EXPECT_EQ(SplitDialogSelection(L"C:\\dir\\one.txt\0"),
              std::vector<std::wstring>{L"C:\\dir\\one.txt"});
    EXPECT_EQ(SplitDialogSelection(L"C:\\dir\0a.txt\0b.exe\0"),
              (std::vector<std::wstring>{L"C:\\dir\\a.txt", L"C:\\dir\\b.exe"}));
    EXPECT_EQ(SplitDialogSelection(L"C:\\\0a.txt\0b.exe\0"),
              (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.exe"}));
}

TEST(TextTest, AnsiCrossesInTheSystemCodePage) {
    ASSERT_EQ(GetACP(), 1251u) << "the tests run with the Russian locale";
    EXPECT_EQ(ToAnsi("Привет, мир"), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    EXPECT_EQ(FromAnsi("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(ToAnsi("日本"), "??");  // not in the code page
    EXPECT_EQ(Narrow(Widen("ёЁ€")), "ёЁ€");
}

}  // namespace
}  // namespace parcelo::ui
