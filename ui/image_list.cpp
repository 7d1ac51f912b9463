/*
 * Owns one image list of 32-bit icons with masks, starting empty and growing 16 images at a time.
 */
#include "ui/image_list.h"

namespace parcelo::ui {

ImageList::ImageList(int width, int height)
    : handle_(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 16)) {}

ImageList::~ImageList() {
    if (handle_) ImageList_Destroy(handle_);
}

// A null icon gives -1 without touching the list.
int ImageList::AddIcon(HICON icon) { return icon ? ImageList_AddIcon(handle_, icon) : -1; }

int ImageList::Count() const { return ImageList_GetImageCount(handle_); }

void ImageList::SetIconSize(int width, int height) {
    ImageList_SetIconSize(handle_, width, height);
}

void ImageList::Clear() { ImageList_RemoveAll(handle_); }

}  // namespace parcelo::ui
