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

// At most this many stray bytes behind an end record's comment still let it be found.
inline constexpr size_t kMaxStrayBytes = 4096;

struct TEndRecordHit {
    int64_t Position = -1;  // of the record's signature in the stream
    TEndRecord Record;
    std::string Comment;  // CommentLength bytes behind the record, or those there are
    bool Exact = false;   // the comment reaches exactly to the end (padding aside)
};

// Looks for the end record among the last bytes before `end` (the stream size, or the start
// of a certificate table). Candidates are taken from the end backwards; the first whose
// comment length says exactly how many bytes follow its 22 bytes up to `end` wins (Exact).
// With `zeroPadding` above 0 a candidate is also exact when the bytes after its comment up to
// `end` number at most that many and are all zero. A candidate inside the comment of the
// real record thus fails the length test. Without an exact candidate, the last one whose 22
// bytes are whole is taken all the same when its comment is cut off by `end` (a truncated
// archive) or is followed by at most kMaxStrayBytes bytes: the archive is damaged but its
// directory is still the best account of it. Returns whether one was found; `hit` is reset
// first. Raises what the stream raises.
bool FindEndRecord(TZAStream& stream, int64_t end, size_t zeroPadding, TEndRecordHit& hit);

}  // namespace parcelo
