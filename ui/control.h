// The base of windowed controls: a non-owning handle to a standard Windows control, placed on
// a container of a form. Notifications that Windows sends to the parent come back to the
// control itself (reflection), so each control class turns its own messages into events.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/geometry.h"

namespace parcelo::ui {

class Container;
class Font;
class Form;

class Control {
  public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return handle_; }
    Form& OwnerForm() const;
    Container& ParentContainer() const { return *parent_; }
    int Id() const { return id_; }

    // In the parent's client coordinates at 96 dpi (the form scales them to its resolution).
    Rect Bounds() const { return bounds_; }
    void SetBounds(const Rect& bounds);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::string Text() const;
    void SetText(std::string_view text);
    // Uses `font` (which must outlive the control) instead of the form's default font.
    void SetFont(const Font& font);
    // A tool tip shown while the form's hints are on.
    void SetHint(const std::string& hint);
    void Focus();
    // Places the window and sets its font again at the form's resolution.
    virtual void ApplyDpi();

    // The control whose window is `handle`, or nullptr for windows not made by this layer.
    static Control* FromHandle(HWND handle);

    // Reflected notifications (WM_COMMAND code, WM_NOTIFY, WM_CTLCOLOR*).
    virtual void OnCommand(WORD /*code*/) {}
    virtual LRESULT OnNotify(const NMHDR& /*header*/, bool& /*handled*/) { return 0; }
    // A brush for the control's background, or nullptr for the default.
    virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }
    // Enter on the control while it has the focus: a control that acts on it (a push button
    // presses itself) does so and returns true; false leaves Enter to the form's default.
    virtual bool Press() { return false; }

  protected:
    struct CreateParams {
        const wchar_t* className = nullptr;
        DWORD style = 0;  // WS_CHILD is always added
        DWORD exStyle = 0;
        std::string text = {};
        void* createParam = nullptr;  // lpParam of CreateWindowExW
        bool subclass = true;         // route the window's own messages through WindowProc
    };
    // Makes the window on `parent` at `bounds`, with the form's default font.
    void CreateHandle(Container& parent, const Rect& bounds, const CreateParams& params);
    // Messages of the control's own window (when subclassed); default: the class procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Forgets the window (it is being destroyed) and undoes the subclassing.
    void Detach();

  private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    Container* parent_ = nullptr;
    Rect bounds_;                 // at 96 dpi
    const Font* font_ = nullptr;  // the control's own font; the form's default font when null
    WNDPROC original_ = nullptr;
    int id_ = 0;
};

}  // namespace parcelo::ui
