/*
 * Draws an etched edge within the bevel's bounds during the container's paint pass: only the top,
 * only the bottom, or all four sides, by shape.
 */
#include "ui/bevel.h"

namespace parcelo::ui {

void Bevel::Create(Container& parent, const Rect& bounds, BevelShape shape) {
    shape_ = shape;
    GraphicControl::Create(parent, bounds);
}

void Bevel::Paint(HDC dc) {
    RECT r = BoundsRect();
    const UINT edges = shape_ == BevelShape::kTopLine      ? BF_TOP
                       : shape_ == BevelShape::kBottomLine ? BF_BOTTOM
                                                           : BF_RECT;
    DrawEdge(dc, &r, EDGE_ETCHED, edges);
}

}  // namespace parcelo::ui
