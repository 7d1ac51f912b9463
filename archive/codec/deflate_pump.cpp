#include "archive/codec/deflate_pump.h"

#include <zlib.h>

#include "archive/codec/zlib_span.h"

namespace parcelo {

// Raw deflate (negative window bits): entries hold deflate data without the zlib header and
// trailer, so nothing has to be cut off the output and no Adler-32 is computed.
namespace {
constexpr int kRawWindowBits = -MAX_WBITS;
constexpr int kMemLevel = 8;
}  // namespace

struct TZADeflatePump::TState {
    z_stream stream{};
    bool initialised = false;
    int level = -1;

    ~TState() {
        if (initialised) deflateEnd(&stream);
    }
};

TZADeflatePump::TZADeflatePump() = default;
TZADeflatePump::~TZADeflatePump() = default;

bool TZADeflatePump::Begin(int level) {
    if (!state_) state_ = std::make_unique<TState>();
    TState& s = *state_;
    if (s.initialised && s.level == level) return deflateReset(&s.stream) == Z_OK;
    if (s.initialised) deflateEnd(&s.stream);
    s.stream = z_stream{};
    s.initialised = deflateInit2(&s.stream, level, Z_DEFLATED, kRawWindowBits, kMemLevel,
                                 Z_DEFAULT_STRATEGY) == Z_OK;
    s.level = s.initialised ? level : -1;
    return s.initialised;
}

TZADeflatePump::TStatus TZADeflatePump::Pump(const uint8_t*& input, size_t& inputLeft,
                                             uint8_t*& output, size_t& outputLeft, TFlush flush) {
    if (!state_ || !state_->initialised) return TStatus::Error;
    z_stream& z = state_->stream;
    // A flush is only asked for with the last piece of the input.
    const TZlibSpan span(z, input, inputLeft, output, outputLeft);
    const int mode = !span.AllInput(inputLeft) ? Z_NO_FLUSH
                     : flush == TFlush::Finish ? Z_FINISH
                                               : Z_SYNC_FLUSH;
    const int rc = deflate(&z, mode);
    const bool moved = span.Advance(input, inputLeft, output, outputLeft);
    if (rc == Z_STREAM_END) return TStatus::Done;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return TStatus::Error;
    // A sync flush is complete once deflate returns with output room to spare.
    if (mode == Z_SYNC_FLUSH && inputLeft == 0 && z.avail_out > 0) return TStatus::Done;
    // Z_BUF_ERROR only says no progress was possible: the caller gives more room.
    if (!moved && outputLeft > 0) return TStatus::Error;
    return TStatus::Progress;
}

}  // namespace parcelo
