#include "ui/shape.h"

namespace parcelo::ui {

void Shape::Create(Container& parent, const Rect& bounds, COLORREF fill, COLORREF frame) {
    fill_ = fill;
    frame_ = frame;
    GraphicControl::Create(parent, bounds);
}

void Shape::Paint(HDC dc) {
    HBRUSH brush = CreateSolidBrush(fill_);
    HPEN pen = CreatePen(PS_SOLID, 1, frame_);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    const Rect b = Bounds();
    Rectangle(dc, b.left, b.top, b.Right(), b.Bottom());
    // The caller restores the dc, which deselects both before they go.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(brush);
    DeleteObject(pen);
}

}  // namespace parcelo::ui
