/*
 * A child window of the form's own panel class that also acts as a Container for the controls
 * placed on it, receiving its messages in HandleMessage. After the base class rescales, ApplyDpi
 * also rescales the panel's graphics.
 */
#include "ui/panel.h"

#include "ui/form.h"

namespace parcelo::ui {

void Panel::Create(Container& parent, const Rect& bounds, bool visible) {
    // The host form is set before the handle exists, so the creation path can already reach it.
    SetHostForm(parent.HostForm());
    CreateParams params{Form::PanelClassName(), WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0u),
                        WS_EX_CONTROLPARENT};
    params.createParam = static_cast<Container*>(this);
    params.subclass = false;  // the layer's own class: its messages come to HandleMessage
    CreateHandle(parent, bounds, params);
}

void Panel::ApplyDpi() {
    Control::ApplyDpi();
    ApplyDpiToGraphics();
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCDESTROY is the last message a window gets, so the panel detaches there before the
    // message goes on to Container.
    if (message == WM_NCDESTROY) Detach();
    return Container::HandleMessage(message, wParam, lParam);
}

}  // namespace parcelo::ui
