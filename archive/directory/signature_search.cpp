/*
 * Finds a 4-byte signature in a stream by scanning chunks held in one buffer that survives between
 * calls. Find reuses the buffer when it already covers `from` plus four bytes; otherwise Load
 * refills it from the stream. Consecutive chunks overlap by three bytes, so a signature split
 * across two chunks is still found.
 */
#include "archive/directory/signature_search.h"

#include <algorithm>
#include <cstring>

#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {
constexpr size_t kSignatureSize = 4;
}

TSignatureScanner::TSignatureScanner(TZAStream& stream, uint32_t signature, size_t chunkSize)
    : stream_(stream), chunkSize_(std::max(chunkSize, kSignatureSize)) {
    for (size_t i = 0; i < kSignatureSize; ++i) {
        // Byte i takes bits 8i..8i+7, so the pattern is the signature in little-endian order:
        // 0x11223344 gives the bytes 44 33 22 11.
        pattern_[i] = static_cast<uint8_t>(signature >> (8 * i));
    }
}

void TSignatureScanner::Load(int64_t position, int64_t end) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(chunkSize_), end - position);
    buffer_.resize(static_cast<size_t>(want));
    // The buffer shrinks to the bytes actually read, so a short read near the stream's end leaves
    // fewer bytes than were asked for.
    buffer_.resize(ReadAt(stream_, position, buffer_.data(), buffer_.size()));
    bufferStart_ = position;
}

std::optional<int64_t> TSignatureScanner::Find(int64_t from, int64_t end) {
    TStreamPositionKeeper keep(stream_);
    if (from < 0) from = 0;
    while (end - from >= static_cast<int64_t>(kSignatureSize)) {
        const int64_t held = static_cast<int64_t>(buffer_.size());
        if (from < bufferStart_ ||
            from - bufferStart_ + static_cast<int64_t>(kSignatureSize) > held) {
            Load(from, end);
            if (buffer_.size() < kSignatureSize) return std::nullopt;  // the stream ended early
        }
        const uint8_t* first = buffer_.data() + (from - bufferStart_);
        const uint8_t* last = buffer_.data() + buffer_.size();
        const uint8_t* hit = std::search(first, last, pattern_, pattern_ + kSignatureSize);
        if (hit != last) {
            const int64_t position = bufferStart_ + (hit - buffer_.data());
            // A buffer kept from an earlier call with a larger end can reach past this end, so a
            // hit must still fit before it.
            if (position + static_cast<int64_t>(kSignatureSize) <= end) return position;
            return std::nullopt;
        }
        // The next chunk starts 3 bytes before this one's end: a signature across the border
        // is found there.
        const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(buffer_.size());
        if (bufferEnd >= end) return std::nullopt;
        from = bufferEnd - static_cast<int64_t>(kSignatureSize - 1);
    }
    return std::nullopt;
}

}  // namespace parcelo
