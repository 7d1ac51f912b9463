/*
 * Builds the skinned installer window: a borderless, slightly transparent form whose shape is cut
 * from the background picture. Image areas on it close the window or open the maker's site, and it
 * holds a folder box, a progress bar and an install link. The constructor creates the controls and
 * connects the handlers, then runs FormCreate, which shapes the window and runs the shared stub
 * start-up; the link is greyed when that start-up fails. TStubForm carries out the install, the
 * stop question and the ending, while this window only switches the visible controls and captions
 * around them.
 */
#include "installer/skin/unit1.h"

#include "installer/runtime/install_texts.h"
#include "common/shell/maker.h"
#include "installer/skin/window_region.h"
#include "platform/exception.h"
#include "ui/region.h"
#include "ui/text.h"

namespace parcelo::skin {
namespace {

// The client area is slightly smaller than the 650 x 531 picture, which is drawn at the origin.
constexpr int kClientWidth = 648;
constexpr int kClientHeight = 525;
// Alpha 240 of 255: the window is slightly see-through.
constexpr BYTE kOpacity = 240;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The link that cannot install: grey on the dark picture, as a disabled button's text.
constexpr COLORREF kDisabledLink = RGB(128, 128, 128);

constexpr char kFolderPrompt[] = "Место установки программы:";
constexpr char kInstalled[] = "Установка выполнена!";
constexpr char kCloseHint[] = "Закрыть";
constexpr char kSiteHintPrefix[] = "Посетить сайт: ";

// A bitmap of the picture's pixels for drawing (a 32-bit top-down DIB section).
HBITMAP MakeBitmap(const TPicture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height makes the DIB top-down, matching TPicture's row order, so the pixels copy
    // straight through.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) throw platform::Exception("Cannot create the skin picture");
    auto* out = static_cast<uint32_t*>(bits);
    for (const uint32_t color : picture.pixels)  // COLORREF 0x00BBGGRR to DIB 0x00RRGGBB
        *out++ = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    return bitmap;
}

}  // namespace

TForm1::TForm1(ui::Application& app, installer::IInstallSystem& system)
    : TStubForm(app, system), background_(SkinBackground()) {
    // The window comes first, then its controls, handlers and alpha; FormCreate runs last, because
    // it needs the controls to exist.
    CreateForm(installer::kApplicationTitle, ui::BorderStyle::kNone, kClientWidth, kClientHeight);
    SetIcon(L"MAINICON");
    SetBackgroundColor(kWhite);
    CreateControls();
    ConnectHandlers();
    SetAlphaBlend(kOpacity);
    FormCreate();
}

void TForm1::CreateControls() {
    using ui::Rect;
    // The picture is shown at its natural size; the window region later hides the white field
    // around the shape.
    fon1.Create(*this, Rect{0, 0, 650, 531});
    fon1.SetBitmap(MakeBitmap(background_));

    // Four areas of the picture act as close buttons and three as the site link; each rectangle
    // gives left, top, width and height.
    const Rect closeAreas[] = {
        {194, 96, 32, 31}, {212, 41, 19, 18}, {271, 75, 19, 18}, {268, 90, 19, 18}};
    ui::Image* closeImages[] = {&Image2, &Image3, &Image4, &Image5};
    for (int i = 0; i < 4; ++i) {
        closeImages[i]->Create(*this, closeAreas[i]);
        closeImages[i]->SetCursor(ui::CursorShape::kHand);
        closeImages[i]->SetHint(kCloseHint);
    }
    const Rect siteAreas[] = {{176, 15, 33, 27}, {210, 5, 66, 21}, {274, 22, 25, 20}};
    ui::Image* siteImages[] = {&Image6, &Image7, &Image8};
    for (int i = 0; i < 3; ++i) {
        siteImages[i]->Create(*this, siteAreas[i]);
        siteImages[i]->SetCursor(ui::CursorShape::kHand);
        siteImages[i]->SetHint(std::string(kSiteHintPrefix) + kMakerHost);
    }

    Label1.Create(*this, 314, 198, "Установка");
    Label1.SetFont(ui::FontSpec::Pixels("Tahoma", 19));
    Label1.SetTextColor(kWhite);
    Label3.Create(*this, 309, 221, "[мастер установки]");
    Label3.SetTextColor(kWhite);
    Label4.Create(*this, 282, 406, kFolderPrompt);
    Label4.SetTextColor(kWhite);

    // The black frame behind the borderless folder box. The progress bar takes the same place once
    // the box is hidden.
    Shape1.Create(*this, Rect{259, 422, 204, 22}, kBlack, kWhite);
    ui::EditOptions folderOptions;
    folderOptions.border = false;
    folderOptions.keepSelection = true;
    folderOptions.selectOnEntry = false;
    Edit1.Create(*this, Rect{262, 426, 199, 15}, folderOptions);
    Edit1.SetColors(kWhite, kBlack);
    Edit1.SetText("C:\\Program Files\\");
    // Placed where the folder box is, and hidden until the install begins.
    ProgressBar1.Create(*this, Rect{263, 426, 196, 14}, true);
    ProgressBar1.SetVisible(false);

    Label5.Create(*this, 322, 454, "Установить");
    Label5.SetTextColor(kWhite);
    Label5.SetFontStyle(ui::kFontBold | ui::kFontUnderline);
    Label5.SetCursor(ui::CursorShape::kHand);
    Label5.SetHint("Установка программы");
    // The keyboard as in the other stubs: Tab from the folder box to the link, Enter (in the
    // folder box too) installs, Esc closes as the close areas do.
    Label5.SetTabStop();
    SetDefaultControl(Label5);
    // Esc acts as a click on the first close area.
    SetCancelControl(Image2);
    SetShowHint(true);
    SetRoles(Label1, Edit1, ProgressBar1);
}

void TForm1::ConnectHandlers() {
    for (ui::Image* image : {&Image2, &Image3, &Image4, &Image5})
        image->onClick = [this] { Image2Click(); };
    for (ui::Image* image : {&Image6, &Image7, &Image8}) image->onClick = [this] { Image6Click(); };
    Label5.onClick = [this] { Label5Click(); };
    Label5.onMouseMove = [this](int, int) { Label5MouseMove(); };
    Label5.onMouseLeave = [this] { Label5MouseLeave(); };
}

void TForm1::FormCreate() {
    CreateRegionFromBitmap(background_, kKeyColor, kTolerance);
    // After a good start-up the folder prompt is put back in Label4, which SetStatus may have
    // written to during start-up.
    if (RunStartUp()) {
        Label4.SetCaption(kFolderPrompt);
        return;
    }
    // As the plain window disables its button: a link that cannot install does not look like one.
    Label5.SetTextColor(kDisabledLink);
    Label5.SetFontStyle(ui::kFontBold);
    Label5.SetCursor(ui::CursorShape::kDefault);
}

void TForm1::CreateRegionFromBitmap(const TPicture& bitmap, uint32_t keyColor, uint32_t tolerance) {
    // Each pixel's edges scaled on their own: rows and runs that meet still meet.
    ui::Region region;
    for (const TRegionRect& rect : RegionRects(bitmap, keyColor, tolerance))
        region.AddRect(Scale(rect.left), Scale(rect.top), Scale(rect.right), Scale(rect.bottom));
    SetRegion(std::move(region));
}

// The region is rebuilt at the new scale when the DPI changes.
void TForm1::DpiChanged() { CreateRegionFromBitmap(background_, kKeyColor, kTolerance); }

void TForm1::Label5Click() {
    // Nothing can be installed after a failed start-up (as in the plain window).
    if (!Installer().Ready() || !Installer().CheckInstall()) return;
    Label5.SetVisible(false);
    Edit1.SetVisible(false);
    ProgressBar1.SetVisible(true);
    Label4.SetCaption(installer::kUnpackingFiles);
    installer::TInstallResult result;
    // When RunInstall returns false, the captions and the progress view stay as they are and no
    // ending is shown.
    if (!RunInstall(result)) return;
    Label4.SetCaption(kInstalled);
    ShowEndingAndClose(result);
}

// Hovering drops the underline; leaving restores it only while the installer is ready, so a greyed
// link stays plain.
void TForm1::Label5MouseMove() { Label5.SetFontStyle(ui::kFontBold); }

void TForm1::Label5MouseLeave() {
    if (Installer().Ready()) Label5.SetFontStyle(ui::kFontBold | ui::kFontUnderline);
}

void TForm1::Image2Click() {
    // Closes only when AskToStop returns false.
    if (!AskToStop()) Close();
}

void TForm1::Image6Click() { OpenMakerSite(); }

// Status texts arrive in ANSI and are converted for the label.
void TForm1::SetStatus(const std::string& status) { Label4.SetCaption(ui::FromAnsi(status)); }

}  // namespace parcelo::skin
