/*
 * Maps files to image-list indexes and asks the shell once per key. Programs and icon files are
 * keyed by their uppercased path, all others by "." plus their uppercased extension, so every
 * ".TXT" file shares one image. Unusable paths get a generic image, made on first need.
 */
#include "builder/file_icons.h"

#include <windows.h>

#include <string_view>

#include "common/shell/shell_services.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace parcelo::builder {
namespace {

constexpr int kIconSize = 16;

// Extensions whose files carry icons of their own: programs and icon files.
bool OwnIcon(std::string_view extension) {
    for (std::string_view own : {"EXE", "SCR", "ICO"})
        if (extension == own) return true;
    return false;
}

}  // namespace

// A failed icon lookup is cached as the generic image too, so that key never asks the shell again.
int TFileIcons::ImageFor(const std::string& path, bool found) {
    if (!found || path.size() >= MAX_PATH || path.find_first_of("*?") != std::string::npos)
        return Generic();
    const std::string_view name = platform::ExtractFileName(path);
    const size_t dot = name.find_last_of('.');
    const std::string extension = platform::AnsiUpper(
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    const std::string key = OwnIcon(extension) ? platform::AnsiUpper(path) : "." + extension;
    const auto known = byKey_.find(key);
    if (known != byKey_.end()) return known->second;
    HICON icon = shell::AssociatedIcon(path);
    const int image = icon ? Add(icon) : Generic();
    byKey_.emplace(key, image);
    return image;
}

void TFileIcons::Clear() {
    byKey_.clear();
    // -2 means the generic image is not made yet; -1 means the shell had no generic icon.
    generic_ = -2;
}

int TFileIcons::Add(HICON icon) {
    const int image = images_.AddIcon(icon);
    DestroyIcon(icon);  // the image list holds its own copy
    return image;
}

int TFileIcons::Generic() {
    if (generic_ == -2) {
        HICON icon = shell::GenericFileIcon(kIconSize);
        generic_ = icon ? Add(icon) : -1;
    }
    return generic_;
}

}  // namespace parcelo::builder
