// A form laid out at 96 dpi follows its window to a monitor of another resolution
// (WM_DPICHANGED): the client area, windowed and graphic controls, on the form and on a page,
// and fonts scale from the 96-dpi layout, and going back gives that layout exactly.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ui/application.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace parcelo::ui {
namespace {

// A borderless 300x200 form laid out in 96-dpi units, with a windowed edit and a windowless label
// on the form itself and a second pair inside a panel, so that scaling is checked at both depths;
// the title's 19-pixel Tahoma font gives one control a font of its own.
class DpiForm : public Form {
  public:
    explicit DpiForm(Application& app) : Form(app) {
        CreateForm("Форма", BorderStyle::kNone, 300, 200);
        edit.Create(*this, Rect{10, 10, 200, 21});
        title.Create(*this, 20, 40, "Заголовок");
        title.SetFont(FontSpec::Pixels("Tahoma", 19));
        page.Create(*this, Rect{100, 60, 150, 80});
        pageLabel.Create(page, 5, 6, "Надпись");
        pageEdit.Create(page, Rect{4, 30, 101, 21});
    }
    Edit edit, pageEdit;
    Label title, pageLabel;
    Panel page;
};

std::string WindowPlace(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    // The two corners are mapped from screen to the parent's client coordinates, so a control on
    // the page is placed relative to the page, not the form.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string ClientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    // A client rectangle always starts at 0,0, so its right and bottom are the width and height.
    return std::to_string(r.right) + "x" + std::to_string(r.bottom);
}

int FontHeight(HWND window) {
    LOGFONTW font{};
    // A negative lfHeight is the character height in pixels, so a bigger font gives a more
    // negative number.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

std::string LabelPlace(const Label& label) {
    // A label has no window, so its place comes from its bounds in its container's coordinates.
    const Rect& b = label.Bounds();
    return std::to_string(b.left) + "," + std::to_string(b.top);
}

void ChangeDpi(Form& form, int dpi, RECT suggested) {
    // Sent rather than posted, as Windows does, so the pointer to the by-value rectangle stays
    // valid while the form handles it; both words of wParam carry the same dpi.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

TEST(FormDpiTest, FollowsTheMonitorsResolutionAndComesBackExactly) {
    Application app(GetModuleHandleW(nullptr));
    DpiForm form(app);
    // Every expected number below is a 96-dpi value.
    ASSERT_EQ(form.Dpi(), 96) << "the test runs at 96 dpi";
    const std::string client = ClientSize(form.Handle());
    const std::string edit = WindowPlace(form.edit.Handle());
    const std::string pageEdit = WindowPlace(form.pageEdit.Handle());
    const int fontHeight = FontHeight(form.edit.Handle());
    const Rect title = form.title.Bounds();
    const Rect pageLabel = form.pageLabel.Bounds();
    EXPECT_EQ(client, "300x200");
    EXPECT_EQ(edit, "10,10 200x21");
    EXPECT_EQ(fontHeight, -11);  // MS Sans Serif 8 pt at 96 dpi

    // 144 dpi is 1.5 times 96, and the suggested 450x300 rectangle is the 96-dpi client size times
    // 1.5, since a borderless window has no frame.
    ChangeDpi(form, 144, RECT{40, 30, 490, 330});
    EXPECT_EQ(form.Dpi(), 144);
    RECT window;
    GetWindowRect(form.Handle(), &window);
    EXPECT_EQ(window.left, 40);  // where Windows proposes
    EXPECT_EQ(window.top, 30);
    EXPECT_EQ(ClientSize(form.Handle()), "450x300");
    // Each value is the 96-dpi one times 1.5 with half a pixel rounded up: height 21 gives 31.5,
    // so 32; page edit 4,30 101x21 gives 6,45 152x32.
    EXPECT_EQ(WindowPlace(form.edit.Handle()), "15,15 300x32");
    EXPECT_EQ(WindowPlace(form.page.Handle()), "150,90 225x120");
    EXPECT_EQ(WindowPlace(form.pageEdit.Handle()), "6,45 152x32");
    // The 96-dpi layout is kept unscaled, which lets the way back reproduce it instead of scaling
    // rounded values down again.
    EXPECT_EQ(form.edit.Bounds().width, 200);  // still told at 96 dpi
    // -11 times 1.5 is -16.5, so any height of -16 or larger in magnitude passes.
    EXPECT_LE(FontHeight(form.edit.Handle()), -16);
    EXPECT_LE(FontHeight(form.pageEdit.Handle()), -16);
    // Graphic controls at their scaled places, sized by their scaled fonts.
    EXPECT_EQ(LabelPlace(form.title), "30,60");
    // 5,6 times 1.5 is 7.5,9, rounded to 8,9.
    EXPECT_EQ(LabelPlace(form.pageLabel), "8,9");
    // One pixel of slack for rounding: a 23-pixel title must reach at least 23*3/2-1, that is 33.
    EXPECT_GE(form.title.Bounds().height, title.height * 3 / 2 - 1);
    EXPECT_GT(form.pageLabel.Bounds().width, pageLabel.width);

    // Back to 96 dpi with the original window rectangle.
    ChangeDpi(form, 96, RECT{40, 30, 340, 230});
    EXPECT_EQ(ClientSize(form.Handle()), client);
    EXPECT_EQ(WindowPlace(form.edit.Handle()), edit);
    EXPECT_EQ(WindowPlace(form.pageEdit.Handle()), pageEdit);
    EXPECT_EQ(FontHeight(form.edit.Handle()), fontHeight);
    const Rect titleBack = form.title.Bounds(), pageLabelBack = form.pageLabel.Bounds();
    // Compared as one string so that a failure prints all four numbers together.
    EXPECT_EQ(std::to_string(titleBack.left) + "," + std::to_string(titleBack.top) + " " +
                  std::to_string(titleBack.width) + "x" + std::to_string(titleBack.height),
              std::to_string(title.left) + "," + std::to_string(title.top) + " " +
                  std::to_string(title.width) + "x" + std::to_string(title.height));
    EXPECT_EQ(pageLabelBack.width, pageLabel.width);
    EXPECT_EQ(pageLabelBack.height, pageLabel.height);
}

}  // namespace
}  // namespace parcelo::ui
