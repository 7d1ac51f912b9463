/*
 * Auto check box: Windows toggles the state itself on a click, so onClick reads the new state
 * through Checked.
 */
#include "ui/check_box.h"

#include "ui/form.h"

namespace parcelo::ui {

void CheckBox::Create(Container& parent, const Rect& bounds, std::string_view caption) {
    CreateHandle(parent, bounds,
                 {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, std::string(caption)});
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::OnCommand(WORD code) {
    // BN_CLICKED comes after the toggle, for the mouse and for the Space key alike.
    if (code == BN_CLICKED) OwnerForm().Fire(onClick);
}

}  // namespace parcelo::ui
