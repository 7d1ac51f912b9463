// The skinned window's shape: CreateRegionFromBitmap's rectangles, one run of opaque pixels of
// one row each. Portable: the Windows window unites them into its region.
#pragma once

#include <cstdint>
#include <vector>

#include "installer/skin/skin_picture.h"

namespace parcelo::skin {

// The key colour and tolerance the skin uses: with them a pixel is transparent exactly when
// its green and blue parts are both 255, whatever its red part (white and the colours
// between white and cyan).
inline constexpr uint32_t kKeyColor = 0xFFFFFF;
inline constexpr uint32_t kTolerance = 255;

// A rectangle from (left, top) to (right, bottom), right and bottom edges excluded.
struct TRegionRect {
    int left, top, right, bottom;
    bool operator==(const TRegionRect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// A pixel of `color` counts as opaque when its COLORREF value differs from `keyColor` by more
// than `tolerance` (as plain numbers).
bool IsOpaque(uint32_t color, uint32_t keyColor, uint32_t tolerance);

// The region of `bitmap`: row by row from the top, each run of opaque pixels from left to
// right as the rectangle from (start, y) to (end, y + 1), where end is the first transparent
// pixel after the run. The last column of every row counts as transparent, so a run reaching
// the right edge ends one column before it. An all-transparent bitmap gives no rectangle.
std::vector<TRegionRect> RegionRects(const TPicture& bitmap, uint32_t keyColor, uint32_t tolerance);

}  // namespace parcelo::skin
