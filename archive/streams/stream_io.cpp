#include "archive/streams/stream_io.h"

#include <algorithm>

#include "platform/file_stream.h"

namespace parcelo {

size_t ReadAt(TZAStream& stream, int64_t position, void* buffer, size_t count) {
    stream.Seek(position, TSeekOrigin::Begin);
    return ReadHere(stream, buffer, count);
}

size_t ReadHere(TZAStream& stream, void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // A stream may hand out less than asked before its end; only 0 means the end.
    while (done < count) {
        const size_t n = stream.Read(out + done, count - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

void ReadExactlyAt(TZAStream& stream, int64_t position, void* buffer, size_t count) {
    if (ReadAt(stream, position, buffer, count) != count) {
        throw platform::EStreamError("Stream read error");
    }
}

TSequentialReader::TSequentialReader(TZAStream& stream, int64_t position, size_t chunkSize)
    : stream_(stream), position_(position), readPosition_(position), chunkSize_(chunkSize) {}

const uint8_t* TSequentialReader::Peek(size_t count) {
    size_t held = buffer_.size() - offset_;
    if (held < count) {
        // Keep what is unread, then fill behind it up to a chunk or the record, whichever is
        // larger.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(offset_));
        offset_ = 0;
        const size_t want = std::max(count, chunkSize_) - held;
        buffer_.resize(held + want);
        const size_t got = ReadAt(stream_, readPosition_, buffer_.data() + held, want);
        buffer_.resize(held + got);
        readPosition_ += static_cast<int64_t>(got);
        held += got;
        if (held < count) return nullptr;
    }
    return buffer_.data() + offset_;
}

void TSequentialReader::Advance(size_t count) {
    offset_ += count;
    position_ += static_cast<int64_t>(count);
}

}  // namespace parcelo
