/*
 * Holds a byte vector and a position that may lie past its end. Read copies from the position up
 * to the end, and Write grows the vector to cover what it writes. Seek leaves its bounds to
 * SeekTarget, and Truncate resizes the vector and pulls the position back.
 */
#include "archive/streams/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/streams/seek_target.h"
#include "platform/file_stream.h"

namespace parcelo {

namespace {

// Whether `end` bytes can be held in a vector on this machine (32-bit builds included).
bool Addressable(int64_t end) {
    // Negative ends fail, and the cap is half of size_t's range.
    return end >= 0 && static_cast<uint64_t>(end) <= std::numeric_limits<size_t>::max() / 2;
}

}  // namespace

size_t TZAMemoryStream::Read(void* buffer, size_t count) {
    const int64_t size = Size();
    if (position_ >= size || count == 0) return 0;
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size - position_), count));
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

size_t TZAMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    // Refuses a count that would carry the end past INT64_MAX, before the addition below could
    // overflow.
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(INT64_MAX - position_)) return 0;
    const int64_t end = position_ + static_cast<int64_t>(count);
    if (!Addressable(end)) return 0;
    // resize zero-fills the new bytes, so a write past the end leaves zeros in the gap.
    if (end > Size()) bytes_.resize(static_cast<size_t>(end));
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

int64_t TZAMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = SeekTarget(offset, origin, position_, Size());
    return position_;
}

void TZAMemoryStream::Truncate(int64_t size) {
    if (!Addressable(size)) throw platform::EStreamError("Stream write error");
    bytes_.resize(static_cast<size_t>(size));
    if (position_ > size) position_ = size;
}

}  // namespace parcelo
