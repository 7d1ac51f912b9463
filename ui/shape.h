// Shape: a filled rectangle with a frame, drawn on its container.
#pragma once

#include "ui/graphic_control.h"

namespace parcelo::ui {

class Shape : public GraphicControl {
  public:
    // A rectangle filled with `fill` and framed with a one-pixel line of `frame`.
    void Create(Container& parent, const Rect& bounds, COLORREF fill, COLORREF frame);
    void Paint(HDC dc) override;

  private:
    COLORREF fill_ = RGB(255, 255, 255);
    COLORREF frame_ = RGB(0, 0, 0);
};

}  // namespace parcelo::ui
