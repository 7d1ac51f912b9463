/*
 * Turns a picture into window-region rectangles. IsOpaque judges one pixel against the key colour,
 * and RegionRects sweeps each row once, opening a run at an opaque pixel and closing it at the
 * next transparent one.
 */
#include "installer/skin/window_region.h"

namespace parcelo::skin {

bool IsOpaque(uint32_t color, uint32_t keyColor, uint32_t tolerance) {
    // Both values are widened to signed 64 bits so the difference cannot wrap. For example,
    // 0xFFFF00 against 0xFFFFFF differs by 255, which is not opaque at tolerance 255.
    const int64_t difference = static_cast<int64_t>(color) - static_cast<int64_t>(keyColor);
    return (difference < 0 ? -difference : difference) > static_cast<int64_t>(tolerance);
}

std::vector<TRegionRect> RegionRects(const TPicture& bitmap, uint32_t keyColor,
                                     uint32_t tolerance) {
    std::vector<TRegionRect> rects;
    for (int y = 0; y < bitmap.height; ++y) {
        int start = -1;  // the open run's first column; none open at the start of a row
        for (int x = 0; x < bitmap.width; ++x) {
            // Forcing the last column transparent also closes any run still open at the row's end,
            // so no run carries into the next row.
            const bool opaque =
                x != bitmap.width - 1 && IsOpaque(bitmap.At(x, y), keyColor, tolerance);
            if (opaque && start < 0) {
                start = x;
            } else if (!opaque && start >= 0) {
                rects.push_back(TRegionRect{start, y, x, y + 1});
                start = -1;
            }
        }
    }
    return rects;
}

}  // namespace parcelo::skin
