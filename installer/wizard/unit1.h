// The window of `wizardstub` (TForm1): a four-page wizard, the description (page 0), the
// install folder (page 1), the install's progress (page 2) and the finish page with the run
// check box (page 3), stepped through with "Далее >>" / "Установить" / "Завершить" and
// "<< Назад". Start-up and the install are the runtime's; the window adds its page flow, its
// lead-in and its ending.
#pragma once

#include <string>

#include "installer/stub/stub_form.h"
#include "ui/bevel.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/notebook.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::wizard {

class TForm1 : public installer::TStubForm {
  public:
    // Builds the window (hidden) and runs FormCreate, the runtime's start-up on the setup
    // program that `system` names as the running one. After a failed start-up (shown in the
    // application's error box) the folder page's "Установить" stays disabled.
    TForm1(ui::Application& app, installer::IInstallSystem& system);

    ui::Shape Shape1;
    ui::Bevel Bevel1, Bevel2;
    ui::Image Image1;
    ui::Label Label12, Label1, Label2, Label3;
    ui::Notebook Notebook2;
    ui::Label Label10, Label11;    // page 0
    ui::Label Label6, Label9;      // page 1
    ui::Edit Edit1;                //
    ui::Button Button3;            //
    ui::Label Label7, Label8;      // page 2
    ui::ProgressBar ProgressBar1;  //
    ui::Label Label4, Label5;      // page 3
    ui::CheckBox CheckBox1;        //
    ui::Button Button1, Button4, Button2;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Label3Click();

  private:
    void CreateControls();
    void CreatePages();
    void ConnectHandlers();
    // The install with the wizard's lead-in and ending.
    void Install();
    // "Завершить": starts the installed program when the run box is ticked, then closes.
    void Finish();

    // The runtime's roles this window keeps apart: the description (Label10) and the status
    // text (Label8).
    void SetDescription(const std::string& description) override;
    void SetStatus(const std::string& status) override;

    installer::TInstallResult installed_;  // what the install did, for the finish page
};

}  // namespace parcelo::wizard
