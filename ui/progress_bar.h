// Progress bar.
#pragma once

#include "ui/control.h"

namespace parcelo::ui {

class ProgressBar : public Control {
  public:
    // `smooth`: a continuous bar instead of blocks.
    void Create(Container& parent, const Rect& bounds, bool smooth = false);
    int Position() const;
    // Clamped to the range, as the bar does.
    void SetPosition(int position);
    int Max() const;
    void SetMax(int max);  // the minimum is 0
};

}  // namespace parcelo::ui
