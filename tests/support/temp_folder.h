// A fresh folder in the system's temporary folder for one test, removed with all its content
// (read-only files included) when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::testing {

class TTempFolder {
  public:
    TTempFolder() {
        // The unique empty file reserves the name; the folder beside it takes the name + ".d".
        reserved_ = platform::CreateTempFile("", "pt");
        path_ = reserved_ + ".d" + platform::PathDelimiter();
        platform::CreateFolders(path_);
    }
    ~TTempFolder() {
        std::error_code ec;
        const std::filesystem::path root(path_);
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            platform::SetAttributes(it->path().string(), 0);
        std::filesystem::remove_all(root, ec);
        platform::RemoveFile(reserved_);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The folder with a trailing separator.
    const std::string& Path() const { return path_; }
    // A name inside the folder.
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  private:
    std::string reserved_;
    std::string path_;
};

}  // namespace parcelo::testing
