// The system-independent part of TFileSearch: ownership of the running search.
#include "platform/search.h"

#include <utility>

namespace parcelo::platform {

// Destruction ends any running search.
TFileSearch::~TFileSearch() { Close(); }

// std::exchange leaves the source at -1, so its destructor closes nothing.
TFileSearch::TFileSearch(TFileSearch&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      folder_(std::move(other.folder_)),
      mask_(std::move(other.mask_)),
      excluded_(other.excluded_),
      foldersOnly_(other.foldersOnly_) {}

TFileSearch& TFileSearch::operator=(TFileSearch&& other) noexcept {
    // The self-check keeps Close from ending the very search about to be taken over.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
        folder_ = std::move(other.folder_);
        mask_ = std::move(other.mask_);
        excluded_ = other.excluded_;
        foldersOnly_ = other.foldersOnly_;
    }
    return *this;
}

}  // namespace parcelo::platform
