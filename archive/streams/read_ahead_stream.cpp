/*
 * Serves reads from a lazily allocated buffer holding filled_ bytes of the base from start_, and
 * Seek moves only this stream's own position. Read copies what the buffer covers and sends a
 * remainder of a buffer's size or more straight to the base. Otherwise it refills the buffer at
 * the position through ReadAt, which seeks the base first.
 */
#include "archive/streams/read_ahead_stream.h"

#include <algorithm>
#include <cstring>

#include "archive/streams/stream_io.h"
#include "platform/file_stream.h"

namespace parcelo {

size_t TZAReadAheadStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const int64_t offset = position_ - start_;
        // A position before start_, or at or past start_ + filled_, is a miss; a backward seek out
        // of the buffer lands here too.
        if (offset >= 0 && offset < static_cast<int64_t>(filled_)) {
            const size_t n = std::min(count - done, filled_ - static_cast<size_t>(offset));
            std::memcpy(out + done, buffer_.get() + offset, n);
            done += n;
            position_ += static_cast<int64_t>(n);
            continue;
        }
        // With 262144 or more bytes still wanted, e.g. a 300 KiB read at a miss, one direct read
        // takes them all and the loop ends, whatever that read returned.
        if (count - done >= kBufferSize) {
            const size_t n = ReadAt(base_, position_, out + done, count - done);
            done += n;
            position_ += static_cast<int64_t>(n);
            break;
        }
        // A refill of 0 bytes means the base has ended at this position.
        if (Fill() == 0) break;
    }
    return done;
}

size_t TZAReadAheadStream::Fill() {
    if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);
    filled_ = 0;  // the old contents are gone even when the read raises
    start_ = position_;
    filled_ = ReadAt(base_, position_, buffer_.get(), kBufferSize);
    return filled_;
}

int64_t TZAReadAheadStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == TSeekOrigin::Begin     ? 0
                         : origin == TSeekOrigin::Current ? position_
                                                          : base_.Size();
    if (offset < -base) throw platform::EStreamError("Stream seek error");
    position_ = base + offset;
    return position_;
}

size_t TZAReadAheadStream::Write(const void*, size_t) {
    throw platform::EStreamError("Stream write error");
}

void TZAReadAheadStream::Truncate(int64_t) { throw platform::EStreamError("Stream write error"); }

void TZAReadAheadStream::Release() {
    buffer_.reset();
    filled_ = 0;
}

}  // namespace parcelo
