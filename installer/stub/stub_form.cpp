/*
 * Carries the runtime's window roles over to form controls and message boxes, and wraps the
 * runtime's start-up, install and ending in the stub's handling of cancels and errors. The runtime
 * calls back through the IInstallWindow methods, which reach the controls that SetRoles named.
 * Closing the window goes through AskToStop, so a running install is asked about before the form
 * may close.
 */
#include "installer/stub/stub_form.h"

#include "installer/runtime/install_texts.h"
#include "installer/runtime/unpacker.h"
#include "common/shell/maker.h"
#include "common/shell/shell_services.h"
#include "ui/failure_question.h"
#include "ui/text.h"

namespace parcelo::installer {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

}  // namespace
TStubForm::TStubForm(ui::Application& app, IInstallSystem& system)
    : Form(app), system_(system), installer_(Unpacker, *this, system) {
    ApplyUnpackerSettings(Unpacker);
    // The close is allowed only when AskToStop returns false, that is when no install can be
    // cancelled; while one can, the window stays open whichever answer is given.
    onCloseQuery = [this] { return !AskToStop(); };
}

bool TStubForm::RunInstall(TInstallResult& result) {
    try {
        result = installer_.Install();
        return true;
    } catch (const EInstallCancelled& cancelled) {
        App().SetBusyCursor(false);
        ShowMessage(cancelled.what(), TMessageKind::kInformation);
        Close();
        return false;
    }
}

bool TStubForm::AskToStop() {
    if (!installer_.CanCancel()) return false;
    // MB_DEFBUTTON2 makes the second button, "Нет", the default, so a stray Enter does not stop
    // the install.
    const int answer = App().Messages().ShowMessageBox(Handle(), kAskStop, Caption(),
                                                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES) installer_.Cancel();
    return true;
}

void TStubForm::CreateHeaderBand(ui::Shape& band, ui::Bevel& line, ui::Image& logo, int width,
                                 int height, int logoTop) {
    band.Create(*this, ui::Rect{0, 0, width, height}, kWhite, kWhite);
    line.Create(*this, ui::Rect{0, height, width, 2}, ui::BevelShape::kTopLine);
    logo.Create(*this, ui::Rect{9, logoTop, 90, 57});
    logo.LoadBitmapResource(App().Instance(), L"LOGO");
    logo.SetCursor(ui::CursorShape::kHand);
}

void TStubForm::CreateMakerLink(ui::Label& link, int left, int top) {
    link.Create(*this, left, top, kMakerHost);
    link.SetTextColor(kLinkColor);
    link.SetFontStyle(ui::kFontUnderline);
    link.SetCursor(ui::CursorShape::kHand);
}

void TStubForm::SetRoles(ui::Label& nameLabel, ui::Edit& folderBox, ui::ProgressBar& progressBar) {
    nameLabel_ = &nameLabel;
    folderBox_ = &folderBox;
    progressBar_ = &progressBar;
}

bool TStubForm::RunStartUp() {
    try {
        installer_.StartUp();
        return true;
    } catch (const std::exception& error) {
        App().ShowException(error);
        return false;
    }
}

void TStubForm::ShowEndingAndClose(const TInstallResult& result) {
    App().SetBusyCursor(false);
    // EndingMessage sets `kind` through its reference; the information default stands only if it
    // is not changed.
    TMessageKind kind = TMessageKind::kInformation;
    const std::string text = installer_.EndingMessage(result, kind);
    ShowMessage(text, kind);
    Close();
}

// This stays silent only when the ending is information with no kept files and no saved copies,
// and then returns false. A warning, or a single kept file, shows the text and returns true.
bool TStubForm::WarnAboutFilesLeftOut(const TInstallResult& result) {
    TMessageKind kind = TMessageKind::kInformation;
    const std::string text = installer_.EndingMessage(result, kind);
    // Told also on success: the earlier version's changed files kept, and where.
    if (kind == TMessageKind::kInformation && result.keptFiles.empty() &&
        result.savedCopies.empty())
        return false;
    ShowMessage(text, kind);
    return true;
}

void TStubForm::BrowseForFolder() {
    std::string folder = FolderText();
    // `folder` goes to the browser by reference and is written back to the box only when the
    // browse returns true.
    if (shell::BrowseForFolder(Handle(), folder)) SetFolderText(folder);
}

void TStubForm::OpenMakerSite() { shell::OpenWebAddress(Handle(), kMakerUrl); }

// The role accessors dereference the pointers SetRoles set, so SetRoles must run first. Text is
// converted between the runtime's ANSI strings and the controls' text.
std::string TStubForm::ProgramName() const { return ui::ToAnsi(nameLabel_->Caption()); }

void TStubForm::SetProgramName(const std::string& name) {
    nameLabel_->SetCaption(ui::FromAnsi(name));
}

void TStubForm::SetWindowCaption(const std::string& caption) { SetCaption(ui::FromAnsi(caption)); }

void TStubForm::SetDescription(const std::string&) {}

std::string TStubForm::FolderText() const { return ui::ToAnsi(folderBox_->Text()); }

void TStubForm::SetFolderText(const std::string& folder) {
    folderBox_->SetText(ui::FromAnsi(folder));
}

void TStubForm::SetFolderEnabled(bool enabled) {
    folderBox_->SetEnabled(enabled);
    // A disabled control keeps no focus, and a window without one gets no Esc: the window
    // takes the keys itself while the install runs.
    const HWND focus = GetFocus();
    // Focus moves to the form only when disabling and the focus is gone or sits on a disabled
    // window.
    if (!enabled && (!focus || !IsWindowEnabled(focus))) SetFocus(Handle());
}

void TStubForm::SetProgress(int position) { progressBar_->SetPosition(position); }

void TStubForm::ProcessMessages() { App().ProcessMessages(); }

void TStubForm::DiscardInput() { App().DiscardInput(); }

void TStubForm::SetBusyCursor(bool busy) { App().SetBusyCursor(busy); }

TZAAction TStubForm::AskFailure(const std::string& text) {
    return ui::AskFailure(App(), Handle(), text);
}

bool TStubForm::AskRetry(const std::string& text) {
    // Only "Retry" gives true; Cancel or Esc gives false.
    return App().Messages().ShowMessageBox(Handle(), ui::FromAnsi(text), Caption(),
                                           MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

void TStubForm::ShowMessage(const std::string& text, TMessageKind kind) {
    // Any kind other than warning or error gets the information icon.
    UINT icon = MB_ICONINFORMATION;
    if (kind == TMessageKind::kWarning) icon = MB_ICONWARNING;
    if (kind == TMessageKind::kError) icon = MB_ICONERROR;
    App().Messages().ShowMessageBox(Handle(), ui::FromAnsi(text), Caption(), MB_OK | icon);
}

}  // namespace parcelo::installer
