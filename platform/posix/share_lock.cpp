#include "platform/posix/share_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/file_stream.h"

namespace parcelo::platform::posix {
namespace {

// The lock bytes, far past any file's data and the ranges programs lock for their records:
// kAccess + 0 reads, kAccess + 1 writes, kDeny + 0 denies reading, kDeny + 1 denies writing.
constexpr off_t kLockBase = 0x7FFFFFFFFFFF0000;
constexpr int kAccess = 0, kDeny = 2;

struct TBits {
    bool read = false, write = false;
};

// One fcntl on the byte range [first, last]; `type` F_RDLCK to take, F_WRLCK to look for any
// other lock there. -1 when the system refuses.
int Lock(int fd, int command, short type, int first, int last, struct flock& lock) {
    lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + first;
    lock.l_len = last - first + 1;
    int result;
    do {
        result = ::fcntl(fd, command, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Takes shared locks on the bytes `first` (when `a`) and `first + 1` (when `b`). False when
// the system has no such locks.
bool Take(int fd, int first, bool a, bool b) {
    struct flock lock;
    if (a && b) return Lock(fd, F_OFD_SETLK, F_RDLCK, first, first + 1, lock) == 0;
    if (a) return Lock(fd, F_OFD_SETLK, F_RDLCK, first, first, lock) == 0;
    if (b) return Lock(fd, F_OFD_SETLK, F_RDLCK, first + 1, first + 1, lock) == 0;
    return true;
}

// Whether another open holds a lock on byte `first` (when `a`) or `first + 1` (when `b`).
bool Held(int fd, int first, bool a, bool b) {
    struct flock lock;
    const auto other = [&](int from, int to) {
        return Lock(fd, F_OFD_GETLK, F_WRLCK, from, to, lock) == 0 && lock.l_type != F_UNLCK;
    };
    if (a && b) return other(first, first + 1);
    if (a) return other(first, first);
    if (b) return other(first + 1, first + 1);
    return false;
}

}  // namespace

bool TakeShareLocks(int fd, uint16_t mode) {
    TBits access, deny;
    if (mode == fmCreate) {
        access = deny = {true, true};
    } else {
        const unsigned a = mode & 3u;
        access = {a == fmOpenRead || a == fmOpenReadWrite,
                  a == fmOpenWrite || a == fmOpenReadWrite};
        const unsigned share = mode & 0x70u;
        deny = {share == fmShareCompat || share == fmShareExclusive || share == fmShareDenyRead,
                share == fmShareCompat || share == fmShareExclusive || share == fmShareDenyWrite};
    }
    // Ours first, then theirs: a file system without these locks is used as it is.
    if (!Take(fd, kAccess, access.read, access.write) || !Take(fd, kDeny, deny.read, deny.write))
        return true;
    // What we use must not be denied; what we deny must not be in use.
    return !Held(fd, kDeny, access.read, access.write) && !Held(fd, kAccess, deny.read, deny.write);
}

}  // namespace parcelo::platform::posix
