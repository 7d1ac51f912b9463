/*
 * Adapts a platform file to the archive's stream interface while caching the current position in
 * position_. Successful reads and writes advance the cached value by the bytes actually moved. Any
 * failure, seek or truncation sets it to kUnknown, and Position then asks the file once and caches
 * the answer again.
 */
#include "archive/streams/file_stream.h"

namespace parcelo {

size_t TZAFileStream::Read(void* buffer, size_t count) {
    try {
        const size_t done = file_.Read(buffer, count);
        if (position_ != kUnknown) position_ += static_cast<int64_t>(done);
        return done;
    } catch (...) {
        position_ = kUnknown;  // part may have been read
        throw;
    }
}

size_t TZAFileStream::Write(const void* buffer, size_t count) {
    try {
        const size_t done = file_.Write(buffer, count);
        if (position_ != kUnknown) position_ += static_cast<int64_t>(done);
        return done;
    } catch (...) {
        position_ = kUnknown;
        throw;
    }
}

int64_t TZAFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Any origin other than Begin or Current maps to the file's End.
    const platform::TFileOrigin from = origin == TSeekOrigin::Begin ? platform::TFileOrigin::Begin
                                       : origin == TSeekOrigin::Current
                                           ? platform::TFileOrigin::Current
                                           : platform::TFileOrigin::End;
    position_ = kUnknown;  // stays so when the seek fails
    position_ = file_.Seek(offset, from);
    return position_;
}

int64_t TZAFileStream::Position() {
    // Queries the file only after the cache was invalidated, so repeated calls between moves cost
    // nothing.
    if (position_ == kUnknown) position_ = file_.Position();
    return position_;
}

void TZAFileStream::Truncate(int64_t size) {
    position_ = kUnknown;  // truncation may move the position
    file_.Truncate(size);
}

}  // namespace parcelo
