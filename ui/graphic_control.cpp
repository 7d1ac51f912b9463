/*
 * Lays out, repaints and gives keyboard focus to windowless controls. Create keeps the 96 dpi
 * rectangle and its scaled copy and registers the control with its container. SetBounds, SetSize
 * and ApplyDpi all end in Place, which repaints the old and new area. A tab stop is a zero-size
 * STATIC window on the same container that passes focus changes and Space to its target, which
 * then draws its focus frame in PaintFocus.
 */
#include "ui/graphic_control.h"

#include "ui/container.h"
#include "ui/control.h"
#include "ui/form.h"

namespace parcelo::ui {
namespace {

// How far the focus rectangle stands off the control, clear of a label's underline.
constexpr int kFocusMargin = 2;

}  // namespace

// The window that holds the focus for a graphic control: no size, so the mouse never meets it.
class GraphicControl::TabStop : public Control {
  public:
    explicit TabStop(GraphicControl& target) : target_(target) {}

    void Create(Container& parent) {
        const Rect& at = target_.design_;
        // With zero size the window joins the tab order but covers nothing the container draws; it
        // starts hidden when its target is hidden.
        CreateHandle(parent, Rect{at.left, at.top, 0, 0},
                     {L"STATIC", (target_.Visible() ? WS_VISIBLE : 0u) | WS_TABSTOP});
    }

    bool Press() override {
        target_.Click();
        return true;
    }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The window's focus becomes the target's focused flag, whose repaint makes PaintFocus
        // draw or erase the frame.
        if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
            target_.SetFocused(message == WM_SETFOCUS);
        else if (message == WM_KEYUP && wParam == VK_SPACE)
            target_.Click();  // on release, as a push button clicks
        return DefaultProc(message, wParam, lParam);
    }

  private:
    GraphicControl& target_;
};

GraphicControl::GraphicControl() = default;

// Leaves the container's list unless the container went first and ParentGone cleared parent_.
GraphicControl::~GraphicControl() {
    if (parent_) parent_->RemoveGraphic(*this);
}

void GraphicControl::Create(Container& parent, const Rect& bounds) {
    parent_ = &parent;
    design_ = bounds;
    bounds_ = parent.HostForm().Scale(bounds);
    parent.AddGraphic(*this);
    Invalidate();
}

void GraphicControl::SetBounds(const Rect& bounds) {
    design_ = bounds;
    // Without a container the rectangle is used as given, unscaled.
    Place(parent_ ? parent_->HostForm().Scale(bounds) : bounds);
}

void GraphicControl::SetSize(int width, int height) {
    // design_ keeps its old size, so ApplyDpi lays out the design size again and a control that
    // sizes itself must call SetSize afterwards, as Label does.
    Place(Rect{bounds_.left, bounds_.top, width, height});
}

void GraphicControl::ApplyDpi() { SetBounds(design_); }

void GraphicControl::Place(const Rect& bounds) {
    const bool moved = bounds.left != bounds_.left || bounds.top != bounds_.top ||
                       bounds.width != bounds_.width || bounds.height != bounds_.height;
    // Invalidating before and after the assignment repaints both the area left and the area taken.
    Invalidate();
    bounds_ = bounds;
    Invalidate();
    if (moved && !hint_.empty()) UpdateHint();
}

void GraphicControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Invalidate();
    if (!hint_.empty()) UpdateHint();
    // Hiding the focused stop hands the focus to the form.
    if (tabStop_ && tabStop_->Handle()) tabStop_->SetVisible(visible);
}

void GraphicControl::SetHint(const std::string& hint) {
    hint_ = hint;
    UpdateHint();
}

void GraphicControl::SetTabStop() {
    // A second call, or a call before Create, does nothing, since the window needs a container.
    if (tabStop_ || !parent_) return;
    tabStop_ = std::make_unique<TabStop>(*this);
    tabStop_->Create(*parent_);
    Invalidate();
}

void GraphicControl::Click() {
    // Through Fire, exceptions reach the error box and close requests wait for the handler to end.
    if (visible_ && onClick && parent_) parent_->HostForm().Fire(onClick);
}

RECT GraphicControl::PaintRect() const {
    RECT r = BoundsRect();
    if (tabStop_) InflateRect(&r, kFocusMargin, kFocusMargin);
    return r;
}

void GraphicControl::PaintFocus(HDC dc) const {
    if (!focused_) return;
    // Every other pixel of the frame inverted: it shows on any picture.
    LOGBRUSH brush{BS_SOLID, 0, 0};
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr);
    // RestoreDC deselects the pen and resets the raster mode before the pen is deleted.
    const int saved = SaveDC(dc);
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetROP2(dc, R2_NOT);
    const RECT r = PaintRect();
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    RestoreDC(dc, saved);
    DeleteObject(pen);
}

void GraphicControl::SetFocused(bool focused) {
    focused_ = focused;
    Invalidate();
}

void GraphicControl::UpdateHint() {
    if (!parent_) return;
    Form& form = parent_->HostForm();
    // The control's address is the tool id, distinct among live controls on one container.
    const auto id = reinterpret_cast<UINT_PTR>(this);
    if (!visible_ || hint_.empty()) {
        form.RemoveHint(parent_->ClientHandle(), id);
        return;
    }
    const RECT area = BoundsRect();
    form.AddHint(parent_->ClientHandle(), id, &area, hint_);
}

void GraphicControl::Invalidate() {
    if (parent_) parent_->InvalidateArea(PaintRect());
}

}  // namespace parcelo::ui
