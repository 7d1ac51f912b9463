// POSIX: stat(2) and lstat(2).
#include "platform/file_kind.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace parcelo::platform {

// stat follows links, so a link to a regular file counts as Regular and a dangling link counts as
// None. A FIFO, socket or device is Special.
TFileKind FileKindOf(std::string_view path) {
    struct stat st;
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return TFileKind::None;
    if (S_ISREG(st.st_mode)) return TFileKind::Regular;
    return S_ISDIR(st.st_mode) ? TFileKind::Folder : TFileKind::Special;
}

// lstat looks at the name itself, not the target.
bool IsLink(std::string_view path) {
    struct stat st;
    return !path.empty() && ::lstat(std::string(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string ResolvedPath(std::string_view path) {
    if (path.empty()) return {};
    // With a null buffer realpath allocates the result with malloc, hence the free below. Any
    // failure, such as a missing part, gives an empty string.
    char* real = ::realpath(std::string(path).c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved(real);
    ::free(real);
    return resolved;
}

}  // namespace parcelo::platform
