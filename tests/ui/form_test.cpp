// The form layer under Wine: deferred close, the error box, the keyboard (Esc, Enter, Tab,
// the first focus; a windowless link in the tab order), memo lines, mouse events of graphic
// controls, dialog results and text conversions.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/text.h"
#include "ui/keys.h"
#include "ui/scripted_dialogs.h"

namespace parcelo::ui {
namespace {

// OK and Cancel are made first, so OK is the first tab stop; the page's controls join the tab
// order at the page's place, and readOnlyMemo is the read-only multi-line box of the Enter test.
class TestForm : public Form {
  public:
    explicit TestForm(Application& app) : Form(app) {
        CreateForm("Форма", BorderStyle::kSingle, 300, 200);
        ok.Create(*this, Rect{10, 150, 80, 25}, "OK");
        cancel.Create(*this, Rect{100, 150, 80, 25}, "Отмена");
        edit.Create(*this, Rect{10, 10, 200, 21});
        memo.Create(*this, Rect{10, 40, 120, 60});
        label.Create(*this, 220, 10, "Ссылка");
        // A page of its own, as a tab sheet holds the controls of its tab.
        page.Create(*this, Rect{140, 40, 150, 100});
        pageMemo.Create(page, Rect{0, 0, 70, 40});
        readOnlyMemo.Create(page, Rect{75, 0, 70, 40}, EditOptions{true, true});
        combo.Create(page, Rect{0, 50, 100, 80});
        combo.AddItem("один");
        // Enter and Esc act on these two buttons.
        SetDefaultButton(ok);
        SetCancelButton(cancel);
    }
    Button ok, cancel;
    Edit edit;
    Memo memo;
    Label label;
    Panel page;
    Memo pageMemo, readOnlyMemo;
    ComboBox combo;
};

// The members are built in declaration order: dialogs_ exists before app_'s constructor hands it
// over, and form_ is made after its application and destroyed before it.
class FormTest : public ::testing::Test {
  protected:
    FormTest() : app_(GetModuleHandleW(nullptr)) {
        app_.SetTitle("Программа");
        app_.SetDialogs(&dialogs_);
    }
    testing::ScriptedDialogs dialogs_;
    Application app_;
    TestForm form_{app_};
};

// Two close requests, a posted WM_CLOSE and Close(), arrive while the click handler pumps
// messages; the window must outlive the pump and go only once the handler returns.
TEST_F(FormTest, CloseRequestedWhileAHandlerPumpsWaitsUntilItReturns) {
    bool aliveAfterPump = false;
    form_.ok.onClick = [&] {
        PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);  // the system menu's close
        form_.Close();
        app_.ProcessMessages();
        aliveAfterPump = IsWindow(form_.Handle()) != FALSE;
    };
    HWND hwnd = form_.Handle();
    // Click runs the handler synchronously, so both results can be checked as soon as it returns.
    form_.ok.Click();
    EXPECT_TRUE(aliveAfterPump);
    EXPECT_FALSE(IsWindow(hwnd));
    // The form clears its handle once its window is destroyed.
    EXPECT_EQ(form_.Handle(), nullptr);
}

TEST_F(FormTest, ExceptionLeavingAHandlerGoesToTheErrorBox) {
    // The exception text is given in the system code page; the error box receives it back as
    // UTF-8.
    form_.ok.onClick = [] { throw std::runtime_error(ToAnsi("Файл не найден")); };
    form_.ok.Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Файл не найден");
    EXPECT_EQ(dialogs_.messages[0].caption, "Программа");
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONERROR));
    // The running flag is cleared even when the handler leaves by an exception.
    EXPECT_FALSE(form_.HandlerRunning());
    EXPECT_TRUE(IsWindow(form_.Handle()));
}

// The keyboard as a user meets it: keys go through the application's message loop to the
// control that has the focus.
class FormKeysTest : public FormTest {
  protected:
    // Shown and brought to the foreground so that focus and key messages reach its controls.
    FormKeysTest() {
        form_.ok.onClick = [this] { ++oks_; };
        form_.cancel.onClick = [this] { ++cancels_; };
        form_.Show();
        SetForegroundWindow(form_.Handle());
    }

    void Press(HWND control, WPARAM key) { testing::PressKey(app_, control, key); }
    // The windowed controls in tab order; the label has no window and is not a tab stop here.
    std::vector<HWND> AllControls() {
        return {form_.ok.Handle(),   form_.cancel.Handle(),   form_.edit.Handle(),
                form_.memo.Handle(), form_.pageMemo.Handle(), form_.readOnlyMemo.Handle(),
                form_.combo.Handle()};
    }

    int oks_ = 0, cancels_ = 0;
};

TEST_F(FormKeysTest, FocusStartsInTheActiveControlOrElseTheFirstTabStop) {
    EXPECT_EQ(GetFocus(), form_.ok.Handle());  // the first control made
    TestForm other(app_);
    // Set before Show, the active control wins over the first tab stop, even when it lies on the
    // page.
    other.SetActiveControl(other.pageMemo);
    other.Show();
    EXPECT_EQ(GetFocus(), other.pageMemo.Handle());
}

// A multi-line edit in dialog mode asks its parent to close on Esc, so each pass also checks that
// the page survived.
TEST_F(FormKeysTest, EscPressesTheCancelButtonFromEveryControlAndClosesNoPage) {
    int expected = 0;
    for (HWND control : AllControls()) {
        SetFocus(control);
        Press(control, VK_ESCAPE);
        // The control's id names the failing control.
        EXPECT_EQ(cancels_, ++expected) << GetDlgCtrlID(control);
        EXPECT_TRUE(IsWindow(form_.page.Handle()));
        EXPECT_TRUE(IsWindow(form_.pageMemo.Handle()));
        EXPECT_TRUE(form_.page.Visible());
    }
    EXPECT_EQ(oks_, 0);
    // Without a cancel button Esc does nothing at all.
    TestForm bare(app_);
    bare.Show();
    bare.pageMemo.Focus();
    Press(bare.pageMemo.Handle(), VK_ESCAPE);
    EXPECT_TRUE(IsWindow(bare.Handle()));
    EXPECT_TRUE(IsWindow(bare.page.Handle()));
}

TEST_F(FormKeysTest, EnterPressesTheDefaultButtonExceptInABoxTheUserTypesLinesInto) {
    struct Case {
        const char* what;
        HWND control;
        int oks, cancels;
    };
    // Enter in a focused button presses that button rather than the default one, and a multi-line
    // box that accepts typing keeps Enter for itself.
    const Case cases[] = {
        {"one-line edit box", form_.edit.Handle(), 1, 0},
        {"read-only multi-line box", form_.readOnlyMemo.Handle(), 1, 0},
        {"closed drop-down list", form_.combo.Handle(), 1, 0},
        {"the cancel button itself", form_.cancel.Handle(), 0, 1},
        {"multi-line box", form_.pageMemo.Handle(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counters are reset so each case counts only its own press.
        oks_ = cancels_ = 0;
        SetFocus(c.control);
        Press(c.control, VK_RETURN);
        EXPECT_EQ(oks_, c.oks);
        EXPECT_EQ(cancels_, c.cancels);
    }
    EXPECT_EQ(form_.pageMemo.Text(), "\r\n");  // a new line instead
    // A disabled default button is not pressed.
    form_.ok.SetEnabled(false);
    oks_ = 0;
    Press(form_.edit.Handle(), VK_RETURN);
    EXPECT_EQ(oks_, 0);
}

TEST_F(FormKeysTest, TabAndShiftTabGoRoundInTabOrderAlsoOutOfMultiLineBoxes) {
    // The order the controls were made in; the page takes its controls in at its place.
    const std::vector<HWND> order = AllControls();
    // Presses Tab as many times as there are controls, starting from `from`, and records the focus
    // after each press; a full round ends back at the start.
    const auto walk = [&](HWND from, bool backward) {
        std::optional<testing::ShiftHeld> shift;
        // ShiftHeld sets Shift in the keyboard state until the lambda returns, so every Tab in the
        // walk is read as Shift+Tab.
        if (backward) shift.emplace();
        std::vector<HWND> visited;
        SetFocus(from);
        for (size_t i = 0; i < order.size(); ++i) {
            Press(GetFocus(), VK_TAB);
            visited.push_back(GetFocus());
        }
        return visited;
    };
    // Forward, the walk from the first control visits the rest in order and ends on the first: for
    // ok, that is cancel, edit, and so on back to ok.
    std::vector<HWND> forward(order.begin() + 1, order.end());
    forward.push_back(order.front());
    EXPECT_EQ(walk(order.front(), false), forward);
    // Backward, from the last control: the others in reverse, then the last itself.
    std::vector<HWND> back(order.rbegin() + 1, order.rend());
    back.push_back(order.back());
    EXPECT_EQ(walk(order.back(), true), back);
    EXPECT_EQ(form_.memo.Text(), "");  // no tab character typed on the way

    // Disabled and hidden controls, and everything on a disabled page, are passed over.
    form_.cancel.SetEnabled(false);
    form_.memo.SetVisible(false);
    form_.page.SetEnabled(false);
    // Only OK and the edit are left, so Tab alternates between them.
    SetFocus(form_.ok.Handle());
    Press(form_.ok.Handle(), VK_TAB);
    EXPECT_EQ(GetFocus(), form_.edit.Handle());
    Press(form_.edit.Handle(), VK_TAB);
    EXPECT_EQ(GetFocus(), form_.ok.Handle());
}

TEST_F(FormKeysTest, AMultiLineBoxInDialogModeNeitherClosesItsPageNorKeepsTab) {
    // What a multi-line edit box does with keys that reach it in a dialog: "close" to its
    // parent on Esc, "next control" on Tab. The page passes neither of them on wrongly.
    HWND memo = form_.pageMemo.Handle();
    SetFocus(memo);
    for (WPARAM key : {VK_ESCAPE, VK_TAB}) {
        // The MSG is passed the way a dialog manager asks, and WM_KEYDOWN is sent directly,
        // bypassing the form's own key handling in the loop.
        MSG msg{memo, WM_KEYDOWN, key, 0, 0, {0, 0}};
        SendMessageW(memo, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
        SendMessageW(memo, WM_KEYDOWN, key, 0);
        app_.ProcessMessages();
    }
    EXPECT_TRUE(IsWindow(form_.page.Handle()));
    EXPECT_TRUE(form_.page.Visible());
    // The Tab moved the focus to the control after pageMemo.
    EXPECT_EQ(GetFocus(), form_.readOnlyMemo.Handle());
    // A direct WM_CLOSE to the page neither destroys it nor reaches the form or its cancel button.
    SendMessageW(form_.page.Handle(), WM_CLOSE, 0, 0);
    app_.ProcessMessages();
    EXPECT_TRUE(IsWindow(form_.page.Handle()));
    EXPECT_TRUE(IsWindow(form_.Handle()));
    EXPECT_EQ(cancels_, 0);
}

// A form without buttons, as a skin is: a box, a link label in the tab order and a close
// area, named for Enter and Esc.
class LinkForm : public Form {
  public:
    // The link label is made a tab stop, Enter targets the link and Esc targets the image.
    explicit LinkForm(Application& app) : Form(app) {
        CreateForm("Ссылка", BorderStyle::kNone, 300, 200);
        edit.Create(*this, Rect{10, 10, 200, 21});
        link.Create(*this, 10, 60, "Установить");
        link.SetTabStop();
        closeArea.Create(*this, Rect{250, 0, 20, 20});
        SetDefaultControl(link);
        SetCancelControl(closeArea);
    }
    Edit edit;
    Label link;
    Image closeArea;
};

class LinkKeysTest : public FormTest {
  protected:
    LinkKeysTest() {
        form.link.onClick = [this] { ++links_; };
        form.closeArea.onClick = [this] { ++closes_; };
        form.Show();
        SetForegroundWindow(form.Handle());
    }
    // Keys go to whichever window Windows reports as focused, whether or not the windowless link
    // holds the form's focus.
    void Press(WPARAM key) { testing::PressKey(app_, GetFocus(), key); }

    LinkForm form{app_};
    int links_ = 0, closes_ = 0;
};

TEST_F(LinkKeysTest, TheLinkTakesTabEnterSpaceAndTheFormsEnterAndEsc) {
    EXPECT_EQ(GetFocus(), form.edit.Handle());
    struct Case {
        const char* what;
        bool onLink;
        WPARAM key;
        int links, closes;
    };
    // Enter anywhere presses the link as the default control, Space presses it only when it is
    // focused, and Esc anywhere presses the close area.
    const Case cases[] = {
        {"Enter in the box", false, VK_RETURN, 1, 0}, {"Enter on the link", true, VK_RETURN, 1, 0},
        {"Space on the link", true, VK_SPACE, 1, 0},  {"Space in the box", false, VK_SPACE, 0, 0},
        {"Esc in the box", false, VK_ESCAPE, 0, 1},   {"Esc on the link", true, VK_ESCAPE, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        links_ = closes_ = 0;
        // Each case starts in the box; one Tab from there lands on the link, and the assertion
        // checks that.
        form.edit.Focus();
        if (c.onLink) Press(VK_TAB);
        ASSERT_EQ(form.link.Focused(), c.onLink);
        Press(c.key);
        EXPECT_EQ(links_, c.links);
        EXPECT_EQ(closes_, c.closes);
    }
    Press(VK_TAB);  // round to the box
    EXPECT_EQ(GetFocus(), form.edit.Handle());
    EXPECT_FALSE(form.link.Focused());
}

TEST_F(LinkKeysTest, AHiddenLinkLeavesTheTabOrderAndIsNotPressed) {
    form.edit.Focus();
    Press(VK_TAB);
    ASSERT_TRUE(form.link.Focused());
    form.link.SetVisible(false);
    // Hiding the link takes its focus away.
    EXPECT_FALSE(form.link.Focused());
    form.edit.Focus();
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), form.edit.Handle());
    EXPECT_FALSE(form.link.Focused());
    // The hidden link is the default control, yet Enter does not press it.
    Press(VK_RETURN);
    EXPECT_EQ(links_, 0);
    form.link.SetVisible(true);
    Press(VK_TAB);
    // Shown again, the link takes its place in the tab order once more.
    EXPECT_TRUE(form.link.Focused());
}

TEST_F(LinkKeysTest, TheFocusedLinkIsFramedClearOfItsText) {
    // The frame, drawn over a dark and a light background, inverts every other pixel of a
    // rectangle around the link's bounds and nothing inside it; without the focus, nothing.
    const RECT frame = form.link.PaintRect();
    const RECT bounds = form.link.BoundsRect();
    EXPECT_LT(frame.left, bounds.left);
    EXPECT_GT(frame.bottom, bounds.bottom);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // An offscreen bitmap compatible with the screen, of the form's client size, receives the
    // frame in form coordinates; the screen DC is needed only as a template and is released at
    // once.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Fills the whole bitmap with the background, paints the focus frame over it and counts
    // changed pixels on the frame's border and inside it separately.
    const auto changed = [&](COLORREF background) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, 300, 200};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        form.link.PaintFocus(dc);
        int edge = 0, inside = 0;
        for (int x = frame.left; x < frame.right; ++x)
            for (int y = frame.top; y < frame.bottom; ++y) {
                const bool onEdge = x == frame.left || x == frame.right - 1 || y == frame.top ||
                                    y == frame.bottom - 1;
                if (GetPixel(dc, x, y) != background) ++(onEdge ? edge : inside);
            }
        return std::pair{edge, inside};
    };
    // The number of border pixels: a 10x5 frame has 2*(10+5)-4, that is 26.
    const int perimeter = 2 * (frame.right - frame.left + frame.bottom - frame.top) - 4;
    // Without the focus, nothing is painted even on black.
    EXPECT_EQ(changed(RGB(0, 0, 0)), std::pair(0, 0));
    form.edit.Focus();
    Press(VK_TAB);
    ASSERT_TRUE(form.link.Focused());
    for (COLORREF background : {RGB(20, 40, 80), RGB(255, 255, 255)}) {
        const auto [edge, inside] = changed(background);
        // Every other border pixel is about half the perimeter, with two pixels of slack for the
        // corners.
        EXPECT_GE(edge, perimeter / 2 - 2) << background;
        EXPECT_LE(edge, perimeter / 2 + 2) << background;
        EXPECT_EQ(inside, 0) << background;
    }
    // The old bitmap goes back into the DC before the bitmap is deleted, since GDI does not delete
    // a bitmap still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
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
    // The wrapped lines keep their spaces, so nothing is lost or added at the breaks.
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
    // The messages go to the form in its client coordinates, and the label receives them relative
    // to its own bounds.
    const auto send = [&](UINT message, int x, int y) {
        SendMessageW(form_.Handle(), message, 0, MAKELPARAM(x, y));
    };
    send(WM_MOUSEMOVE, b.left + 2, b.top + 3);
    send(WM_LBUTTONDOWN, b.left + 2, b.top + 3);
    // The release lies within the label, since its width is at least 5 pixels.
    send(WM_LBUTTONUP, b.left + 4, b.top + 3);
    send(WM_LBUTTONDOWN, b.left + 2, b.top + 3);
    send(WM_LBUTTONUP, 5, 5);  // released elsewhere: no click
    send(WM_MOUSEMOVE, 5, 5);
    // The repeated press adds no second move, and the move outside yields only a leave.
    EXPECT_EQ(events, (std::vector<std::string>{"move 2,3", "click", "leave"}));
}

TEST(DialogSelectionTest, SplitsFolderAndNamesOrKeepsOnePath) {
    // Each literal ends with its own terminator after the last \0, giving the double null that
    // ends a dialog's selection buffer; a single path stands alone, a folder is joined to each
    // name, and a root already ending in a backslash gets no second one.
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
    // Characters missing from the code page become one '?' each.
    EXPECT_EQ(ToAnsi("日本"), "??");  // not in the code page
    EXPECT_EQ(WideToUtf8(Utf8ToWide("ёЁ€")), "ёЁ€");
}

}  // namespace
}  // namespace parcelo::ui
