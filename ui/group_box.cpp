/*
 * Draws a group box: the caption is measured in the selected font and placed 8 pixels in, and the
 * etched frame starts half the text height down, so its top line runs through the caption.
 */
#include "ui/group_box.h"

#include "ui/text.h"

namespace parcelo::ui {

void GroupBox::Create(Container& parent, const Rect& bounds, std::string_view caption) {
    caption_ = caption;
    GraphicControl::Create(parent, bounds);
}

void GroupBox::SetCaption(std::string_view caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Invalidate();
}

void GroupBox::Paint(HDC dc) {
    // The container's font is selected: the caption uses it, as a group box window would.
    const std::wstring text = Utf8ToWide(caption_);
    RECT caption{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const Rect b = Bounds();
    // Example: a caption measuring 50 by 13 leaves a gap 54 wide from 8 pixels in, and the frame
    // top lies 6 pixels below the box top.
    const int textWidth = caption.right, textHeight = caption.bottom;
    caption = RECT{b.left + 8, b.top, b.left + 8 + textWidth + 4, b.top + textHeight};
    RECT frame{b.left, b.top + textHeight / 2, b.Right(), b.Bottom()};
    // The frame leaves a gap behind the caption.
    ExcludeClipRect(dc, caption.left, caption.top, caption.right, caption.bottom);
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    // Clipping is reset so the caption itself is not excluded when drawn.
    SelectClipRgn(dc, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    caption.left += 2;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
              DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace parcelo::ui
