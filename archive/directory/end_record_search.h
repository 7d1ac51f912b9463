// The search for the end of central directory record at the tail of an archive stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/format/records.h"
#include "archive/streams/stream.h"

namespace parcelo {

// The end record search reads at most this many bytes from the tail: a 22-byte record with
// the longest possible comment fits in it.
inline constexpr int64_t kEndRecordWindow = 65600;

// A signed executable pads the archive with up to 7 zero bytes before its certificate table.
inline constexpr size_t kMaxCertificatePadding = 7;

struct TEndRecordHit {
    int64_t Position = -1;  // of the record's signature in the stream
    TEndRecord Record;
    std::string Comment;  // CommentLength bytes behind the record
};

// Looks for the end record among the last bytes before `end` (the stream size, or the start
// of a certificate table). Candidates are taken from the end backwards; the first whose
// comment length says exactly how many bytes follow its 22 bytes up to `end` wins. With
// `zeroPadding` above 0 a candidate is also valid when the bytes after its comment up to
// `end` number at most that many and are all zero. A candidate inside the comment of the
// real record thus fails the length test. Returns whether one was found; `hit` is reset first.
// Raises what the stream raises.
bool FindEndRecord(TZAStream& stream, int64_t end, size_t zeroPadding, TEndRecordHit& hit);

}  // namespace parcelo
