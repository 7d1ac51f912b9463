// TZAReadAheadStream: reads another stream through a buffer of its own, so that the many small
// reads and seeks of an extraction pass (a local header, a skip over its name, a few bytes of
// data, the next header right behind) cost one system call per buffer instead of several per
// entry. Reads at least as large as the buffer go straight through.
//
// Made for reading: the stream beneath is not changed while it is in use. Its position is
// set before every read from it, so others may move it in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/streams/stream.h"

namespace parcelo {

class TZAReadAheadStream : public TZAStream {
  public:
    static constexpr size_t kBufferSize = 256 << 10;

    explicit TZAReadAheadStream(TZAStream& base) : base_(base) {}

    // Raises what the stream beneath raises.
    size_t Read(void* buffer, size_t count) override;
    // Moves the position without touching the stream beneath (End asks it for its size).
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Position() override { return position_; }
    int64_t Size() override { return base_.Size(); }
    // Writing is not what this stream is for: raises the platform's stream write error.
    size_t Write(const void* buffer, size_t count) override;
    void Truncate(int64_t size) override;
    void Flush() override {}

    // Frees the buffer (it comes back on the next read).
    void Release();

  private:
    // Fills the buffer from `position_`; the number of bytes it holds then.
    size_t Fill();

    TZAStream& base_;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t start_ = 0;  // stream position of buffer_[0]
    size_t filled_ = 0;  // bytes of the buffer that hold data
    int64_t position_ = 0;
};

}  // namespace parcelo
