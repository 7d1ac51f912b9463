/*
 * Lays out the wizard window: a header band, a four-page notebook (description, folder, progress,
 * finish) and the Отмена, Назад and Далее buttons, then runs the runtime's start-up. Button2
 * drives the pages. It advances one page, checks the install before leaving the folder page, and
 * starts the install on reaching the progress page; once its text is "Завершить", it finishes. The
 * runtime reaches the window through TStubForm's roles (Label1, Edit1, ProgressBar1), and this
 * window's SetDescription and SetStatus fill Label10 and Label8.
 */
#include "installer/wizard/unit1.h"

#include "installer/runtime/install_texts.h"
#include "common/shell/maker.h"
#include "ui/text.h"

namespace parcelo::wizard {
namespace {

constexpr int kClientWidth = 539;
constexpr int kClientHeight = 337;
constexpr int kBandHeight = 75;

constexpr char kNext[] = "Далее >>";
constexpr char kInstall[] = "Установить";
constexpr char kFinish[] = "Завершить";
constexpr char kRunPrefix[] = "Запустить программу ";

constexpr int kInstallPage = 2;
constexpr int kFinishPage = 3;

}  // namespace

TForm1::TForm1(ui::Application& app, installer::IInstallSystem& system) : TStubForm(app, system) {
    // The order matters: the controls must exist and SetRoles must have run in CreateControls
    // before FormCreate starts the runtime, since the role methods dereference those controls.
    CreateForm(installer::kApplicationTitle, ui::BorderStyle::kDialog, kClientWidth, kClientHeight);
    SetIcon(L"MAINICON");
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

void TForm1::CreateControls() {
    using ui::Rect;
    CreateHeaderBand(Shape1, Bevel1, Image1, kClientWidth, kBandHeight, 11);
    Label12.Create(*this, 110, 13, "Setup -");
    Label12.SetFont(ui::FontSpec::Pixels("Tahoma", 19));
    Label1.Create(*this, 178, 13, "Установка");
    Label1.SetFont(ui::FontSpec::Pixels("Tahoma", 19));
    Label2.Create(*this, Rect{111, 36, 354, 31},
                  "процесс установки программы, для инсталляция программного обеспечения "
                  "следуйте инструкции мастера",
                  true);
    Label2.SetFont(ui::FontSpec::Pixels("Tahoma", 11));
    // Below the client area: never seen; only the logo opens the address.
    CreateMakerLink(Label3, 16, kClientHeight + 8);

    CreatePages();

    Bevel2.Create(*this, Rect{0, 289, kClientWidth, 2}, ui::BevelShape::kTopLine);
    Button1.Create(*this, Rect{13, 301, 79, 25}, "Отмена");
    Button4.Create(*this, Rect{358, 301, 79, 25}, "<< Назад");
    Button4.SetEnabled(false);
    Button2.Create(*this, Rect{447, 301, 79, 25}, kNext);
    SetDefaultButton(Button2);
    SetCancelButton(Button1);
    // The wizard is stepped through with Enter: the focus starts on "Далее >>".
    SetActiveControl(Button2);
    SetShowHint(true);
    SetRoles(Label1, Edit1, ProgressBar1);
}

void TForm1::CreatePages() {
    using ui::Rect;
    Notebook2.Create(*this, Rect{0, 77, kClientWidth, 212}, 4);

    ui::Panel& description = Notebook2.Page(0);
    Label10.Create(description, Rect{32, 40, 417, 121}, "", true);
    Label11.Create(description, 32, 176, "Для продолжения установки нажмите кнопку \"Далее\"");

    ui::Panel& folder = Notebook2.Page(1);
    Label6.Create(folder, 30, 46, "Выберите каталог для размещения программы:");
    Edit1.Create(folder, Rect{30, 67, 347, 21});
    Edit1.SetText("C:\\Program Files\\");
    Button3.Create(folder, Rect{385, 65, 75, 25}, "Обзор...");
    Button3.SetHint("Выбор каталога");
    Label9.Create(folder, 30, 176, "Для установки программы нажмите кнопку \"Установить\"");

    ui::Panel& progress = Notebook2.Page(kInstallPage);
    Label7.Create(progress, 32, 40, "Производиться установка:");
    Label8.Create(progress, Rect{32, 80, 477, 16}, "     ", false);
    Label8.SetFontStyle(ui::kFontBold);
    ProgressBar1.Create(progress, Rect{32, 110, 477, 17});

    ui::Panel& finish = Notebook2.Page(kFinishPage);
    Label4.Create(finish, 32, 40, "Программа успешно установлена на компьютер!");
    Label4.SetFontStyle(ui::kFontBold);
    CheckBox1.Create(finish, Rect{32, 80, 477, 17}, "Запустить программу");
    Label5.Create(finish, 32, 176, "Для завершения установки нажмите кнопку \"Завершить\"");
}

void TForm1::ConnectHandlers() {
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Image1.onClick = [this] { Label3Click(); };
    Label3.onClick = [this] { Label3Click(); };
}

void TForm1::FormCreate() {
    RunStartUp();
    // Page 0 is shown whether or not start-up succeeded; a failure shows only later, as a disabled
    // "Установить".
    Notebook2.SetPageIndex(0);
}

void TForm1::Button2Click() {
    // The button's text marks the finished state; only Install sets it to kFinish, after a
    // completed install.
    if (Button2.Text() == kFinish) {
        Finish();
        return;
    }
    const int page = Notebook2.PageIndex();
    // The folder and the name are checked before the install page, so a refused install
    // leaves the user on the folder page to mend it.
    if (page == 1 && !Installer().CheckInstall()) return;
    // Trace: on page 0, Next moves to page 1, relabels the button "Установить" and enables Back.
    // On page 1 a passing check moves to page 2 and, since the page was 1, runs the install.
    Notebook2.SetPageIndex(page + 1);
    if (Notebook2.PageIndex() == 1) {
        Button2.SetText(kInstall);
        Button4.SetEnabled(true);
        // Nothing can be installed after a failed start-up (as in the plain window).
        Button2.SetEnabled(Installer().Ready());
    } else if (Notebook2.PageIndex() == kInstallPage && page == 1) {
        Install();
    }
}

void TForm1::Button4Click() {
    // Back always relabels the button "Далее >>" and re-enables it; from page 0 the next Далее
    // applies the Ready check again.
    Notebook2.SetPageIndex(Notebook2.PageIndex() - 1);
    Button2.SetText(kNext);
    Button2.SetEnabled(true);
}

void TForm1::Install() {
    // The checkbox text takes the name label's current caption.
    CheckBox1.SetText(kRunPrefix + Label1.Caption());
    Button4.SetEnabled(false);
    // Pressed during the install, it would show the finish page's success before the end.
    Button2.SetEnabled(false);
    // After a cancel, RunInstall has already told it and closed the window, so nothing more is
    // done; other failures leave Install by exception.
    if (!RunInstall(installed_)) return;

    // The checkbox is ticked and enabled only when ProgramToStart names a program. For example, an
    // empty result leaves it unticked and disabled, so Finish starts nothing.
    const bool oneProgram = !installer::ProgramToStart(installed_).empty();
    CheckBox1.SetChecked(oneProgram);
    CheckBox1.SetEnabled(oneProgram);
    Button2.SetText(kFinish);
    Button2.SetEnabled(true);
    Label8.SetCaption(installer::kInstallDone);
    // The busy cursor is turned off here because success goes through no ShowEndingAndClose.
    App().SetBusyCursor(false);
    Notebook2.SetPageIndex(kFinishPage);
    Button2.Focus();
    // No message box on success: the finish page tells it. Files left out are told.
    WarnAboutFilesLeftOut(installed_);
}

void TForm1::Finish() {
    if (CheckBox1.Checked()) {
        try {
            // A failed start is reported as a warning, and the window closes anyway.
            Installer().StartProgram(installed_);
        } catch (const std::exception& error) {
            ShowMessage(error.what(), installer::TMessageKind::kWarning);
        }
    }
    Close();
}

void TForm1::Button1Click() {
    if (!AskToStop()) Close();
}

void TForm1::Button3Click() { BrowseForFolder(); }

void TForm1::Label3Click() { OpenMakerSite(); }

// Replaces the stub's empty SetDescription: the description page's Label10 shows the runtime's
// text.
void TForm1::SetDescription(const std::string& description) {
    Label10.SetCaption(ui::FromAnsi(description));
}

// The status goes to the bold line on the progress page, which Install overwrites with
// kInstallDone at the end.
void TForm1::SetStatus(const std::string& status) { Label8.SetCaption(ui::FromAnsi(status)); }

}  // namespace parcelo::wizard
