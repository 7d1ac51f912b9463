// The inflate pump and CRC-32 of the programs that travel inside setup programs: our own, so
// that they carry no zlib.
#include "archive/codec/compact_crc32.h"
#include "archive/codec/compact_inflate.h"
#include "archive/codec/crc32.h"
#include "archive/codec/inflate_pump.h"

namespace parcelo {

struct TZAInflatePump::TState {
    TCompactInflate inflate;
};

TZAInflatePump::TZAInflatePump() = default;
TZAInflatePump::~TZAInflatePump() = default;

bool TZAInflatePump::Begin() {
    ended_ = false;
    // The state is made on the first Begin and kept, so a later Begin's Init reuses the window and
    // tables it already allocated and only resets the stream.
    if (!state_) state_ = std::make_unique<TState>();
    return state_->inflate.Init();
}

TZAInflatePump::TStatus TZAInflatePump::Pump(const uint8_t*& input, size_t& inputLeft,
                                             uint8_t*& output, size_t& outputLeft) {
    // Before any Begin there is no decoder; if Init failed, the decoder itself answers Error.
    if (!state_) return TStatus::Error;
    // After the end, every call answers StreamEnd and takes no input until Begin clears ended_.
    if (ended_) return TStatus::StreamEnd;
    switch (state_->inflate.Pump(input, inputLeft, output, outputLeft)) {
        case TCompactInflate::TResult::Progress:
            return TStatus::Progress;
        case TCompactInflate::TResult::End:
            ended_ = true;
            return TStatus::StreamEnd;
        case TCompactInflate::TResult::NoProgress:
            return TStatus::NoProgress;
        default:
            return TStatus::Error;
    }
}

// Gives the same values as zlib's CRC-32, without linking zlib.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return CompactCrc32Update(crc, data, size);
}

}  // namespace parcelo
