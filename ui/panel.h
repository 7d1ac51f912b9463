// A plain child window that holds controls: the body of a tab sheet or a notebook page.
#pragma once

#include "ui/container.h"
#include "ui/control.h"

namespace parcelo::ui {

class Panel : public Control, public Container {
  public:
    void Create(Container& parent, const Rect& bounds, bool visible = true);
    void ApplyDpi() override;

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace parcelo::ui
