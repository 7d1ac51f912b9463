#include "ui/graphic_control.h"

#include "ui/container.h"
#include "ui/form.h"

namespace parcelo::ui {

GraphicControl::~GraphicControl() {
    if (parent_) parent_->RemoveGraphic(*this);
}

void GraphicControl::Create(Container& parent, const Rect& bounds) {
    parent_ = &parent;
    bounds_ = bounds;
    parent.AddGraphic(*this);
    Invalidate();
}

void GraphicControl::SetBounds(const Rect& bounds) {
    Invalidate();
    bounds_ = bounds;
    Invalidate();
}

void GraphicControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Invalidate();
}

void GraphicControl::SetHint(const std::string& hint) {
    if (!parent_) return;
    const RECT area = BoundsRect();
    parent_->HostForm().AddHint(parent_->ClientHandle(), reinterpret_cast<UINT_PTR>(this), &area,
                                hint);
}

void GraphicControl::Invalidate() {
    if (parent_) parent_->InvalidateArea(BoundsRect());
}

}  // namespace parcelo::ui
