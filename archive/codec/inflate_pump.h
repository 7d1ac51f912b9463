// A buffer pump for the raw deflate data of ZIP entries: bytes in, bytes out, no I/O. One pump
// lives as long as its owner and is reset between entries, because setting up and ending an
// inflate state per entry costs far more than the small entries of an installer take to
// decode. Two codecs implement it: zlib's inflate (zlib_codec.cpp) in the engine, our own
// (compact_codec.cpp) in what travels inside setup programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parcelo {

class TZAInflatePump {
  public:
    enum class TStatus {
        Progress,    // input was taken or output given
        StreamEnd,   // the deflate stream's last block is decoded; no more output will come
        NoProgress,  // nothing could be taken or given (input or output space used up)
        Error        // the data is not valid deflate data, or memory ran out
    };

    TZAInflatePump();
    ~TZAInflatePump();
    TZAInflatePump(const TZAInflatePump&) = delete;
    TZAInflatePump& operator=(const TZAInflatePump&) = delete;

    // Prepares for a new deflate stream: sets up the decoder on the first call, resets it on
    // later ones (its window and tables stay allocated). False when it cannot be set up.
    bool Begin();

    // One inflate call, without flushing, from `input` (`inputLeft` bytes) into `output`
    // (`outputLeft` bytes of room). Advances all four by what was taken and given. After
    // StreamEnd every further call returns StreamEnd without taking anything.
    TStatus Pump(const uint8_t*& input, size_t& inputLeft, uint8_t*& output, size_t& outputLeft);

  private:
    struct TState;
    std::unique_ptr<TState> state_;  // null until the first Begin
    bool ended_ = false;             // the current stream has reached its end
};

}  // namespace parcelo
