// The base of every program window: a top-level window holding controls, with the form's
// caption, border style, client size, default font, default and cancel buttons, hints,
// layered opacity and window region.
//
// Event handlers run through Fire(): an exception that leaves a handler goes to the
// application's error box, and a close request made while a handler runs (for example while
// it pumps messages) is carried out only when the outermost handler has returned.
//
// The keyboard works the same in every form, whatever control has the focus: Esc presses the
// cancel button, Enter the default button (a focused push button or link presses itself, and
// a multi-line box the user types into takes Enter as a new line), Tab and Shift+Tab go to the
// next and previous control in tab order (ui/tab_order.h), out of multi-line boxes too. Only
// an open drop-down list keeps Esc and Enter for itself. A form without buttons (a skin) names
// windowless controls for Enter and Esc instead.
//
// Sizes and places are given at 96 dots per inch; the form lays itself, its controls and their
// fonts out for the resolution of the monitor its window is on, and again when the window
// moves to a monitor of another resolution (WM_DPICHANGED). At 96 it is exactly as given.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/application.h"
#include "ui/container.h"
#include "ui/dpi.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace parcelo::ui {

class Button;
class Control;
class GraphicControl;
class Region;

enum class BorderStyle {
    kSingle,  // fixed size; caption, system menu and minimize button
    kDialog,  // fixed size dialog frame; caption and close button only
    kNone,    // no border and no caption
};

class Form : public Container {
  public:
    explicit Form(Application& app);
    ~Form() override;

    Application& App() const { return app_; }
    HWND Handle() const { return ClientHandle(); }

    // Makes the (hidden) window with a client area of the given size (at 96 dpi), centred on
    // the screen, with MS Sans Serif 8 pt as its default font.
    void CreateForm(std::string_view caption, BorderStyle border, int clientWidth,
                    int clientHeight);

    // The resolution the form is laid out for, and lengths and places given at 96 dpi at it.
    int Dpi() const { return dpi_; }
    int Scale(int value) const { return ScaleToDpi(value, dpi_); }
    Rect Scale(const Rect& r) const {
        return Rect{Scale(r.left), Scale(r.top), Scale(r.width), Scale(r.height)};
    }
    // A length at the form's resolution as it would be at 96 dpi.
    int Unscale(int value) const { return MulDiv(value, kDesignDpi, dpi_); }

    std::string Caption() const;
    void SetCaption(std::string_view caption);
    const Font& DefaultFont() const { return *defaultFont_; }
    // Window icon (big and small) from the program's icon resource `name`.
    void SetIcon(const wchar_t* name);
    // Enter presses `button` (unless another button has the focus); Esc presses the cancel one.
    void SetDefaultButton(Button& button);
    void SetCancelButton(Button& button);
    // Enter and Esc click these windowless controls (a link, a close area) while they are
    // shown, for a form that has no buttons.
    void SetDefaultControl(GraphicControl& control);
    void SetCancelControl(GraphicControl& control);
    // The control that has the focus when the window is first shown (default: the first one
    // in tab order).
    void SetActiveControl(Control& control);
    // Tool tips of the controls that have a hint.
    void SetShowHint(bool show);
    void AddHint(HWND toolParent, UINT_PTR toolId, const RECT* area, const std::string& text);
    void RemoveHint(HWND toolParent, UINT_PTR toolId);
    // Draws the whole window at `opacity` of 255 (a layered window).
    void SetAlphaBlend(BYTE opacity);
    // Clips the window to `region`; the window owns it from then on.
    void SetRegion(Region&& region);

    void Show();
    // Closes the window now, or when the running handler returns if one is running.
    void Close();
    // Asked when the close box or Alt+F4 asks the window to close: false keeps it open.
    std::function<bool()> onCloseQuery;
    bool ClosePending() const { return closePending_; }
    bool HandlerRunning() const { return handlerDepth_ > 0; }

    // Handles Esc, Enter and Tab for the control `msg.hwnd` of this form as told above; true
    // when the key was used (the message loop then does not pass it on).
    bool HandleKey(const MSG& msg);
    // Moves the focus to the next (or previous) tab stop after `from`.
    void SelectNext(HWND from, bool backward);

    // Runs an event handler (see above).
    void Fire(const std::function<void()>& handler);
    // Runs `work`, showing any exception in the error box instead of letting it unwind.
    template <class Work>
    void Guard(Work&& work) noexcept {
        try {
            work();
        } catch (const std::exception& error) {
            app_.ShowException(error);
        } catch (...) {
            app_.ShowUnknownException();
        }
    }

    int NextControlId() { return nextControlId_++; }

    static void RegisterClasses(HINSTANCE instance);
    static const wchar_t* PanelClassName();
    // The form whose window is `handle`, or nullptr.
    static Form* FromHandle(HWND handle);

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Called when the form and its controls have been laid out for a new resolution, for what
    // a form draws by itself (a window region).
    virtual void DpiChanged() {}

  private:
    // Lays the window, its controls and fonts out for `dpi`, the window placed at `suggested`
    // (the monitor it moved to) or centred where it was.
    void ChangeDpi(int dpi, const RECT* suggested);
    // Presses the default (or cancel) button or control, if the form has one.
    void PressDefault(bool cancel);
    // The window that takes the focus when the form is activated.
    HWND FocusOnActivation() const;

    Application& app_;
    std::unique_ptr<Font> defaultFont_;
    int dpi_ = kDesignDpi;
    int clientWidth_ = 0;  // at 96 dpi
    int clientHeight_ = 0;
    Button* defaultButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    GraphicControl* defaultControl_ = nullptr;
    GraphicControl* cancelControl_ = nullptr;
    HWND tooltip_ = nullptr;
    bool showHint_ = false;
    Control* activeControl_ = nullptr;
    HWND lastFocus_ = nullptr;  // focus kept while the window is inactive
    int handlerDepth_ = 0;
    bool closePending_ = false;
    int nextControlId_ = 100;  // clear of IDOK, IDCANCEL and the other dialog ids
};

}  // namespace parcelo::ui
