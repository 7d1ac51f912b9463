/*
 * Builds the plain installer dialog and connects its controls to the shared stub form's steps.
 * Construction lays out the controls, wires the handlers, then runs start-up, and only a
 * successful start-up enables "Установить". Clicking it runs the runtime's CheckInstall, switches
 * the notebook from the folder page to the progress page and hands the install to RunInstall. The
 * runtime's description and status texts land in the memo and in the progress group's caption.
 * Cancel, browse and the maker link go to the base form's AskToStop, BrowseForFolder and
 * OpenMakerSite.
 */
#include "installer/plain/unit1.h"

#include "installer/runtime/install_texts.h"
#include "common/shell/maker.h"
#include "ui/text.h"

namespace parcelo::plain {
namespace {

// Client area and header band sizes; the controls below are placed in absolute pixels inside them,
// so changing these means moving the controls too.
constexpr int kClientWidth = 438;
constexpr int kClientHeight = 362;
constexpr int kBandHeight = 75;

}  // namespace

// FormCreate comes last because it touches Button2 and Notebook1, which only exist once
// CreateControls has run.
TForm1::TForm1(ui::Application& app, installer::IInstallSystem& system) : TStubForm(app, system) {
    CreateForm(installer::kApplicationTitle, ui::BorderStyle::kDialog, kClientWidth, kClientHeight);
    SetIcon(L"MAINICON");
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

void TForm1::CreateControls() {
    using ui::Rect;
    CreateHeaderBand(Shape1, Bevel1, Image1, kClientWidth, kBandHeight, 10);
    Label1.Create(*this, 110, 12, "Установка");
    Label1.SetFont(ui::FontSpec::Pixels("Tahoma", 19));
    Label2.Create(*this, Rect{111, 35, 284, 31},
                  "мастер установки программ, выберите место размещения и нажмите кнопку "
                  "установить",
                  true);
    Label2.SetFont(ui::FontSpec::Pixels("Tahoma", 12));

    GroupBox3.Create(*this, Rect{15, 88, 409, 166}, "Информация о программе");
    // The memo is a child of the form, not of GroupBox3, so its rectangle is the group's origin
    // plus an inset.
    Memo1.Create(*this, Rect{15 + 14, 88 + 22, 381, 130}, ui::EditOptions{true, true, false});

    // Two pages in one spot: page 0 holds the folder box and page 1 the progress bar, and
    // FormCreate and Button2Click switch between them.
    Notebook1.Create(*this, Rect{14, 261, 413, 58}, 2);
    ui::Panel& folderPage = Notebook1.Page(0);
    GroupBox1.Create(folderPage, Rect{0, 0, 413, 58}, "Место размещения");
    Edit1.Create(folderPage, Rect{10, 22, 307, 21});
    // The design-time default that FormCreate's comment refers to; it is never installed into
    // unless start-up succeeds.
    Edit1.SetText("C:\\Program Files\\");
    Button3.Create(folderPage, Rect{325, 20, 75, 25}, "Обзор...");
    Button3.SetHint("Выбор каталога");
    ui::Panel& progressPage = Notebook1.Page(1);
    GroupBox2.Create(progressPage, Rect{0, 0, 413, 58}, "Распаковка файлов");
    ProgressBar1.Create(progressPage, Rect{12, 26, 388, 17});
    ProgressBar1.SetMax(100);

    CreateMakerLink(Label3, 16, 331);
    Button2.Create(*this, Rect{266, 326, 75, 25}, "Установить");
    Button1.Create(*this, Rect{349, 326, 75, 25}, "Отмена");
    SetDefaultButton(Button2);
    SetCancelButton(Button1);
    SetShowHint(true);
    SetRoles(Label1, Edit1, ProgressBar1);
}

void TForm1::ConnectHandlers() {
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Image1.onClick = [this] { Label3Click(); };
    Label3.onClick = [this] { Label3Click(); };
    Label3.onMouseMove = [this](int, int) { Label3MouseMove(); };
    Label3.onMouseLeave = [this] { Label3MouseLeave(); };
}

void TForm1::FormCreate() {
    // The window opens all the same after a failed start-up, but nothing can be installed from
    // it: the design-time texts would put files into "C:\Program Files\" under "Установка".
    Button2.SetEnabled(false);
    if (!RunStartUp()) return;
    Notebook1.SetPageIndex(0);
    Button2.SetEnabled(true);
}

void TForm1::Button2Click() {
    // A refused check leaves the folder page showing and the button enabled, so the user can
    // change the folder and try again.
    if (!Installer().CheckInstall()) return;
    Button2.SetEnabled(false);
    Notebook1.SetPageIndex(1);
    installer::TInstallResult result;
    // On failure the window stays on the progress page with the install button disabled.
    if (!RunInstall(result)) return;
    GroupBox2.SetCaption(installer::kInstallDone);
    ShowEndingAndClose(result);
}

void TForm1::Button1Click() {
    // A true answer from AskToStop keeps the window open; only false closes it.
    if (!AskToStop()) Close();
}

void TForm1::Button3Click() { BrowseForFolder(); }

void TForm1::Label3Click() { OpenMakerSite(); }

// Under the pointer the link loses its underline, and leaving it restores the underline.
void TForm1::Label3MouseMove() { Label3.SetFontStyle(ui::kFontRegular); }

void TForm1::Label3MouseLeave() { Label3.SetFontStyle(ui::kFontUnderline); }

void TForm1::SetDescription(const std::string& description) {
    Memo1.Clear();
    // The whole description goes in as one line converted from ANSI, and Clear first drops any
    // earlier text.
    Memo1.SetLines({ui::FromAnsi(description)});
}

void TForm1::SetStatus(const std::string& status) { GroupBox2.SetCaption(ui::FromAnsi(status)); }

}  // namespace parcelo::plain
