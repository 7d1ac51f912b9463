#include "archive/directory/end_record_search.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "archive/format/byte_cursor.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {

// Whether the bytes [from, to) of `tail` are all zero.
bool AllZero(const std::vector<uint8_t>& tail, size_t from, size_t to) {
    return std::all_of(tail.begin() + static_cast<ptrdiff_t>(from),
                       tail.begin() + static_cast<ptrdiff_t>(to), [](uint8_t b) { return b == 0; });
}

}  // namespace

bool FindEndRecord(TZAStream& stream, int64_t end, size_t zeroPadding, TEndRecordHit& hit) {
    hit = TEndRecordHit{};
    if (end <= 0) return false;
    const int64_t window =
        std::min<int64_t>(end, kEndRecordWindow + static_cast<int64_t>(zeroPadding));
    const int64_t base = end - window;
    std::vector<uint8_t> tail(static_cast<size_t>(window));
    tail.resize(ReadAt(stream, base, tail.data(), tail.size()));
    // The candidate must be judged against `end`; a stream shorter than it announced has
    // no tail to judge.
    if (static_cast<int64_t>(tail.size()) != window) return false;

    const uint32_t signature = zip::kEndRecordSignature;
    size_t nearest = 0;  // the fallback: 1 + the position of the last whole candidate
    for (size_t i = tail.size(); i-- > 3;) {
        // From the end backwards, the last signature byte first: most positions fail on it.
        if (tail[i] != static_cast<uint8_t>(signature >> 24) ||
            tail[i - 1] != static_cast<uint8_t>(signature >> 16) ||
            tail[i - 2] != static_cast<uint8_t>(signature >> 8) ||
            tail[i - 3] != static_cast<uint8_t>(signature)) {
            continue;
        }
        const size_t at = i - 3;
        const size_t behind = tail.size() - at;
        ByteReader in(tail.data() + at, behind);
        TEndRecord record;
        std::string comment;
        const bool whole = DecodeEndRecord(in, record, comment);
        const size_t after = in.Remaining();
        if (!whole || (after != 0 &&
                       (after > zeroPadding || !AllZero(tail, tail.size() - after, tail.size())))) {
            const bool cut = !whole && behind >= zip::kEndRecordSize;
            if (nearest == 0 && (cut || (whole && after <= kMaxStrayBytes))) nearest = at + 1;
            continue;
        }
        hit.Position = base + static_cast<int64_t>(at);
        hit.Record = record;
        hit.Comment = std::move(comment);
        hit.Exact = true;
        return true;
    }
    if (nearest == 0) return false;
    const size_t at = nearest - 1;
    ByteReader in(tail.data() + at, tail.size() - at);
    DecodeEndRecord(in, hit.Record, hit.Comment);
    // A cut comment keeps the bytes that are there.
    const size_t commentStart = at + zip::kEndRecordSize;
    const size_t commentLength =
        std::min<size_t>(hit.Record.CommentLength, tail.size() - commentStart);
    hit.Comment.assign(reinterpret_cast<const char*>(tail.data()) + commentStart, commentLength);
    hit.Position = base + static_cast<int64_t>(at);
    return true;
}

}  // namespace parcelo
