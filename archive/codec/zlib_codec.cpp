// The engine's inflate pump and CRC-32: zlib's, against which the engine's speed goals are set.
#include <zlib.h>

#include <climits>

#include "archive/codec/crc32.h"
#include "archive/codec/inflate_pump.h"
#include "archive/codec/zlib_span.h"

namespace parcelo {

// Raw inflate (negative window bits): entries hold deflate data without the zlib header and
// trailer, so no header has to be put in front and no Adler-32 is computed on the way.
namespace {
constexpr int kRawWindowBits = -MAX_WBITS;
}

struct TZAInflatePump::TState {
    z_stream stream{};
    bool initialised = false;

    ~TState() {
        if (initialised) inflateEnd(&stream);
    }
};

TZAInflatePump::TZAInflatePump() = default;
TZAInflatePump::~TZAInflatePump() = default;

bool TZAInflatePump::Begin() {
    ended_ = false;
    if (state_ && state_->initialised) return inflateReset(&state_->stream) == Z_OK;
    if (!state_) state_ = std::make_unique<TState>();
    state_->initialised = inflateInit2(&state_->stream, kRawWindowBits) == Z_OK;
    return state_->initialised;
}

TZAInflatePump::TStatus TZAInflatePump::Pump(const uint8_t*& input, size_t& inputLeft,
                                             uint8_t*& output, size_t& outputLeft) {
    if (!state_ || !state_->initialised) return TStatus::Error;
    if (ended_) return TStatus::StreamEnd;
    z_stream& z = state_->stream;
    const TZlibSpan span(z, input, inputLeft, output, outputLeft);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const bool moved = span.Advance(input, inputLeft, output, outputLeft);
    if (rc == Z_STREAM_END) {
        ended_ = true;
        return TStatus::StreamEnd;
    }
    // Z_BUF_ERROR only says that no progress was possible; Z_NEED_DICT cannot occur in raw
    // mode but would be a dead end as well.
    if (rc == Z_OK || rc == Z_BUF_ERROR) return moved ? TStatus::Progress : TStatus::NoProgress;
    return TStatus::Error;
}

// zlib takes at most UINT_MAX bytes a call, so longer data goes in pieces.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    uLong value = crc;
    while (size > 0) {
        const size_t piece = size < UINT_MAX ? size : UINT_MAX;
        value = crc32(value, p, static_cast<uInt>(piece));
        p += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace parcelo
