// Image: a bitmap drawn on its container; clickable, with a cursor of its own. An image
// without a bitmap is an invisible hot area.
#pragma once

#include "ui/graphic_control.h"

namespace parcelo::ui {

class Image : public GraphicControl {
  public:
    ~Image() override;
    void Create(Container& parent, const Rect& bounds);
    // Loads the bitmap resource `name` of the program; throws when it is missing.
    void LoadBitmapResource(HINSTANCE instance, const wchar_t* name);
    // Shows `bitmap`; the image owns it from then on.
    void SetBitmap(HBITMAP bitmap);
    HBITMAP Bitmap() const { return bitmap_; }
    // Scales the bitmap to the control's size instead of drawing it at its own size.
    void SetStretch(bool stretch);

    void Paint(HDC dc) override;

  private:
    HBITMAP bitmap_ = nullptr;
    bool stretch_ = false;
};

}  // namespace parcelo::ui
