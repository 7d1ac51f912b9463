/*
 * Creates and wraps standard Windows controls. CreateHandle makes the window on its container with
 * a control ID from the form and bounds scaled from 96 dpi. It tags the window with a property
 * pointing at the Control, which FromHandle uses to pass notifications back to it. Subclassing
 * sends the window's own messages through SubclassProc into WindowProc, inside the form's Guard.
 * Detach undoes both the tag and the subclassing, at WM_NCDESTROY or when the Control is destroyed
 * first.
 */
#include "ui/control.h"

#include <commctrl.h>

#include "platform/exception.h"
#include "ui/container.h"
#include "ui/font.h"
#include "ui/form.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {
constexpr wchar_t kControlProp[] = L"Parcelo.Control";
}

Control::~Control() { Detach(); }

Form& Control::OwnerForm() const { return parent_->HostForm(); }

Control* Control::FromHandle(HWND handle) {
    return handle ? static_cast<Control*>(GetPropW(handle, kControlProp)) : nullptr;
}

void Control::CreateHandle(Container& parent, const Rect& bounds, const CreateParams& params) {
    parent_ = &parent;
    Form& form = parent.HostForm();
    // For a child window the ID goes in the menu parameter of CreateWindowExW.
    id_ = form.NextControlId();
    bounds_ = bounds;
    const Rect at = form.Scale(bounds);
    handle_ = CreateWindowExW(params.exStyle, params.className, Utf8ToWide(params.text).c_str(),
                              params.style | WS_CHILD | WS_CLIPSIBLINGS, at.left, at.top, at.width,
                              at.height, parent.ClientHandle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                              form.App().Instance(), params.createParam);
    // On failure the Control keeps parent_ and id_ but has no handle, so a later Detach does
    // nothing.
    if (!handle_) throw platform::Exception("Cannot create a window control");
    // The property is set only after creation, so messages sent during CreateWindowExW find no
    // Control and are not passed back to it.
    SetPropW(handle_, kControlProp, this);
    if (params.subclass) {
        // SetWindowLongPtrW returns the class procedure, which is kept so that unhandled messages
        // can be passed on to it.
        original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::SubclassProc)));
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(form.DefaultFont().Handle()), FALSE);
}

void Control::Detach() {
    if (!handle_) return;
    // The procedure is restored only when this Control subclassed the window, so the window does
    // not keep calling SubclassProc after the Control is gone.
    if (original_) SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    RemovePropW(handle_, kControlProp);
    original_ = nullptr;
    handle_ = nullptr;
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* self = FromHandle(hwnd);
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // original_ is read before Detach clears it, because the class procedure still needs
        // WM_NCDESTROY.
        WNDPROC original = self->original_;
        self->Detach();
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }
    LRESULT result = 0;
    self->OwnerForm().Guard([&] { result = self->WindowProc(message, wParam, lParam); });
    return result;
}

LRESULT Control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProc(message, wParam, lParam);
}

LRESULT Control::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A control that is not subclassed has no original_, so DefWindowProcW is used instead.
    return original_ ? CallWindowProcW(original_, handle_, message, wParam, lParam)
                     : DefWindowProcW(handle_, message, wParam, lParam);
}

void Control::SetBounds(const Rect& bounds) {
    bounds_ = bounds;
    const Rect at = OwnerForm().Scale(bounds);
    MoveWindow(handle_, at.left, at.top, at.width, at.height, TRUE);
}

void Control::ApplyDpi() {
    // SetBounds scales the stored 96-dpi bounds again at the form's current resolution.
    SetBounds(bounds_);
    const Font& font = font_ ? *font_ : OwnerForm().DefaultFont();
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
}

bool Control::Visible() const { return (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }
// SW_SHOWNA shows the window without activating it.
void Control::SetVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }
bool Control::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
void Control::SetEnabled(bool enabled) { EnableWindow(handle_, enabled); }

std::string Control::Text() const {
    // The count that GetWindowTextW returns sets the final size, e.g. a length of 10 allocates 11
    // characters and keeps only what was copied.
    const int length = GetWindowTextLengthW(handle_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), length + 1)));
    return WideToUtf8(text);
}

void Control::SetText(std::string_view text) { SetWindowTextW(handle_, Utf8ToWide(text).c_str()); }

void Control::SetFont(const Font& font) {
    font_ = &font;
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
}

void Control::SetHint(const std::string& hint) {
    // The tool is registered on the parent's window, with the control's handle as its ID.
    OwnerForm().AddHint(parent_->ClientHandle(), reinterpret_cast<UINT_PTR>(handle_), nullptr,
                        hint);
}

void Control::Focus() { SetFocus(handle_); }

}  // namespace parcelo::ui
