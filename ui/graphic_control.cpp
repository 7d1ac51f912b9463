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
    const bool moved = bounds.left != bounds_.left || bounds.top != bounds_.top ||
                       bounds.width != bounds_.width || bounds.height != bounds_.height;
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
}

void GraphicControl::SetHint(const std::string& hint) {
    hint_ = hint;
    UpdateHint();
}

void GraphicControl::UpdateHint() {
    if (!parent_) return;
    Form& form = parent_->HostForm();
    const auto id = reinterpret_cast<UINT_PTR>(this);
    if (!visible_ || hint_.empty()) {
        form.RemoveHint(parent_->ClientHandle(), id);
        return;
    }
    const RECT area = BoundsRect();
    form.AddHint(parent_->ClientHandle(), id, &area, hint_);
}

void GraphicControl::Invalidate() {
    if (parent_) parent_->InvalidateArea(BoundsRect());
}

}  // namespace parcelo::ui
