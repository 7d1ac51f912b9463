// The window of `skinstub` (TForm1): a borderless, slightly translucent window shaped by its
// background picture, with the program's name, the install folder in a black box, the link
// label "Установить", and picture areas that close the window or open the maker's site. The
// keyboard reaches the link by Tab; Enter installs and Esc closes.
// Start-up and the install are the runtime's; the window adds its shape, its lead-in and its
// ending.
#pragma once

#include <string>

#include "installer/skin/skin_picture.h"
#include "installer/stub/stub_form.h"
#include "ui/edit.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/progress_bar.h"
#include "ui/shape.h"

namespace parcelo::skin {

class TForm1 : public installer::TStubForm {
  public:
    // Builds the window (hidden) and runs FormCreate: the window region from the background
    // picture, then the runtime's start-up on the setup program that `system` names as the
    // running one. After a failed start-up (shown in the application's error box)
    // "Установить" does nothing.
    TForm1(ui::Application& app, installer::IInstallSystem& system);

    ui::Image fon1;
    ui::Image Image2, Image3, Image4, Image5;  // close the window
    ui::Image Image6, Image7, Image8;          // open the maker's site
    ui::Label Label1, Label3, Label4;
    ui::Shape Shape1;
    ui::Edit Edit1;
    ui::ProgressBar ProgressBar1;
    ui::Label Label5;

    void FormCreate();
    void Label5Click();
    void Label5MouseMove();
    void Label5MouseLeave();
    void Image2Click();
    void Image6Click();
    // Clips the window to the opaque pixels of `bitmap` (RegionRects with `keyColor` and
    // `tolerance`), with redraw; at another resolution than 96 dpi the picture's pixels are
    // scaled with it.
    void CreateRegionFromBitmap(const TPicture& bitmap, uint32_t keyColor, uint32_t tolerance);

  protected:
    // The region follows the picture to a new resolution.
    void DpiChanged() override;

  private:
    void CreateControls();
    void ConnectHandlers();

    // The status text is Label4; the skin shows no description.
    void SetStatus(const std::string& status) override;

    TPicture background_;
};

}  // namespace parcelo::skin
