/*
 * Push button whose clicks, from the mouse, Enter or Esc, or code, run onClick through the owner
 * form's Fire.
 */
#include "ui/button.h"

#include "ui/form.h"

namespace parcelo::ui {

void Button::Create(Container& parent, const Rect& bounds, std::string_view caption) {
    CreateHandle(parent, bounds,
                 {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, std::string(caption)});
}

void Button::Click() { OwnerForm().Fire(onClick); }

void Button::SetDefaultStyle(bool isDefault) {
    SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

bool Button::Press() {
    if (Visible() && Enabled()) Click();
    // Returns true even when hidden or disabled, so Enter on the button never falls through to the
    // form's default.
    return true;
}

void Button::OnCommand(WORD code) {
    if (code == BN_CLICKED) Click();
}

}  // namespace parcelo::ui
