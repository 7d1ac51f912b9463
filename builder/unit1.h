// The builder's window (TForm1): program name, description, uninstaller flag, installer
// interface and the list of files to distribute; new, open and save of distribution profiles.
//
// The window keeps no data of its own beyond its controls. Handlers read and write the
// controls and call the plain profile, text and shell functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "builder/file_icons.h"
#include "common/assembly/setup_assembly.h"
#include "ui/bevel.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/label.h"
#include "ui/list_view.h"
#include "ui/page_control.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::builder {

class TForm1 : public ui::Form, private ISetupWindow {
  public:
    // Builds the window (hidden) for a builder living in `builderFolder` (ANSI, final "\"),
    // where it looks for the installer stubs "*.pcls"; then runs FormCreate.
    TForm1(ui::Application& app, std::string builderFolder);

    // The stub file behind the chosen installer interface ("" when none is chosen).
    std::string SelectedStubFile() const;
    // Writes the profile of the window's contents to `path` (ANSI).
    void SaveOut(const std::string& path);

    // Header
    ui::Shape Shape1;
    ui::Bevel Bevel1;
    ui::Image Image1;
    ui::Label Label1, Label2;
    // Pages
    ui::PageControl PageControl1;
    ui::TabSheet TabSheet1, TabSheet2;
    ui::GroupBox GroupBox1, GroupBox2;
    ui::Label Label3, Label4, Label5;
    ui::Edit Edit1;
    ui::Memo Memo1;
    ui::CheckBox CheckBox1;
    ui::ComboBox ComboBox1;
    ui::ListView ListView1;
    ui::ImageList ImageList2{16, 16};
    ui::Button Button6, Button7;
    // Right-hand column
    ui::Button Button1, Button2, Button3, Button4, Button5;
    ui::ProgressBar ProgressBar1;
    // Dialogs
    ui::FileDialog OpenDialog1, SaveDialog1, OpenDialog2, SaveDialog2;
    // The archive component of Create Setup, with its design-time settings.
    TZipArchiver Archiver{"Archiver"};

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void ListView1KeyDown(WORD key);
    void Image1Click();
    // Archiver's overall progress: pumps messages, then moves ProgressBar1 to the part of its
    // maximum that `progress` stands for (NextProgressPosition), never back. Never cancels.
    void ArchiverOverallProgress(TZABaseArchiver& sender, double progress,
                                 TZAProcessOperation operation, TZAProgressPhase phase,
                                 bool& cancel);

  private:
    void CreateControls();
    void SetUpDialogs();
    void ConnectHandlers();
    // Adds one row of the file list for `path` (ANSI): name, folder, size text and icon.
    void AddFileRow(const std::string& path);
    // Adds a row for each of `paths` (ANSI or UTF-8, as `toAnsi` says) under the busy cursor,
    // drawing the list once at the end.
    void AddFileRows(const std::vector<std::string>& paths, bool toAnsi);
    // False (after the warning box) when the name, the description or the file list is empty.
    bool DataComplete(const char* warning);
    // A message box with the window's caption, a warning icon and no owner.
    void ShowWarning(const std::string& text);
    // The chosen installer stub's full path (ANSI), "" when none is chosen.
    std::string ChosenStubPath() const;
    // The warning (UTF-8) when the installer stub `stubPath` (none: "") or, with the
    // uninstaller, "unistall.dll" next to the builder is missing or no Windows program.
    std::optional<std::string> SetupFilesProblem(const std::string& stubPath,
                                                 bool withUninstaller) const;
    // What Create Setup builds, read once from the controls: the setup program `setupPath`
    // (ANSI), the profile saved beside the builder (beside the setup program when the
    // builder's folder cannot be written), the chosen stub and the rows.
    TSetupJob SnapshotSetupJob(const std::string& setupPath) const;
    // The idle look after Create Setup: caption "Parcelo", Button4 enabled, normal cursor,
    // progress bar hidden.
    void EndSetupLook();

    // ISetupWindow: how Create Setup reaches the window.
    void StartProgress(int maximum) override;
    void ProcessMessages() override;
    // The engine's failure question with Abort, Retry and Ignore, as its own default asks it.
    TZAAction AskFailure(const std::string& text) override;

    std::string builderFolder_;
    std::vector<std::string> stubFiles_;  // real file of each ComboBox1 item, same order
    TFileIcons icons_{ImageList2};
};

}  // namespace parcelo::builder
