// Positions and sizes of controls, in pixels of their parent's client area.
#pragma once

namespace parcelo::ui {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool Contains(int x, int y) const {
        return x >= left && x < Right() && y >= top && y < Bottom();
    }
};

}  // namespace parcelo::ui
