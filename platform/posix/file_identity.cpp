// POSIX: the device and inode numbers stat(2) reports.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <string>

namespace parcelo::platform {

// stat follows links, so a link reports the device, inode and size of the file it points to. An
// empty path or a failing stat gives nothing, and a folder's size is always reported as 0 rather
// than st_size.
std::optional<TFileIdentityAndSize> FileIdentityAndSizeOf(std::string_view path) {
    struct stat st;
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
    return TFileIdentityAndSize{
        {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
        S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size)};
}

// Same lookup as above, keeping only the device and inode pair.
std::optional<TFileIdentity> FileIdentityOf(std::string_view path) {
    const auto facts = FileIdentityAndSizeOf(path);
    if (!facts) return std::nullopt;
    return facts->Identity;
}

}  // namespace parcelo::platform
