// A stream over a byte vector that a test can look into and starve: `Bytes` are the stream's
// content, `WriteRoom` the bytes writes may still put down (a full medium: once it runs out,
// writes take fewer than given), `Reads` the bytes read through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "archive/streams/stream.h"
#include "platform/file_stream.h"

namespace parcelo::testing {

class TMemoryStream : public TZAStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override {
        const auto size = static_cast<int64_t>(Bytes.size());
        const size_t n =
            position_ >= size ? 0 : std::min(count, static_cast<size_t>(size - position_));
        if (n) std::memcpy(buffer, Bytes.data() + position_, n);
        position_ += static_cast<int64_t>(n);
        Reads += n;
        return n;
    }
    size_t Write(const void* buffer, size_t count) override {
        const size_t n = std::min(count, WriteRoom);
        WriteRoom -= n;
        const size_t end = static_cast<size_t>(position_) + n;
        if (end > Bytes.size()) Bytes.resize(end);
        if (n) std::memcpy(Bytes.data() + position_, buffer, n);
        position_ += static_cast<int64_t>(n);
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::Begin     ? 0
                             : origin == TSeekOrigin::Current ? position_
                                                              : Size();
        if (base + offset < 0) throw platform::EStreamError("Stream seek error");
        return position_ = base + offset;
    }
    int64_t Position() override { return position_; }
    int64_t Size() override { return static_cast<int64_t>(Bytes.size()); }
    void Truncate(int64_t size) override {
        Bytes.resize(static_cast<size_t>(size));
        position_ = std::min(position_, size);
    }
    void Flush() override {}

    std::vector<uint8_t> Bytes;
    size_t WriteRoom = std::numeric_limits<size_t>::max();
    size_t Reads = 0;

  private:
    int64_t position_ = 0;
};

}  // namespace parcelo::testing
