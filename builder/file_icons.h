// The icons of the file list: each row shows its file's icon from ImageList2.
//
// Asking the shell is slow (under Wine a few milliseconds a file), so it is asked once per
// file type: all files of one extension share the icon of the first, except programs and
// icon files, whose icons are their own. The shell is never asked about a path it cannot
// take (MAX_PATH characters or more; under Wine the call then never returns), a name with
// wildcards, or a file that was not found: those rows show the shell's plain document icon.
#pragma once

#include <map>
#include <string>

#include "ui/image_list.h"

namespace parcelo::builder {

class TFileIcons {
  public:
    // `images` must outlive this object.
    explicit TFileIcons(ui::ImageList& images) : images_(images) {}

    // The index in the image list of the icon for `path` (ANSI), adding it when it is new;
    // `found` says whether the file exists. -1 when no icon could be had.
    int ImageFor(const std::string& path, bool found);
    // Forgets the icons known; call it when the image list is emptied.
    void Clear();

  private:
    int Add(HICON icon);
    int Generic();

    ui::ImageList& images_;
    std::map<std::string, int> byKey_;  // upper-case extension, or full path of an own icon
    int generic_ = -2;                  // not asked yet
};

}  // namespace parcelo::builder
