// What every stub window shares: the archive component `Unpacker`, the runtime (TInstaller)
// and the runtime's window roles (name label, folder box, progress bar, message pump, cursor,
// questions and messages) on a form. A stub's TForm1 derives from it, makes its controls,
// names its role controls with SetRoles and adds only its own status text, description,
// lead-in and ending.
#pragma once

#include <string>

#include "archive/archiver.h"
#include "installer/runtime/install_system.h"
#include "installer/runtime/install_window.h"
#include "installer/runtime/installer.h"
#include "ui/bevel.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::installer {

class TStubForm : public ui::Form, protected IInstallWindow {
  public:
    // `system` must outlive the form; it names the running setup program.
    TStubForm(ui::Application& app, IInstallSystem& system);

    // The archive component, with the stubs' design-time settings.
    TZipArchiver Unpacker{"Unpacker"};

    TInstaller& Installer() { return installer_; }

  protected:
    // The white band across the top of a window (`width` by `height`), the line under it and the
    // logo on it at (9, logoTop), with a hand cursor: the logo opens the maker's site.
    void CreateHeaderBand(ui::Shape& band, ui::Bevel& line, ui::Image& logo, int width, int height,
                          int logoTop);
    // The maker's address as a link at (left, top): blue, underlined, with a hand cursor.
    void CreateMakerLink(ui::Label& link, int left, int top);
    // The role controls, made by the stub: every role call before this is an error.
    void SetRoles(ui::Label& nameLabel, ui::Edit& folderBox, ui::ProgressBar& progressBar);
    // Runs the runtime's start-up; a failure goes to the application's error box and leaves
    // the window as far as start-up got. True when it succeeded.
    bool RunStartUp();
    // The install (TInstaller::Install) as a stub runs it: true with `result` when it stood.
    // After a cancel it tells that nothing was installed and closes the window, and returns
    // false; any other failure goes on to the application's error box, as before.
    bool RunInstall(TInstallResult& result);
    // What "Отмена", Esc, the close box and the skin's close areas do while an install may still
    // be stopped: ask whether to stop it, and stop it on "Да". True when an install was running
    // (the window then stays open); false when the caller should close as usual.
    bool AskToStop();
    // Shows the ending's message when the install left files out or kept changed files of the
    // earlier version; true when it did. A stub without a message box of its own on success
    // uses it.
    bool WarnAboutFilesLeftOut(const TInstallResult& result);
    // The end of an install in a window that always tells it in a message box: the normal
    // cursor back, the ending's message, the window closed.
    void ShowEndingAndClose(const TInstallResult& result);
    IInstallSystem& System() { return system_; }
    // The folder browser ("Обзор..."): the chosen folder replaces the folder box's text.
    void BrowseForFolder();
    // Opens the maker's web address (the logo, the link labels, the skin's site areas).
    void OpenMakerSite();

    // IInstallWindow: the name label, the caption, the folder box, the progress bar, the pump,
    // the cursor and the window's message boxes. A window without a description display
    // ignores it; the status text is each stub's own.
    std::string ProgramName() const override;
    void SetProgramName(const std::string& name) override;
    void SetWindowCaption(const std::string& caption) override;
    void SetDescription(const std::string& description) override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& folder) override;
    void SetFolderEnabled(bool enabled) override;
    void SetProgress(int position) override;
    void ProcessMessages() override;
    void DiscardInput() override;
    void SetBusyCursor(bool busy) override;
    TZAAction AskFailure(const std::string& text) override;
    bool AskRetry(const std::string& text) override;
    void ShowMessage(const std::string& text, TMessageKind kind) override;

  private:
    IInstallSystem& system_;
    TInstaller installer_;
    ui::Label* nameLabel_ = nullptr;
    ui::Edit* folderBox_ = nullptr;
    ui::ProgressBar* progressBar_ = nullptr;
};

}  // namespace parcelo::installer
