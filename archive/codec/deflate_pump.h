// A buffer pump over zlib's deflate that makes the raw deflate data of ZIP entries: bytes in,
// bytes out, no I/O. One pump lives as long as its owner and is reset between entries, because
// setting up and ending a deflate state (about 260 KB) per entry costs far more than the small
// entries of an installer take to compress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parcelo {

class TZADeflatePump {
  public:
    enum class TFlush {
        Sync,   // a block boundary: all input is compressed and flushed to a byte boundary
        Finish  // the last block: the stream is ended
    };
    enum class TStatus {
        Progress,  // input was taken or output given; call again with the same flush
        Done,      // Sync: all input taken and flushed; Finish: the stream is complete
        Error      // zlib failed (a broken state or no memory)
    };

    TZADeflatePump();
    ~TZADeflatePump();
    TZADeflatePump(const TZADeflatePump&) = delete;
    TZADeflatePump& operator=(const TZADeflatePump&) = delete;

    // Prepares a new raw deflate stream (window bits 15, memory level 8, default strategy) at
    // `level` 0..9: sets zlib up on the first call, resets it on later ones with the same
    // level (its window and tables stay allocated), and sets it up anew for another level.
    // False when zlib cannot be set up.
    bool Begin(int level);

    // One deflate call from `input` (`inputLeft` bytes) into `output` (`outputLeft` bytes of
    // room) with `flush`. Advances all four by what was taken and given. Call it again while
    // it answers Progress (give more output room when outputLeft reached 0).
    TStatus Pump(const uint8_t*& input, size_t& inputLeft, uint8_t*& output, size_t& outputLeft,
                 TFlush flush);

  private:
    struct TState;
    std::unique_ptr<TState> state_;  // null until the first Begin
};

}  // namespace parcelo
