// The base of windowless controls (label, image, shape, bevel): they have no window of their
// own; their container paints them and gives them mouse events, so they can be truly
// transparent over pictures and bands.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/geometry.h"

namespace parcelo::ui {

class Container;

enum class CursorShape { kDefault, kHand };

class GraphicControl {
  public:
    GraphicControl() = default;
    virtual ~GraphicControl();
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;

    // Places the control on `parent`; it lies over the graphic controls placed before it.
    void Create(Container& parent, const Rect& bounds);

    const Rect& Bounds() const { return bounds_; }
    RECT BoundsRect() const {
        return RECT{bounds_.left, bounds_.top, bounds_.Right(), bounds_.Bottom()};
    }
    void SetBounds(const Rect& bounds);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    CursorShape Cursor() const { return cursor_; }
    void SetCursor(CursorShape cursor) { cursor_ = cursor; }
    // A tool tip over the control's area, shown while the form's hints are on and the control
    // is visible.
    void SetHint(const std::string& hint);

    // Events, run as handlers of the form. Mouse positions are relative to the control.
    std::function<void()> onClick;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void()> onMouseLeave;

    // Draws the control on `dc` in the container's client coordinates. The container's
    // default font is selected; the dc's state is restored afterwards.
    virtual void Paint(HDC dc) = 0;

    // Called by a container that goes away before its controls.
    void ParentGone() { parent_ = nullptr; }

  protected:
    Container* Parent() const { return parent_; }
    // Repaints the control's area.
    void Invalidate();

  private:
    // Registers the hint over the control's area, or takes it away while the control is hidden.
    void UpdateHint();

    Container* parent_ = nullptr;
    Rect bounds_;
    std::string hint_;
    bool visible_ = true;
    CursorShape cursor_ = CursorShape::kDefault;
};

}  // namespace parcelo::ui
