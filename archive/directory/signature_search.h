// Forward search for a 4-byte record signature in an archive stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/streams/stream.h"

namespace parcelo {

// Finds the first occurrence of a signature at or after a position, reading the stream in
// chunks. The last chunk read is kept, so a series of searches that moves forward (one per
// local header of a rebuild) reads each byte about once instead of a whole chunk per call.
// Meant for one pass over a stream that does not change meanwhile. Each search leaves the
// stream's position where it was.
class TSignatureScanner {
  public:
    // `chunkSize` at least 4: the bytes read at a time.
    TSignatureScanner(TZAStream& stream, uint32_t signature, size_t chunkSize);

    // The first position p >= `from` whose 4 bytes are the signature and that lies wholly
    // before `end` (a position in the stream, at most its size); none when there is none.
    std::optional<int64_t> Find(int64_t from, int64_t end);

  private:
    // Makes the buffer hold up to chunkSize_ bytes from `position`, but none past `end`.
    void Load(int64_t position, int64_t end);

    TZAStream& stream_;
    uint8_t pattern_[4];
    size_t chunkSize_;
    std::vector<uint8_t> buffer_;
    int64_t bufferStart_ = 0;  // stream position of buffer_[0]; buffer_ empty: nothing held
};

}  // namespace parcelo
