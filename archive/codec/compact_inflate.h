// A small raw deflate decoder of our own for the programs that travel inside setup programs,
// which only ever decode: zlib's inflate with its tables would be a tenth of every stub.
// It decodes into a window of its own and hands the bytes out from there, so input and output
// may come and go in pieces of any size, down to a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parcelo {

class TCompactInflate {
  public:
    enum class TResult {
        Progress,    // input was taken or output given
        End,         // the last block is decoded and every byte of it given out
        NoProgress,  // nothing could be taken or given
        Error        // not valid deflate data
    };

    // False when the window cannot be allocated.
    bool Init();
    // Prepares for a new stream; the window and tables stay allocated.
    void Reset();

    // Takes input and gives output as far as both go, advancing all four. After End, input is
    // left at the first byte after the deflate data, as far as this call's input reaches.
    TResult Pump(const uint8_t*& input, size_t& inputLeft, uint8_t*& output, size_t& outputLeft);

  private:
    enum class TMode : uint8_t {
        BlockHeader,
        StoredHeader,
        Stored,
        TableSizes,
        CodeLengthLengths,
        CodeLengths,
        Symbols,
        Done,
        Failed
    };
    // Why a decoding step stopped: the window needs emptying, the input ran out, the stream
    // ended, the data is invalid, or the step is through and the next mode follows.
    enum class TStop : uint8_t { WindowFull, NeedInput, Done, Error, Next };

    // Copies decoded bytes not yet given out from the window to the output, as many as fit.
    void GiveOut(uint8_t*& output, size_t& outputLeft);
    TStop Decode(const uint8_t*& input, size_t& inputLeft);
    TStop Header(const uint8_t*& input, size_t& inputLeft);
    TStop TableSizes(const uint8_t*& input, size_t& inputLeft);
    TStop CodeLengths(const uint8_t*& input, size_t& inputLeft);
    TStop StoredData(const uint8_t*& input, size_t& inputLeft);
    TStop Symbols(const uint8_t*& input, size_t& inputLeft);

    // Takes input bytes until `count` bits are held; false when the input runs out first.
    bool Need(unsigned count, const uint8_t*& input, size_t& inputLeft);
    uint32_t Take(unsigned count);

    std::unique_ptr<uint8_t[]> window_;
    std::unique_ptr<uint32_t[]> tables_;  // the fixed codes' tables, then the current block's
    const uint32_t* lengthCodes_ = nullptr;
    const uint32_t* distanceCodes_ = nullptr;

    uint64_t bits_ = 0;    // input bits not yet used, the next one lowest
    unsigned held_ = 0;    // how many
    size_t position_ = 0;  // where the next decoded byte goes in the window
    size_t flushed_ = 0;   // window bytes before this one are given out
    uint32_t storedLeft_ = 0;
    TMode mode_ = TMode::BlockHeader;
    bool lastBlock_ = false;

    // The dynamic block header being read.
    uint16_t lengthCount_ = 0;
    uint16_t distanceCount_ = 0;
    uint16_t codeLengthCount_ = 0;
    uint16_t lengthsRead_ = 0;
    uint8_t lengths_[320] = {};
};

}  // namespace parcelo
