// Group box: a captioned etched frame drawn on its container. The controls inside it are the
// container's own, placed over the frame.
#pragma once

#include <string>

#include "ui/graphic_control.h"

namespace parcelo::ui {

class GroupBox : public GraphicControl {
  public:
    void Create(Container& parent, const Rect& bounds, std::string_view caption);
    const std::string& Caption() const { return caption_; }
    // Changes the caption and repaints the box.
    void SetCaption(std::string_view caption);
    void Paint(HDC dc) override;

  private:
    std::string caption_;
};

}  // namespace parcelo::ui
