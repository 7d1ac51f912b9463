// POSIX file streams: open(2) with 64-bit offsets, regular files only, the share modes kept
// by advisory locks (share_lock.h).
#include "platform/file_stream.h"

#include "platform/file_kind.h"
#include "platform/posix/share_lock.h"
#include "platform/posix/time_convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parcelo::platform {

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit");

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The reason given when another open keeps this one out: Windows' own words for it.
constexpr char kFileInUse[] =
    "The process cannot access the file because it is being used by another process";

// open(2) flags for a valid mode. Never O_TRUNC: a file is emptied only once the share locks
// say it may be written. O_NONBLOCK keeps a FIFO from holding up the open; it means nothing
// for the regular files that are kept.
int OpenFlags(uint16_t mode) {
    if (mode == fmCreate) return O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    const int access = (mode & 3u) == fmOpenRead    ? O_RDONLY
                       : (mode & 3u) == fmOpenWrite ? O_WRONLY
                                                    : O_RDWR;
    return access | O_NONBLOCK | O_CLOEXEC;
}

// Why an open file may not serve as a file stream: empty when it may, and `size` is then
// the file's size.
std::string Refusal(int fd, uint16_t mode, int64_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return ErrorText(errno);
    if (S_ISDIR(st.st_mode)) return ErrorText(EISDIR);
    if (!S_ISREG(st.st_mode)) return NotRegularFileText(TFileKind::Special);
    if (!posix::TakeShareLocks(fd, mode)) return kFileInUse;
    if (mode == fmCreate && st.st_size != 0 && ::ftruncate(fd, 0) != 0) return ErrorText(errno);
    size = mode == fmCreate ? 0 : st.st_size;
    return {};
}

}  // namespace

TFileStream::TFileStream(std::string_view fileName, uint16_t mode)
    : handle_(kNoHandle), fileName_(fileName), mode_(mode) {
    const auto kind = mode == fmCreate ? EFileStreamError::fkCreate : EFileStreamError::fkOpen;
    if (!IsValidOpenMode(mode)) throw EFileStreamError(kind, fileName_, ErrorText(EINVAL));
    int fd;
    do {
        fd = ::open(fileName_.c_str(), OpenFlags(mode), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A socket cannot be opened at all: say what it is rather than "No such device".
        const int error = errno;
        const bool special = FileKindOf(fileName_) == TFileKind::Special;
        throw EFileStreamError(kind, fileName_,
                               special ? NotRegularFileText(TFileKind::Special) : ErrorText(error));
    }
    const std::string refusal = Refusal(fd, mode, openSize_);
    if (!refusal.empty()) {
        ::close(fd);
        throw EFileStreamError(kind, fileName_, refusal);
    }
    handle_ = fd;
}

void TFileStream::Close() noexcept {
    if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
}

size_t TFileStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(static_cast<int>(handle_), out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EStreamError("Stream read error");
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(static_cast<int>(handle_), in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ =
                static_cast<uint32_t>(n < 0 ? errno : ENOSPC);  // nothing taken: the medium is full
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TFileOrigin origin) {
    const int whence = origin == TFileOrigin::Begin     ? SEEK_SET
                       : origin == TFileOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    const off_t pos = ::lseek(static_cast<int>(handle_), offset, whence);
    if (pos < 0) throw EStreamError("Stream seek error");
    return pos;
}

int64_t TFileStream::Position() { return Seek(0, TFileOrigin::Current); }

int64_t TFileStream::Size() {
    struct stat st;
    if (::fstat(static_cast<int>(handle_), &st) != 0) throw EStreamError("Stream read error");
    return st.st_size;
}

void TFileStream::Truncate(int64_t size) {
    if (size < 0 || ::ftruncate(static_cast<int>(handle_), size) != 0)
        throw EStreamError("Stream write error");
    if (Position() > size) Seek(size, TFileOrigin::Begin);
}

void TFileStream::Flush() {
    if (::fsync(static_cast<int>(handle_)) != 0 && (mode_ & 3u) != fmOpenRead)
        throw EStreamError("Stream write error");
}

bool IsDiskFullText(std::string_view reason) {
    return !reason.empty() && (reason == ErrorText(ENOSPC) || reason == ErrorText(EDQUOT));
}

std::string TFileStream::WriteErrorText() const {
    return writeError_ != 0 ? ErrorText(static_cast<int>(writeError_)) : std::string();
}

bool TFileStream::SetLastWriteTime(const TLocalTime& time) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {}};
    return posix::ToTimespec(time, times[1]) && ::futimens(static_cast<int>(handle_), times) == 0;
}

}  // namespace parcelo::platform
