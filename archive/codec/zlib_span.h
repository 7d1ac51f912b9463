// Feeding byte spans to a z_stream: zlib counts in uInt, so a span larger than that is
// offered in pieces, and after each call both spans are moved past what zlib consumed.
#pragma once

#include <zlib.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace parcelo {

// One call's worth of the caller's spans, handed to zlib and taken back after the call.
class TZlibSpan {
  public:
    TZlibSpan(z_stream& z, const uint8_t* input, size_t inputLeft, uint8_t* output,
              size_t outputLeft)
        : z_(z),
          inNow_(inputLeft < UINT_MAX ? static_cast<uInt>(inputLeft) : UINT_MAX),
          outNow_(outputLeft < UINT_MAX ? static_cast<uInt>(outputLeft) : UINT_MAX) {
        z.next_in = const_cast<Bytef*>(input);
        z.avail_in = inNow_;
        z.next_out = output;
        z.avail_out = outNow_;
    }
    // True when the whole input span fits in this one call.
    bool AllInput(size_t inputLeft) const { return inputLeft <= inNow_; }
    // Moves the caller's spans past what the last zlib call consumed and produced; returns
    // whether that call made any progress.
    bool Advance(const uint8_t*& input, size_t& inputLeft, uint8_t*& output,
                 size_t& outputLeft) const {
        const size_t taken = inNow_ - z_.avail_in;
        const size_t given = outNow_ - z_.avail_out;
        input += taken;
        inputLeft -= taken;
        output += given;
        outputLeft -= given;
        return taken > 0 || given > 0;
    }

  private:
    z_stream& z_;
    uInt inNow_;
    uInt outNow_;
};

}  // namespace parcelo
