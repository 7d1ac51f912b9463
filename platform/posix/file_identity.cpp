// POSIX: the device and inode numbers stat(2) reports.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <string>

namespace parcelo::platform {

std::optional<TFileIdentity> FileIdentityOf(std::string_view path) {
    struct stat st;
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
    return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace parcelo::platform
