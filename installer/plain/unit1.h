// The window of `plainstub` (TForm1): one dialog with the program's name and description, the
// install folder, and "Установить". Start-up and the install are the runtime's (TInstaller);
// the window only shows them and adds its own lead-in and ending.
#pragma once

#include <string>

#include "archive/archiver.h"
#include "installer/runtime/install_system.h"
#include "installer/runtime/install_window.h"
#include "installer/runtime/installer.h"
#include "ui/bevel.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/notebook.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::plain {

class TForm1 : public ui::Form, private installer::IInstallWindow {
  public:
    // Builds the window (hidden) and runs FormCreate, the runtime's start-up on the setup
    // program that `system` names as the running one. A failed start-up is shown in the
    // application's error box and leaves "Установить" disabled.
    TForm1(ui::Application& app, installer::IInstallSystem& system);

    ui::Shape Shape1;
    ui::Bevel Bevel1;
    ui::Image Image1;
    ui::Label Label1, Label2, Label3;
    ui::GroupBox GroupBox3;
    ui::Memo Memo1;
    ui::Notebook Notebook1;
    ui::GroupBox GroupBox1, GroupBox2;
    ui::Edit Edit1;
    ui::Button Button3;
    ui::ProgressBar ProgressBar1;
    ui::Button Button2, Button1;
    // The archive component, with the stubs' design-time settings.
    TZipArchiver Unpacker{"Unpacker"};

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Label3Click();
    void Label3MouseMove();
    void Label3MouseLeave();

    installer::TInstaller& Installer() { return installer_; }

  private:
    void CreateControls();
    void ConnectHandlers();

    // IInstallWindow: how the runtime reaches this window.
    std::string ProgramName() const override;
    void SetProgramName(const std::string& name) override;
    void SetWindowCaption(const std::string& caption) override;
    void SetDescription(const std::string& description) override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& folder) override;
    void SetFolderEnabled(bool enabled) override;
    void SetStatus(const std::string& status) override;
    void SetProgress(int position) override;
    void ProcessMessages() override;
    void SetBusyCursor(bool busy) override;
    TZAAction AskFailure(const std::string& text) override;
    void ShowMessage(const std::string& text, installer::TMessageKind kind) override;

    installer::TInstaller installer_;
};

}  // namespace parcelo::plain
