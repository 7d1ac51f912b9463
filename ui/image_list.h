// A list of small images (icons) shared by list views.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace parcelo::ui {

class ImageList {
  public:
    ImageList(int width, int height);
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    HIMAGELIST Handle() const { return handle_; }
    // Adds a copy of `icon` and returns its index, or -1 when `icon` is null or not added.
    // The caller keeps `icon` and may destroy it right away.
    int AddIcon(HICON icon);
    int Count() const;
    // Icons of another size (an empty list: it drops its icons).
    void SetIconSize(int width, int height);
    void Clear();

  private:
    HIMAGELIST handle_;
};

}  // namespace parcelo::ui
