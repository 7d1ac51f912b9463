// TZAWindowStream: a fixed byte range of another stream seen as a stream of its own, e.g. the
// archive inside a signed executable, whose certificate table follows the archive.
#pragma once

#include <cstdint>

#include "archive/streams/stream.h"

namespace parcelo {

// Positions count from the window's first byte; reads and writes never leave the window (a
// read past its end gives 0 bytes, a write there writes none). The base stream is not owned,
// must outlive the window, and is positioned before every transfer, so others may move it
// in between.
class TZAWindowStream : public TZAStream {
  public:
    // The bytes [start, start + length) of `base`. Raises platform::EStreamError
    // ("Stream seek error") for a negative start or length or an end past 2^63 - 1.
    TZAWindowStream(TZAStream& base, int64_t start, int64_t length);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    // Raises "Stream seek error" for a negative result; a position past the end is allowed.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Position() override { return position_; }
    int64_t Size() override { return length_; }
    // A window has a fixed size: raises "Stream write error".
    void Truncate(int64_t size) override;
    void Flush() override { base_.Flush(); }

  private:
    // Runs `transfer` (a read or a write of n bytes at the base's matching position) for the
    // part of `count` bytes that fits between the position and the window's end.
    template <typename Transfer>
    size_t Within(size_t count, Transfer transfer);

    TZAStream& base_;
    int64_t start_;
    int64_t length_;
    int64_t position_ = 0;
};

}  // namespace parcelo
