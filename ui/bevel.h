// Bevel: an etched line or frame, drawn on its container.
#pragma once

#include "ui/graphic_control.h"

namespace parcelo::ui {

enum class BevelShape { kTopLine, kBottomLine, kBox };

class Bevel : public GraphicControl {
  public:
    void Create(Container& parent, const Rect& bounds, BevelShape shape);
    void Paint(HDC dc) override;

  private:
    BevelShape shape_ = BevelShape::kBox;
};

}  // namespace parcelo::ui
