/*
 * Owns a GDI region handle that starts empty, grows by union with rectangles and is deleted on
 * destruction unless Release handed it over.
 */
#include "ui/region.h"

#include <utility>

namespace parcelo::ui {

Region::Region() : handle_(CreateRectRgn(0, 0, 0, 0)) {}

Region::~Region() {
    if (handle_) DeleteObject(handle_);
}

Region::Region(Region&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

void Region::AddRect(int left, int top, int right, int bottom) {
    HRGN piece = CreateRectRgn(left, top, right, bottom);
    // The union is written back into handle_ itself, and the temporary rectangle region is deleted
    // right after.
    CombineRgn(handle_, handle_, piece, RGN_OR);
    DeleteObject(piece);
}

// After Release or a move, handle_ is null and no point is contained.
bool Region::Contains(int x, int y) const { return handle_ && PtInRegion(handle_, x, y); }

HRGN Region::Release() { return std::exchange(handle_, nullptr); }

}  // namespace parcelo::ui
