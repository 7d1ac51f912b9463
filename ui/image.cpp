/*
 * Draws an owned bitmap in one of three ways: grown by the form's resolution, stretched to the
 * control, or copied at its own size and cut to the control. A bitmap it holds is deleted when
 * replaced or when the image is destroyed.
 */
#include "ui/image.h"

#include <algorithm>

#include "platform/exception.h"
#include "ui/container.h"
#include "ui/form.h"

namespace parcelo::ui {

Image::~Image() {
    if (bitmap_) DeleteObject(bitmap_);
}

void Image::Create(Container& parent, const Rect& bounds) {
    GraphicControl::Create(parent, bounds);
}

void Image::LoadBitmapResource(HINSTANCE instance, const wchar_t* name) {
    auto* loaded =
        static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) throw platform::Exception("Bitmap resource not found");
    SetBitmap(loaded);
}

void Image::SetBitmap(HBITMAP bitmap) {
    // Passing the bitmap already shown keeps it instead of deleting it.
    if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    Invalidate();
}

void Image::SetStretch(bool stretch) {
    stretch_ = stretch;
    Invalidate();
}

void Image::Paint(HDC dc) {
    if (!bitmap_) return;
    BITMAP info;
    GetObjectW(bitmap_, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    const Rect b = Bounds();
    const int dpi = Parent()->HostForm().Dpi();
    // Stretch wins over resolution scaling; without it, at 144 dpi a 32 by 32 bitmap is drawn
    // about 48 by 48 and clipped to the bounds.
    if (!stretch_ && dpi != kDesignDpi) {
        // A picture drawn for 96 dpi, as large as the form's resolution makes it.
        IntersectClipRect(dc, b.left, b.top, b.Right(), b.Bottom());
        SetStretchBltMode(dc, HALFTONE);
        // HALFTONE stretching needs the brush origin set again after the mode changes.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, b.left, b.top, ScaleToDpi(info.bmWidth, dpi), ScaleToDpi(info.bmHeight, dpi),
                   source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    } else if (stretch_) {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, b.left, b.top, b.width, b.height, source, 0, 0, info.bmWidth, info.bmHeight,
                   SRCCOPY);
    } else {
        // At 96 dpi only the part of the bitmap that fits the bounds is copied.
        BitBlt(dc, b.left, b.top, std::min<int>(b.width, info.bmWidth),
               std::min<int>(b.height, info.bmHeight), source, 0, 0, SRCCOPY);
    }
    // The dc's first bitmap goes back before the dc is deleted, leaving bitmap_ deselected.
    SelectObject(source, old);
    DeleteDC(source);
}

}  // namespace parcelo::ui
