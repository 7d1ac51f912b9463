// What the backends of base_folder.h share: the moves and the split of a relative name.
#include "platform/base_folder.h"

#include <utility>

namespace parcelo::platform {

// Scans to one past the end so the last part is cut there too. Example: "a\b/c" gives a, b, c;
// "a//b", "/a", "a/" or "" each hold an empty part and give nothing, as does any "." or ".." part.
std::vector<std::string> PartsBelow(std::string_view relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '\\' && relative[i] != '/') continue;
        const std::string_view part = relative.substr(start, i - start);
        if (part.empty() || part == "." || part == "..") return {};
        parts.emplace_back(part);
        start = i + 1;
    }
    return parts;
}

// Starts from the default members (no handle, no folders), so the assignment's Close has nothing
// to release.
TFileBelow::TFileBelow(TFileBelow&& other) noexcept { *this = std::move(other); }

TFileBelow& TFileBelow::operator=(TFileBelow&& other) noexcept {
    if (this == &other) return *this;
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
    folders_ = std::move(other.folders_);
    // Leaves the source with no folder handles, so its Close cannot touch those now held here.
    other.folders_.clear();
    leaf_ = std::move(other.leaf_);
    deletable_ = other.deletable_;
    return *this;
}

TBaseFolder::TBaseFolder(TBaseFolder&& other) noexcept { *this = std::move(other); }

TBaseFolder& TBaseFolder::operator=(TBaseFolder&& other) noexcept {
    if (this == &other) return *this;
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    finalPath_ = std::move(other.finalPath_);
    deletable_ = other.deletable_;
    return *this;
}

}  // namespace parcelo::platform
