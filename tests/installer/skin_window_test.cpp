// skinstub's window in-process under Wine: no border, 240 of 255 opacity, the region cut from
// its picture, the controls against the layout table (places, texts, colours, hints' areas),
// the link's hover style, a failed start-up that leaves "Установить" doing nothing, the
// install through the link with its lead-in, success box and closing, and the same window
// driven by keys alone (Tab to the link, Enter or Space to install, Esc to close).
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, whose types it uses
#include <commctrl.h>

#include <string>

#include "installer/skin/unit1.h"
#include "platform/files.h"
#include "tests/installer/stub_window_fixture.h"
#include "tests/ui/keys.h"
#include "ui/text.h"

namespace parcelo::skin {
namespace {

using testing::BoundsText;
using testing::ReadFileBytes;

using SkinWindowTest = testing::TStubWindowTest<TForm1>;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A left click on the form at (x, y), as the mouse gives it.
void ClickAt(const TForm1& form, int x, int y) {
    SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// A key pressed on whatever has the focus: the window itself once the install has hidden the
// folder box and the link.
void Press(ui::Application& app, const TForm1& form, WPARAM key) {
    const HWND focus = GetFocus();
    testing::PressKey(app, focus ? focus : form.Handle(), key);
}

// How many hints the form's tool tip window holds.
int HintCount(const TForm1& form) {
    struct Search {
        HWND owner;
        HWND tooltip = nullptr;
    } search{form.Handle()};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (lstrcmpW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == s->owner)
                s->tooltip = window;
            return s->tooltip == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.tooltip ? static_cast<int>(SendMessageW(search.tooltip, TTM_GETTOOLCOUNT, 0, 0))
                          : 0;
}

TEST_F(SkinWindowTest, BorderlessTranslucentShapedWindow) {
    auto form = MakeForm();
    RECT client, frame;
    GetClientRect(form->Handle(), &client);
    GetWindowRect(form->Handle(), &frame);
    EXPECT_EQ(client.right, 648);
    EXPECT_EQ(client.bottom, 525);
    EXPECT_EQ(frame.right - frame.left, 648);  // no border, no title bar
    EXPECT_EQ(frame.bottom - frame.top, 525);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 648) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 525) / 2);
    const LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_EQ(form->Caption(), "Setup: " + spec_.name);

    BYTE opacity = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &opacity, &flags));
    EXPECT_EQ(opacity, 240);
    EXPECT_TRUE(flags & LWA_ALPHA);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(form->Handle(), region), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(region, 0, 0));      // the white field
    EXPECT_FALSE(PtInRegion(region, 40, 300));   //
    EXPECT_TRUE(PtInRegion(region, 210, 111));   // the big close button
    EXPECT_TRUE(PtInRegion(region, 300, 430));   // the folder box
    EXPECT_FALSE(PtInRegion(region, 649, 300));  // never the picture's last column
    DeleteObject(region);
}

TEST_F(SkinWindowTest, ControlsFollowTheLayoutTable) {
    auto form = MakeForm();
    EXPECT_EQ(BoundsText(form->fon1.Bounds()), "0,0 650x531");
    EXPECT_NE(form->fon1.Bitmap(), nullptr);

    struct Area {
        const ui::Image& image;
        const char* bounds;
    };
    const Area closeAreas[] = {{form->Image2, "194,96 32x31"},
                               {form->Image3, "212,41 19x18"},
                               {form->Image4, "271,75 19x18"},
                               {form->Image5, "268,90 19x18"}};
    const Area siteAreas[] = {{form->Image6, "176,15 33x27"},
                              {form->Image7, "210,5 66x21"},
                              {form->Image8, "274,22 25x20"}};
    for (const Area* areas : {+closeAreas, +siteAreas}) {
        const size_t count = areas == closeAreas ? 4 : 3;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(BoundsText(areas[i].image.Bounds()), areas[i].bounds);
            EXPECT_EQ(areas[i].image.Bitmap(), nullptr);  // no picture of its own
            EXPECT_EQ(areas[i].image.Cursor(), ui::CursorShape::kHand);
        }
    }

    EXPECT_EQ(form->Label1.Bounds().left, 314);
    EXPECT_EQ(form->Label1.Bounds().top, 198);
    EXPECT_EQ(form->Label1.Caption(), spec_.name);
    EXPECT_EQ(form->Label3.Bounds().left, 309);
    EXPECT_EQ(form->Label3.Bounds().top, 221);
    EXPECT_EQ(form->Label3.Caption(), "[мастер установки]");
    EXPECT_EQ(form->Label4.Bounds().left, 282);
    EXPECT_EQ(form->Label4.Bounds().top, 406);
    EXPECT_EQ(form->Label4.Caption(), "Место установки программы:");
    EXPECT_EQ(form->Label5.Bounds().left, 322);
    EXPECT_EQ(form->Label5.Bounds().top, 454);
    EXPECT_EQ(form->Label5.Caption(), "Установить");
    EXPECT_EQ(form->Label5.Cursor(), ui::CursorShape::kHand);
    for (const ui::Label* label : {&form->Label1, &form->Label3, &form->Label4, &form->Label5})
        EXPECT_EQ(label->TextColor(), kWhite) << label->Caption();

    EXPECT_EQ(BoundsText(form->Shape1.Bounds()), "259,422 204x22");
    EXPECT_EQ(BoundsText(form->Edit1.Bounds()), "262,426 199x15");
    EXPECT_EQ(form->Edit1.Text(), system_.programs.substr(0, 3) + "Program Files\\" + spec_.name);
    const LONG editStyle = GetWindowLongW(form->Edit1.Handle(), GWL_STYLE);
    EXPECT_TRUE(editStyle & ES_NOHIDESEL);
    EXPECT_FALSE(GetWindowLongW(form->Edit1.Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(SendMessageW(form->Edit1.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
    EXPECT_EQ(BoundsText(form->ProgressBar1.Bounds()), "263,426 196x14");
    EXPECT_FALSE(form->ProgressBar1.Visible());
    EXPECT_TRUE(GetWindowLongW(form->ProgressBar1.Handle(), GWL_STYLE) & PBS_SMOOTH);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SkinWindowTest, LinkDropsItsUnderlineUnderTheMouse) {
    auto form = MakeForm();
    EXPECT_EQ(form->Label5.FontStyle(), ui::kFontBold | ui::kFontUnderline);
    const ui::Rect link = form->Label5.Bounds();
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(link.left + 2, link.top + 2));
    EXPECT_EQ(form->Label5.FontStyle(), ui::kFontBold);
    SendMessageW(form->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(form->Label5.FontStyle(), ui::kFontBold | ui::kFontUnderline);
}

TEST_F(SkinWindowTest, CloseAreaClosesTheWindow) {
    for (const auto& [x, y] : {std::pair{210, 111}, {221, 50}, {279, 84}, {277, 104}}) {
        auto form = MakeForm();
        const HWND window = form->Handle();
        ClickAt(*form, x, y);
        EXPECT_FALSE(IsWindow(window)) << x << "," << y;
    }
}

TEST_F(SkinWindowTest, FailedStartUpLeavesTheLinkDoingNothing) {
    BreakSetup();
    auto form = MakeForm();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(form->Label1.Caption(), "Установка");
    EXPECT_EQ(form->Label4.Caption(), "Место установки программы:");
    // The link looks disabled, as the plain window's button is: grey, no underline, no hand,
    // and the pointer passing over it brings no underline back.
    EXPECT_EQ(form->Label5.TextColor(), RGB(128, 128, 128));
    EXPECT_EQ(form->Label5.FontStyle(), ui::kFontBold);
    EXPECT_EQ(form->Label5.Cursor(), ui::CursorShape::kDefault);
    const ui::Rect link = form->Label5.Bounds();
    form->Label5.onMouseMove(2, 2);
    form->Label5.onMouseLeave();
    EXPECT_EQ(form->Label5.FontStyle(), ui::kFontBold);
    ClickAt(*form, link.left + 2, link.top + 2);
    form->Show();
    form->Edit1.Focus();
    Press(app_, *form, VK_RETURN);  // in the folder box
    Press(app_, *form, VK_TAB);
    Press(app_, *form, VK_RETURN);  // on the link
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(form->Label5.Visible());
    EXPECT_TRUE(form->Edit1.Visible());
    EXPECT_FALSE(form->ProgressBar1.Visible());
    EXPECT_TRUE(IsWindow(form->Handle()));
    EXPECT_EQ(HintCount(*form), 8);  // seven picture areas and the link
}

TEST_F(SkinWindowTest, LinkInstallsAndEndsWithTheSuccessBox) {
    auto form = MakeForm();
    form->Show();
    const std::string target = folder_ / "app";
    form->Edit1.SetText(ui::FromAnsi(target));
    // The lead-in's state, seen at the install's last pause.
    bool linkShown = true, folderShown = true, barShown = false;
    int hints = 0;
    system_.onPause = [&] {
        linkShown = form->Label5.Visible();
        folderShown = form->Edit1.Visible();
        barShown = form->ProgressBar1.Visible();
        hints = HintCount(*form);
    };
    const HWND window = form->Handle();
    const ui::Rect link = form->Label5.Bounds();
    ClickAt(*form, link.left + 2, link.top + 2);
    EXPECT_FALSE(linkShown);
    EXPECT_FALSE(folderShown);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(hints, 7);  // the hidden link's hint went with it
    EXPECT_EQ(ReadFileBytes(target + "\\prog.exe"), "program");
    EXPECT_EQ(ReadFileBytes(MovedUninstaller()), "uninstaller bytes");
    EXPECT_TRUE(platform::FileExists(Group() + "prog.exe.lnk"));
    ExpectSuccessBox(window);
    EXPECT_EQ(form->Label4.Caption(), "Установка выполнена!");
    EXPECT_FALSE(app_.BusyCursor());
    EXPECT_FALSE(IsWindow(window));
}

// The keyboard alone, as a person without a mouse meets the window.
class SkinKeysTest : public SkinWindowTest {
  protected:
    std::unique_ptr<TForm1> ShowForm() {
        auto form = MakeForm();
        form->Show();
        SetForegroundWindow(form->Handle());
        return form;
    }
    void Press(const TForm1& form, WPARAM key) { skin::Press(app_, form, key); }
};

TEST_F(SkinKeysTest, TabGoesFromTheFolderBoxToTheLinkAndRound) {
    auto form = ShowForm();
    EXPECT_EQ(GetFocus(), form->Edit1.Handle());
    EXPECT_FALSE(form->Label5.Focused());
    Press(*form, VK_TAB);
    EXPECT_TRUE(form->Label5.Focused());  // its focus rectangle shows
    EXPECT_NE(GetFocus(), form->Edit1.Handle());
    Press(*form, VK_TAB);
    EXPECT_EQ(GetFocus(), form->Edit1.Handle());
    EXPECT_FALSE(form->Label5.Focused());
    {
        testing::ShiftHeld shift;
        Press(*form, VK_TAB);
    }
    EXPECT_TRUE(form->Label5.Focused());
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(form->Edit1.Text(), system_.programs.substr(0, 3) + "Program Files\\" + spec_.name);
}

TEST_F(SkinKeysTest, EnterOrSpaceOnTheLinkAndEnterInTheFolderBoxInstall) {
    struct Case {
        const char* what;
        int tabs;
        WPARAM key;
    };
    const Case cases[] = {
        {"Enter in the folder box", 0, VK_RETURN},
        {"Enter on the link", 1, VK_RETURN},
        {"Space on the link", 1, VK_SPACE},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.messages.clear();
        auto form = ShowForm();
        const std::string target = folder_ / ("app" + std::to_string(++run));
        form->Edit1.SetText(ui::FromAnsi(target));
        for (int i = 0; i < c.tabs; ++i) Press(*form, VK_TAB);
        const HWND window = form->Handle();
        Press(*form, c.key);
        EXPECT_EQ(ReadFileBytes(target + "\\prog.exe"), "program");
        ExpectSuccessBox(window);
        EXPECT_EQ(form->Label4.Caption(), "Установка выполнена!");
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(SkinKeysTest, EscClosesAsTheCloseAreasDoOnlyAfterARunningInstall) {
    for (int tabs : {0, 1}) {
        auto form = ShowForm();
        for (int i = 0; i < tabs; ++i) Press(*form, VK_TAB);
        const HWND window = form->Handle();
        Press(*form, VK_ESCAPE);
        EXPECT_FALSE(IsWindow(window)) << tabs << " tabs";
    }
    EXPECT_TRUE(dialogs_.messages.empty());

    auto form = ShowForm();
    const std::string target = folder_ / "app";
    form->Edit1.SetText(ui::FromAnsi(target));
    const HWND window = form->Handle();
    bool openAfterEsc = false;
    system_.onPause = [&] {
        Press(*form, VK_ESCAPE);
        openAfterEsc = IsWindow(window) != FALSE;
    };
    Press(*form, VK_RETURN);
    EXPECT_TRUE(openAfterEsc);
    ExpectSuccessBox(window);  // the install ran to its end
    EXPECT_TRUE(platform::FileExists(Group() + "prog.exe.lnk"));
    EXPECT_FALSE(IsWindow(window));
}

// A close area clicked while the files are unpacked asks whether to stop; "Да" undoes the
// install and closes the window.
TEST_F(SkinWindowTest, CloseAreaDuringTheInstallAsksAndUndoesIt) {
    auto form = MakeForm();
    form->Show();
    const std::string target = folder_ / "app";
    form->Edit1.SetText(ui::FromAnsi(target));
    const HWND window = form->Handle();
    dialogs_.messageAnswers = {IDYES};
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(210, 111));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(210, 111));
    form->Label5Click();
    ExpectCancelled(window, target);
}

}  // namespace
}  // namespace parcelo::skin
