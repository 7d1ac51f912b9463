// Push button.
#pragma once

#include <functional>

#include "ui/control.h"

namespace parcelo::ui {

class Button : public Control {
  public:
    void Create(Container& parent, const Rect& bounds, std::string_view caption);
    // Runs the click handler, as a mouse click or Enter/Esc on the form would.
    void Click();
    // Draws the button with the default frame (set by the form for its default button).
    void SetDefaultStyle(bool isDefault);

    std::function<void()> onClick;

    void OnCommand(WORD code) override;
    // Clicks the button while it is shown and enabled.
    bool Press() override;
};

}  // namespace parcelo::ui
