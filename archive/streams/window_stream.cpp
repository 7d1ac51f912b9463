/*
 * Maps window positions onto the base by adding start_; the constructor and Seek keep start_ +
 * position within int64_t. Read and Write share Within, which clips the count to the bytes left in
 * the window and seeks the base before each transfer.
 */
#include "archive/streams/window_stream.h"

#include <algorithm>
#include <cstdint>

#include "archive/streams/seek_target.h"
#include "platform/file_stream.h"

namespace parcelo {

TZAWindowStream::TZAWindowStream(TZAStream& base, int64_t start, int64_t length)
    : base_(base), start_(start), length_(length) {
    if (start < 0 || length < 0 || length > INT64_MAX - start)
        throw platform::EStreamError("Stream seek error");
}

template <typename Transfer>
size_t TZAWindowStream::Within(size_t count, Transfer transfer) {
    // At or past the end nothing reaches the base, not even the seek.
    if (position_ >= length_) return 0;
    // With length 100 and position 90, a 50-byte request becomes 10.
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(length_ - position_), count));
    if (n == 0) return 0;
    base_.Seek(start_ + position_, TSeekOrigin::Begin);
    const size_t done = transfer(n);
    position_ += static_cast<int64_t>(done);
    return done;
}

size_t TZAWindowStream::Read(void* buffer, size_t count) {
    return Within(count, [&](size_t n) { return base_.Read(buffer, n); });
}

size_t TZAWindowStream::Write(const void* buffer, size_t count) {
    return Within(count, [&](size_t n) { return base_.Write(buffer, n); });
}

int64_t TZAWindowStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Positions stay small enough that start_ + position never overflows.
    position_ = SeekTarget(offset, origin, position_, length_, INT64_MAX - start_);
    return position_;
}

void TZAWindowStream::Truncate(int64_t) { throw platform::EStreamError("Stream write error"); }

}  // namespace parcelo
