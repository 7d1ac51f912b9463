// POSIX: every part opened with openat(O_NOFOLLOW) from the folder above; a file is deleted
// with unlinkat from its own folder's descriptor once that name is seen to be the file opened.
#include "platform/base_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace parcelo::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

TBelow FromErrno(int error) {
    switch (error) {
        case ENOENT:
            return TBelow::kMissing;
        case ELOOP:    // a link where O_NOFOLLOW met it
        case ENOTDIR:  // a file where a folder was meant
        case EMLINK:   // FreeBSD's word for a link under O_NOFOLLOW
            return TBelow::kNotPlain;
        default:
            return TBelow::kFailed;
    }
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the folders of `parts` but the last from `base` down; `folders` gets each descriptor,
// the last part's folder last (`base` itself when there is only one part, not duplicated).
TBelow OpenWay(int base, const std::vector<std::string>& parts, std::vector<intptr_t>& folders) {
    int at = base;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(at, parts[i].c_str(), kFolderFlags);
        if (next < 0) return FromErrno(errno);
        folders.push_back(next);
        at = next;
    }
    return TBelow::kDone;
}

void CloseAll(std::vector<intptr_t>& folders) {
    for (intptr_t fd : folders)
        if (fd >= 0) ::close(static_cast<int>(fd));
    folders.clear();
}

int LastFolder(int base, const std::vector<intptr_t>& folders) {
    return folders.empty() ? base : static_cast<int>(folders.back());
}

}  // namespace

bool TFileBelow::Read(void* buffer, std::size_t size, std::size_t& read) {
    read = 0;
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
        if (n >= 0) {
            read = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

TBelow TFileBelow::Delete() {
    if (!IsOpen() || folders_.empty() || folders_.back() < 0) {
        Close();
        return TBelow::kFailed;
    }
    const int folder = static_cast<int>(folders_.back());
    struct stat opened, named;
    TBelow result = TBelow::kFailed;
    if (::fstat(static_cast<int>(handle_), &opened) != 0) {
        result = TBelow::kFailed;
    } else if (::fstatat(folder, leaf_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        result = FromErrno(errno);
    } else if (!SameIdentity(opened, named)) {
        result = TBelow::kNotPlain;  // another file took the name since the check
    } else {
        result = ::unlinkat(folder, leaf_.c_str(), 0) == 0 ? TBelow::kDone : FromErrno(errno);
    }
    Close();
    return result;
}

void TFileBelow::Close() {
    if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
    CloseAll(folders_);
    leaf_.clear();
}

TBelow TBaseFolder::Open(std::string_view folder) {
    Close();
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return TBelow::kMissing;
    const int fd = ::open(path.c_str(), kFolderFlags);
    if (fd < 0) return FromErrno(errno);
    handle_ = fd;
    path_ = std::move(path);
    return TBelow::kDone;
}

TBelow TBaseFolder::OpenFile(std::string_view relative, TFileBelow& file) const {
    file.Close();
    const std::vector<std::string> parts = PartsBelow(relative);
    if (!IsOpen()) return TBelow::kFailed;
    if (parts.empty()) return TBelow::kNotPlain;
    const int base = static_cast<int>(handle_);
    std::vector<intptr_t> folders;
    const TBelow way = OpenWay(base, parts, folders);
    if (way != TBelow::kDone) {
        CloseAll(folders);
        return way;
    }
    const int at = LastFolder(base, folders);
    // O_NONBLOCK: a FIFO planted under the name must not hold the open.
    const int fd = ::openat(at, parts.back().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const TBelow result = FromErrno(errno);
        CloseAll(folders);
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        CloseAll(folders);
        return TBelow::kNotPlain;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.handle_ = fd;
    // Delete needs the file's own folder: the base's descriptor is copied when that is the base,
    // so that the file owns every descriptor it closes.
    if (folders.empty()) folders.push_back(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    file.folders_ = std::move(folders);
    file.leaf_ = parts.back();
    file.deletable_ = true;
    return TBelow::kDone;
}

TBelow TBaseFolder::RemoveFolder(std::string_view relative) const {
    const std::vector<std::string> parts = PartsBelow(relative);
    if (!IsOpen()) return TBelow::kFailed;
    if (parts.empty()) return TBelow::kNotPlain;
    const int base = static_cast<int>(handle_);
    std::vector<intptr_t> folders;
    TBelow result = OpenWay(base, parts, folders);
    if (result == TBelow::kDone) {
        const int at = LastFolder(base, folders);
        struct stat st;
        if (::fstatat(at, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            result = FromErrno(errno);
        else if (!S_ISDIR(st.st_mode))
            result = TBelow::kNotPlain;
        // unlinkat never follows the last part: a link put there since is refused (ENOTDIR).
        else if (::unlinkat(at, parts.back().c_str(), AT_REMOVEDIR) != 0)
            result = FromErrno(errno);
    }
    CloseAll(folders);
    return result;
}

TBelow TBaseFolder::RemoveSelf() {
    if (!IsOpen()) return TBelow::kFailed;
    struct stat opened, named;
    TBelow result = TBelow::kFailed;
    if (::fstat(static_cast<int>(handle_), &opened) != 0)
        result = TBelow::kFailed;
    else if (::lstat(path_.c_str(), &named) != 0)
        result = FromErrno(errno);
    else if (!S_ISDIR(named.st_mode) || !SameIdentity(opened, named))
        result = TBelow::kNotPlain;
    else
        result = ::rmdir(path_.c_str()) == 0 ? TBelow::kDone : FromErrno(errno);
    Close();
    return result;
}

void TBaseFolder::Close() {
    if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
}

}  // namespace parcelo::platform
