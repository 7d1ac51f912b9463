// Fuzz target: arbitrary bytes decoded as raw deflate data by our own inflate and by zlib's.
// Both must reach the same verdict with the same output: the whole stream, the same damaged
// point, or the same need for more input. The first byte picks how our decoder is fed (input
// pieces and output room from 1 byte up), the rest is the stream. Output is compared up to a
// cap, so that a small input that expands enormously stays quick.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/codec/compact_inflate.h"

namespace {

using parcelo::TCompactInflate;
constexpr size_t kCap = 4u << 20;

struct TDecoded {
    int verdict = 0;  // 0 wants more input, 1 end, 2 error, 3 reached the cap
    std::vector<uint8_t> output;
    size_t inputLeft = 0;
};

TDecoded Zlib(const uint8_t* data, size_t size) {
    TDecoded result;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    static uint8_t room[1 << 16];
    for (;;) {
        z.next_out = room;
        z.avail_out = sizeof room;
        const int rc = inflate(&z, Z_NO_FLUSH);
        result.output.insert(result.output.end(), room, z.next_out);
        if (result.output.size() >= kCap) {
            result.verdict = 3;
            break;
        }
        if (rc == Z_OK) continue;
        result.verdict = rc == Z_STREAM_END ? 1 : rc == Z_BUF_ERROR ? 0 : 2;
        break;
    }
    result.inputLeft = z.avail_in;
    inflateEnd(&z);
    return result;
}

TDecoded Ours(const uint8_t* data, size_t size, size_t piece, size_t roomSize) {
    TDecoded result;
    TCompactInflate inflate;
    if (!inflate.Init()) std::abort();
    std::vector<uint8_t> room(roomSize);
    size_t handed = 0;
    const uint8_t* input = data;
    size_t inputLeft = 0;
    for (;;) {
        if (inputLeft == 0 && handed < size) {
            input = data + handed;
            inputLeft = piece < size - handed ? piece : size - handed;
            handed += inputLeft;
        }
        uint8_t* output = room.data();
        size_t outputLeft = room.size();
        const auto rc = inflate.Pump(input, inputLeft, output, outputLeft);
        result.output.insert(result.output.end(), room.data(), output);
        result.inputLeft = inputLeft + size - handed;
        if (result.output.size() >= kCap) {
            result.verdict = 3;
            break;
        }
        if (rc == TCompactInflate::TResult::End) {
            result.verdict = 1;
            break;
        }
        if (rc == TCompactInflate::TResult::Error) {
            result.verdict = 2;
            break;
        }
        if (rc == TCompactInflate::TResult::NoProgress) {
            // With input and room left, no progress would be a dead end for every caller.
            if (inputLeft > 0 || handed < size) std::abort();
            result.verdict = 0;
            break;
        }
    }
    return result;
}

bool IsPrefix(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
    return part.size() <= whole.size() &&
           (part.empty() || std::memcmp(part.data(), whole.data(), part.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const size_t kPieces[] = {1, 3, 7, 64, 4096, SIZE_MAX};
    const size_t piece = kPieces[data[0] % 6];
    const size_t room = (data[0] >> 4) == 0 ? 1 : (data[0] >> 4) * 4099;
    const TDecoded zlib = Zlib(data + 1, size - 1);
    const TDecoded ours = Ours(data + 1, size - 1, piece, room);
    if (zlib.verdict == 3 || ours.verdict == 3) {
        // Both decode at least this much the same way.
        if (!IsPrefix(zlib.output, ours.output) && !IsPrefix(ours.output, zlib.output))
            std::abort();
        return 0;
    }
    if (ours.verdict != zlib.verdict) std::abort();
    if (zlib.verdict == 2) {
        // Up to the damage: zlib may give out a little more of what it decoded before it.
        if (!IsPrefix(ours.output, zlib.output)) std::abort();
        return 0;
    }
    if (ours.output != zlib.output) std::abort();
    if (zlib.verdict == 1 && piece == SIZE_MAX && ours.inputLeft != zlib.inputLeft) std::abort();
    return 0;
}
