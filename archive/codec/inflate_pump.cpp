#include "archive/codec/inflate_pump.h"

#include <zlib.h>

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

}  // namespace parcelo
