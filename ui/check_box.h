// Check box with its caption.
#pragma once

#include <functional>

#include "ui/control.h"

namespace parcelo::ui {

class CheckBox : public Control {
  public:
    void Create(Container& parent, const Rect& bounds, std::string_view caption);
    bool Checked() const;
    void SetChecked(bool checked);

    std::function<void()> onClick;  // after the user changed the state

    void OnCommand(WORD code) override;
};

}  // namespace parcelo::ui
