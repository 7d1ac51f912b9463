// The base of windowless controls (label, image, shape, bevel): they have no window of their
// own; their container paints them and gives them mouse events, so they can be truly
// transparent over pictures and bands. One can still be reached by keyboard (SetTabStop).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/geometry.h"

namespace parcelo::ui {

class Container;

enum class CursorShape { kDefault, kHand };

class GraphicControl {
  public:
    GraphicControl();
    virtual ~GraphicControl();
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;

    // Places the control on `parent` at `bounds` (at 96 dpi, scaled to the form's resolution);
    // it lies over the graphic controls placed before it.
    void Create(Container& parent, const Rect& bounds);

    // Where the control is drawn, at the form's resolution.
    const Rect& Bounds() const { return bounds_; }
    RECT BoundsRect() const {
        return RECT{bounds_.left, bounds_.top, bounds_.Right(), bounds_.Bottom()};
    }
    // Places the control at `bounds` given at 96 dpi.
    void SetBounds(const Rect& bounds);
    // Lays the control out again at the form's resolution.
    virtual void ApplyDpi();
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    CursorShape Cursor() const { return cursor_; }
    void SetCursor(CursorShape cursor) { cursor_ = cursor; }
    // A tool tip over the control's area, shown while the form's hints are on and the control
    // is visible.
    void SetHint(const std::string& hint);
    // Puts the control in the form's tab order, after the windowed controls made before this
    // call: a window of no size takes the focus on its behalf. While it has the focus the
    // control shows a focus rectangle, and Enter and Space click it. Hidden, it leaves the
    // tab order.
    void SetTabStop();
    bool Focused() const { return focused_; }
    // Runs the click handler as a mouse click does, while the control is shown.
    void Click();
    // What the control paints: its bounds, and around them the focus rectangle of a tab stop.
    RECT PaintRect() const;

    // Events, run as handlers of the form. Mouse positions are relative to the control.
    std::function<void()> onClick;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void()> onMouseLeave;

    // Draws the control on `dc` in the container's client coordinates. The container's
    // default font is selected; the dc's state is restored afterwards.
    virtual void Paint(HDC dc) = 0;
    // Draws the focus rectangle while the control has the focus.
    void PaintFocus(HDC dc) const;

    // Called by a container that goes away before its controls.
    void ParentGone() { parent_ = nullptr; }

  protected:
    Container* Parent() const { return parent_; }
    // Repaints the control's area.
    void Invalidate();
    // Gives the control a size of its own (at the form's resolution), in its place.
    void SetSize(int width, int height);

  private:
    class TabStop;

    // Registers the hint over the control's area, or takes it away while the control is hidden.
    void UpdateHint();
    void SetFocused(bool focused);
    // Draws the control at `bounds` (at the form's resolution).
    void Place(const Rect& bounds);

    Container* parent_ = nullptr;
    Rect design_;  // at 96 dpi
    Rect bounds_;  // at the form's resolution
    std::string hint_;
    bool visible_ = true;
    bool focused_ = false;
    CursorShape cursor_ = CursorShape::kDefault;
    std::unique_ptr<TabStop> tabStop_;
};

}  // namespace parcelo::ui
