// Positioned reads and whole writes on an archive stream, as the directory manager needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/streams/stream.h"

namespace parcelo {

// Reads up to `count` bytes at `position` into `buffer`; returns how many were read (fewer
// only at the end of the stream). Leaves the stream behind the bytes read.
size_t ReadAt(TZAStream& stream, int64_t position, void* buffer, size_t count);
// ReadAt from the stream's own position, without a seek.
size_t ReadHere(TZAStream& stream, void* buffer, size_t count);

// Reads exactly `count` bytes at `position`. Raises platform::EStreamError
// ("Stream read error") when fewer are there.
void ReadExactlyAt(TZAStream& stream, int64_t position, void* buffer, size_t count);

// Puts the stream back where it was when the keeper was made (searches promise that).
class TStreamPositionKeeper {
  public:
    explicit TStreamPositionKeeper(TZAStream& stream)
        : stream_(stream), position_(stream.Position()) {}
    ~TStreamPositionKeeper() {
        try {
            stream_.Seek(position_, TSeekOrigin::Begin);
        } catch (...) {
            // A stream that cannot seek back has already failed the operation that moved it.
        }
    }
    TStreamPositionKeeper(const TStreamPositionKeeper&) = delete;
    TStreamPositionKeeper& operator=(const TStreamPositionKeeper&) = delete;

  private:
    TZAStream& stream_;
    int64_t position_;
};

// Reads a run of records front to back through a buffer, so that thousands of small records
// cost a few large reads, and memory stays bounded by the largest record whatever the stream
// claims about its sizes.
class TSequentialReader {
  public:
    // Starts at `position`; reads chunks of `chunkSize` bytes (more when a record is larger).
    TSequentialReader(TZAStream& stream, int64_t position, size_t chunkSize = 1 << 16);

    // The next `count` bytes without consuming them, or nullptr when the stream ends first.
    // Valid until the next call.
    const uint8_t* Peek(size_t count);
    // Consumes `count` bytes that Peek has shown.
    void Advance(size_t count);
    // Stream position of the next byte.
    int64_t Position() const { return position_; }

  private:
    TZAStream& stream_;
    int64_t position_;      // of buffer_[offset_]
    int64_t readPosition_;  // of the byte after buffer_'s end
    size_t chunkSize_;
    std::vector<uint8_t> buffer_;
    size_t offset_ = 0;
};

}  // namespace parcelo
