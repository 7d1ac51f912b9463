// TZAMemoryStream: a stream over a growable byte buffer (in-memory archives, tests, fuzzing).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "archive/streams/stream.h"

namespace parcelo {

// Behaves like a file: a position past the end is allowed, a write there fills the gap with
// zeros, a read there gives 0 bytes. Errors raise platform::EStreamError.
class TZAMemoryStream : public TZAStream {
  public:
    TZAMemoryStream() = default;
    explicit TZAMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    // Writes all `count` bytes (or raises std::bad_alloc); none when the end would lie past
    // what this machine's address space can index.
    size_t Write(const void* buffer, size_t count) override;
    // Raises "Stream seek error" for a negative result.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Position() override { return position_; }
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    // Cuts or zero-extends the buffer (std::bad_alloc when memory runs out); a position
    // beyond the new end moves to it.
    void Truncate(int64_t size) override;
    void Flush() override {}

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;  // never negative
};

}  // namespace parcelo
