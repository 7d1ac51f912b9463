// A window region built from rectangles, for shaped windows.
#pragma once

#include <windows.h>

namespace parcelo::ui {

class Region {
  public:
    // An empty region.
    Region();
    ~Region();
    Region(Region&& other) noexcept;
    Region& operator=(Region&&) = delete;
    Region(const Region&) = delete;

    // Unites the rectangle from (left, top) to (right, bottom), edges right and bottom excluded.
    void AddRect(int left, int top, int right, int bottom);
    bool Contains(int x, int y) const;
    HRGN Handle() const { return handle_; }
    // Hands the region over (to SetWindowRgn); this object is empty afterwards.
    HRGN Release();

  private:
    HRGN handle_;
};

}  // namespace parcelo::ui
