// POSIX files and folders by name. Attributes are synthesised from stat(2) (see files.h).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "platform/posix/attributes.h"
#include "platform/posix/time_convert.h"

namespace parcelo::platform {

namespace {

// Empty names fail before stat is called, and stat follows symbolic links, so every check built on
// this one describes the file a link names.
bool StatOf(std::string_view name, struct stat& st) {
    return !name.empty() && ::stat(std::string(name).c_str(), &st) == 0;
}

// Strips trailing "/" (never the root's own).
std::string WithoutTrailingSlash(std::string_view path) {
    // Only the trailing run of slashes goes: "a/b//" becomes "a/b", while "/" stays "/" because
    // the loop stops at one character.
    std::string s(path);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

bool FileExists(std::string_view fileName) {
    struct stat st;
    // Anything that is not a folder counts here, devices, FIFOs and sockets included, which
    // IsRegularFile would reject.
    return StatOf(fileName, st) && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view path) {
    struct stat st;
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view folder) {
    struct stat st;
    return StatOf(folder, st) && S_ISDIR(st.st_mode);
}

uint32_t GetAttributes(std::string_view fileName) {
    struct stat st;
    // Any stat failure, an empty name included, reports kInvalidAttributes rather than zero.
    if (!StatOf(fileName, st)) return kInvalidAttributes;
    return posix::AttributesOf(st);
}

bool SetAttributes(std::string_view fileName, uint32_t attributes) {
    struct stat st;
    if (!StatOf(fileName, st)) return false;
    // Only the permission bits are kept and only write bits change: 0644 with faReadOnly becomes
    // 0444, and 0444 without it becomes 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & faReadOnly)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // When the mode already matches, chmod is skipped and the call still succeeds.
    return mode == (st.st_mode & 07777) || ::chmod(std::string(fileName).c_str(), mode) == 0;
}

std::optional<TLocalTime> GetLastWriteTime(std::string_view fileName) {
    struct stat st;
    if (!StatOf(fileName, st)) return std::nullopt;
    return posix::FromTimespec(st.st_mtim);
}

bool SetLastWriteTime(std::string_view fileName, const TLocalTime& time) {
    // The first entry is the access time, left as it is by UTIME_OMIT; the second, the write time,
    // comes from ToTimespec, and a time it cannot convert fails the call before utimensat.
    struct timespec times[2] = {{0, UTIME_OMIT}, {}};
    return !fileName.empty() && posix::ToTimespec(time, times[1]) &&
           ::utimensat(AT_FDCWD, std::string(fileName).c_str(), times, 0) == 0;
}

bool CreateFolders(std::string_view folder) {
    const std::string path = WithoutTrailingSlash(folder);
    if (path.empty()) return false;
    // An existing folder ends the recursion, so missing ancestors are made parent before child:
    // "a/b/c" makes "a", then "a/b", then "a/b/c".
    if (FolderExists(path)) return true;
    const size_t slash = path.find_last_of('/');
    // slash > 0 keeps the recursion off the root: for "/a" no parent is asked for.
    if (slash != std::string::npos && slash > 0 && !CreateFolders(path.substr(0, slash)))
        return false;
    // EEXIST with a folder now present counts as success, so a concurrent creator of the same
    // folder does not fail this call; umask trims the 0777.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && FolderExists(path));
}

bool RemoveFolder(std::string_view folder) {
    // rmdir removes only an empty folder.
    return !folder.empty() && ::rmdir(WithoutTrailingSlash(folder).c_str()) == 0;
}

bool RemoveFile(std::string_view fileName) {
    struct stat st;
    const std::string name(fileName);
    // lstat rather than stat: a link to a folder is itself unlinked, while a real folder is
    // refused.
    return !name.empty() && ::lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           ::unlink(name.c_str()) == 0;
}

bool CopyFileTo(std::string_view source, std::string_view target, bool failIfExists) {
    struct stat st, existing;
    // The source must exist and not be a folder; a link as source copies the file it names.
    if (!StatOf(source, st) || S_ISDIR(st.st_mode) || target.empty()) return false;
    const std::string to(target);
    if (::stat(to.c_str(), &existing) == 0) {
        // Creating the target would empty the source itself when both name one file.
        const bool same = existing.st_dev == st.st_dev && existing.st_ino == st.st_ino;
        // An existing folder as target is always refused, whatever failIfExists says.
        if (failIfExists || same || S_ISDIR(existing.st_mode)) return false;
    }
    bool created = false, copied = false;
    try {
        TFileStream in(source, fmOpenRead | fmShareDenyWrite);
        TFileStream out(to, fmCreate);
        // Set only once both streams are open, so a failure opening either never unlinks a file
        // this call did not create.
        created = true;
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const size_t n = in.Read(buffer.data(), buffer.size());
            // Only a read of zero bytes, the end of the source, marks the copy complete; a short
            // write leaves copied false.
            if (n == 0) {
                copied = true;
                break;
            }
            if (out.Write(buffer.data(), n) != n) break;
        }
    } catch (const EStreamError&) {
        copied = false;
    }
    if (!copied) {
        // A partly written target is removed before failing.
        if (created) ::unlink(to.c_str());
        return false;
    }
    // The copy keeps the source's permissions and time, as CopyFile does.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::chmod(to.c_str(), st.st_mode & 07777);
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return true;
}

bool SameFile(std::string_view a, std::string_view b) {
    const std::string other(b);
    // One name is wrapped in a list so both queries share FirstSameFile's rules.
    return FirstSameFile(a, {&other}) != nullptr;
}

const std::string* FirstSameFile(std::string_view a,
                                 const std::vector<const std::string*>& others) {
    if (a.empty()) return nullptr;
    const auto ia = FileIdentityOf(a);
    // ExpandFullPath is lexical, so two names reaching one file through a link match only by
    // identity.
    const std::string fullA = ExpandFullPath(a);
    for (const std::string* b : others) {
        if (b->empty()) continue;
        // Identities where both exist, else the paths: a name not there is only its path.
        const auto ib = ia ? FileIdentityOf(*b) : std::nullopt;
        if (ib ? ia == ib : ExpandFullPath(*b) == fullA) return b;
    }
    return nullptr;
}

bool MoveFileTo(std::string_view source, std::string_view target) {
    struct stat st;
    const std::string from(source), to(target);
    // lstat lets a dangling link itself be moved.
    if (from.empty() || to.empty() || ::lstat(from.c_str(), &st) != 0) return false;
    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0) return false;  // never replace, as MoveFile
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // Only a move across file systems falls back to copying, and folders are never copied.
    if (errno != EXDEV || S_ISDIR(st.st_mode)) return false;
    // If the source cannot be unlinked after the copy, the comma expression removes the new target
    // and yields false.
    return CopyFileTo(from, to, true) && (::unlink(from.c_str()) == 0 || (RemoveFile(to), false));
}

}  // namespace parcelo::platform
