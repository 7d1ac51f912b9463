// The window of `plainstub` (TForm1): one dialog with the program's name and description, the
// install folder, and "Установить". Start-up and the install are the runtime's (TInstaller);
// the window only shows them and adds its own lead-in and ending.
#pragma once

#include <string>

#include "installer/stub/stub_form.h"
#include "ui/bevel.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/notebook.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::plain {

class TForm1 : public installer::TStubForm {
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

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Label3Click();
    void Label3MouseMove();
    void Label3MouseLeave();

  private:
    void CreateControls();
    void ConnectHandlers();

    // The runtime's roles this window keeps apart: the description box and the status text
    // (the progress group's caption).
    void SetDescription(const std::string& description) override;
    void SetStatus(const std::string& status) override;
};

}  // namespace parcelo::plain
