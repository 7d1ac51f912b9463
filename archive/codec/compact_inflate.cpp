#include "archive/codec/compact_inflate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace parcelo {

namespace {

// Decoded bytes stay in the window until given out; 32 KiB behind the newest one are kept for
// matches. The window is four times that, so the history moves down once every 96 KiB.
constexpr size_t kHistory = 32768;
constexpr size_t kWindowBytes = 4 * kHistory;
constexpr unsigned kLongestMatch = 258;
constexpr size_t kDecodeLimit = kWindowBytes - kLongestMatch;  // a whole match fits below it
constexpr size_t kCopySlack = 8;  // matches are copied 8 bytes at a time and may run over

// A table entry: the code's bit count (low byte), what it is (next byte) and its value (high
// half). A code longer than the first-level table's bits leads through a link entry to a
// second-level table whose entries count only the bits after the first level.
constexpr unsigned kExtraMask = 0x0F;  // extra bits of a length or distance; a link's table bits
constexpr unsigned kLiteral = 0x10;
constexpr unsigned kEndOfBlock = 0x20;
constexpr unsigned kLink = 0x40;
constexpr unsigned kInvalid = 0x80;  // no symbol, or a symbol deflate does not allow

constexpr unsigned kLengthRoot = 10;
constexpr unsigned kDistanceRoot = 8;
constexpr unsigned kCodeLengthRoot = 7;  // code length codes are at most 7 bits: no links

// Table sizes: the first level, and a second-level table of the widest kind for every symbol
// that could need one.
constexpr size_t kLengthTable = (1u << kLengthRoot) + 288 * (1u << (15 - kLengthRoot));
constexpr size_t kDistanceTable = (1u << kDistanceRoot) + 32 * (1u << (15 - kDistanceRoot));
constexpr size_t kFixedLengthAt = 0;
constexpr size_t kFixedDistanceAt = kFixedLengthAt + (1u << kLengthRoot);
constexpr size_t kLengthAt = kFixedDistanceAt + (1u << kDistanceRoot);
constexpr size_t kDistanceAt = kLengthAt + kLengthTable;
constexpr size_t kCodeLengthAt = kDistanceAt + kDistanceTable;
constexpr size_t kTableEntries = kCodeLengthAt + (1u << kCodeLengthRoot);

enum class TCodeKind { LiteralLength, Distance, CodeLength };

constexpr uint32_t Entry(unsigned bits, unsigned what, unsigned value) {
    return bits | what << 8 | value << 16;
}
constexpr unsigned BitsOf(uint32_t entry) { return entry & 0xFF; }
constexpr unsigned WhatOf(uint32_t entry) { return entry >> 8 & 0xFF; }
constexpr unsigned ValueOf(uint32_t entry) { return entry >> 16; }
constexpr uint32_t LowBits(uint64_t bits, unsigned count) {
    return static_cast<uint32_t>(bits & ((uint64_t{1} << count) - 1));
}

// The entry of `symbol` with a code of `bits` bits. Length and distance bases follow from the
// symbol: past the first few, each pair or quadruple of symbols doubles the extra bits.
uint32_t SymbolEntry(TCodeKind kind, unsigned symbol, unsigned bits) {
    if (kind == TCodeKind::CodeLength) return Entry(bits, 0, symbol);
    if (kind == TCodeKind::Distance) {
        if (symbol >= 30) return Entry(bits, kInvalid, 0);
        if (symbol < 4) return Entry(bits, 0, 1 + symbol);
        const unsigned extra = symbol / 2 - 1;
        return Entry(bits, extra, ((2 + (symbol & 1)) << extra) + 1);
    }
    if (symbol < 256) return Entry(bits, kLiteral, symbol);
    if (symbol == 256) return Entry(bits, kEndOfBlock, 0);
    const unsigned index = symbol - 257;
    if (index >= 29) return Entry(bits, kInvalid, 0);
    if (index == 28) return Entry(bits, 0, kLongestMatch);
    if (index < 8) return Entry(bits, 0, 3 + index);
    const unsigned extra = index / 4 - 1;
    return Entry(bits, extra, ((4 + (index & 3)) << extra) + 3);
}

unsigned Reversed(unsigned code, unsigned bits) {
    unsigned result = 0;
    for (unsigned i = 0; i < bits; ++i, code >>= 1) result = result << 1 | (code & 1);
    return result;
}

// Fills `table` for the canonical code of `count` code lengths. False for sets deflate does
// not allow: over-subscribed ones, and incomplete ones other than a lone one-bit length or
// distance code (a block may use one distance or none). Entries no code reaches are invalid
// after one bit, which only an empty set or a lone one-bit code leaves. An empty code length
// code is taken, as zlib takes it: each of its entries reads as length 0 from one bit, and the
// block fails for want of an end-of-block code once all its lengths are read.
bool BuildTable(const uint8_t* lengths, unsigned count, TCodeKind kind, unsigned rootBits,
                uint32_t* table) {
    unsigned perLength[16] = {};
    for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    unsigned longest = 0;
    int left = 1;  // codes still free at the current length
    for (unsigned bits = 1; bits <= 15; ++bits) {
        left = left * 2 - static_cast<int>(perLength[bits]);
        if (left < 0) return false;
        if (perLength[bits]) longest = bits;
    }
    if (left > 0 && longest > 1) return false;
    if (left > 0 && longest > 0 && kind == TCodeKind::CodeLength) return false;

    const unsigned rootSize = 1u << rootBits;
    std::fill(table, table + rootSize, Entry(1, kInvalid, 0));
    unsigned next[16];
    unsigned code = 0;
    for (unsigned bits = 1; bits <= 15; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    const unsigned subBits = longest > rootBits ? longest - rootBits : 0;
    unsigned used = rootSize;
    for (unsigned s = 0; s < count; ++s) {
        const unsigned bits = lengths[s];
        if (bits == 0) continue;
        const unsigned reversed = Reversed(next[bits]++, bits);
        if (bits <= rootBits) {
            const uint32_t entry = SymbolEntry(kind, s, bits);
            for (unsigned i = reversed; i < rootSize; i += 1u << bits) table[i] = entry;
            continue;
        }
        uint32_t& link = table[reversed & (rootSize - 1)];
        if (!(WhatOf(link) & kLink)) {
            link = Entry(rootBits, kLink | subBits, used);
            std::fill(table + used, table + used + (1u << subBits), Entry(subBits, kInvalid, 0));
            used += 1u << subBits;
        }
        const uint32_t entry = SymbolEntry(kind, s, bits - rootBits);
        for (unsigned i = reversed >> rootBits; i < 1u << subBits; i += 1u << (bits - rootBits))
            table[ValueOf(link) + i] = entry;
    }
    return true;
}

}  // namespace

bool TCompactInflate::Init() {
    if (!window_) window_.reset(new (std::nothrow) uint8_t[kWindowBytes + kCopySlack]);
    if (!tables_) {
        tables_.reset(new (std::nothrow) uint32_t[kTableEntries]);
        if (tables_) {
            // The fixed codes, made once: 8, 9, 7 and 8 bits for the four literal/length
            // ranges, 5 bits for all 32 distance symbols (30 and 31 are invalid).
            uint8_t fixed[288];
            std::fill(fixed, fixed + 144, 8);
            std::fill(fixed + 144, fixed + 256, 9);
            std::fill(fixed + 256, fixed + 280, 7);
            std::fill(fixed + 280, fixed + 288, 8);
            BuildTable(fixed, 288, TCodeKind::LiteralLength, kLengthRoot,
                       tables_.get() + kFixedLengthAt);
            std::fill(fixed, fixed + 32, 5);
            BuildTable(fixed, 32, TCodeKind::Distance, kDistanceRoot,
                       tables_.get() + kFixedDistanceAt);
        }
    }
    Reset();
    return window_ && tables_;
}

void TCompactInflate::Reset() {
    bits_ = 0;
    held_ = 0;
    position_ = 0;
    flushed_ = 0;
    storedLeft_ = 0;
    mode_ = TMode::BlockHeader;
    lastBlock_ = false;
}

bool TCompactInflate::Need(unsigned count, const uint8_t*& input, size_t& inputLeft) {
    while (held_ < count) {
        if (inputLeft == 0) return false;
        bits_ |= uint64_t{*input++} << held_;
        held_ += 8;
        --inputLeft;
    }
    return true;
}

uint32_t TCompactInflate::Take(unsigned count) {
    const uint32_t value = LowBits(bits_, count);
    bits_ >>= count;
    held_ -= count;
    return value;
}

void TCompactInflate::GiveOut(uint8_t*& output, size_t& outputLeft) {
    const size_t count = std::min(position_ - flushed_, outputLeft);
    if (count == 0) return;
    std::memcpy(output, window_.get() + flushed_, count);
    output += count;
    outputLeft -= count;
    flushed_ += count;
}

TCompactInflate::TResult TCompactInflate::Pump(const uint8_t*& input, size_t& inputLeft,
                                               uint8_t*& output, size_t& outputLeft) {
    if (mode_ == TMode::Failed || !window_ || !tables_) return TResult::Error;
    const size_t inputAtStart = inputLeft;
    const size_t outputAtStart = outputLeft;
    for (;;) {
        GiveOut(output, outputLeft);
        if (flushed_ < position_ && position_ > kDecodeLimit) break;  // wait for output room
        if (mode_ == TMode::Done) break;
        if (position_ > kDecodeLimit) {
            std::memmove(window_.get(), window_.get() + position_ - kHistory, kHistory);
            position_ = flushed_ = kHistory;
        }
        const TStop stop = Decode(input, inputLeft);
        if (stop == TStop::Error) {
            mode_ = TMode::Failed;
            return TResult::Error;
        }
        if (stop == TStop::NeedInput) {
            GiveOut(output, outputLeft);
            break;
        }
    }
    const bool ended = mode_ == TMode::Done && flushed_ == position_;
    // At the end, and when the output is full, whole bytes read ahead go back to the caller,
    // so that the end of the deflate data is where zlib would leave it.
    if (ended || outputLeft == 0) {
        const size_t back = std::min<size_t>(held_ / 8, inputAtStart - inputLeft);
        input -= back;
        inputLeft += back;
        held_ -= static_cast<unsigned>(back * 8);
        if (held_ < 64) bits_ = LowBits(bits_, held_);
    }
    if (ended) return TResult::End;
    return inputLeft != inputAtStart || outputLeft != outputAtStart ? TResult::Progress
                                                                    : TResult::NoProgress;
}

TCompactInflate::TStop TCompactInflate::Decode(const uint8_t*& input, size_t& inputLeft) {
    for (;;) {
        TStop stop;
        switch (mode_) {
            case TMode::BlockHeader:
                stop = Header(input, inputLeft);
                break;
            case TMode::StoredHeader:
            case TMode::Stored:
                stop = StoredData(input, inputLeft);
                break;
            case TMode::TableSizes:
                stop = TableSizes(input, inputLeft);
                break;
            case TMode::CodeLengthLengths:
            case TMode::CodeLengths:
                stop = CodeLengths(input, inputLeft);
                break;
            case TMode::Symbols:
                stop = Symbols(input, inputLeft);
                break;
            case TMode::Done:
                return TStop::Done;
            default:
                return TStop::Error;
        }
        if (stop != TStop::Next) return stop;
    }
}

TCompactInflate::TStop TCompactInflate::Header(const uint8_t*& input, size_t& inputLeft) {
    if (!Need(3, input, inputLeft)) return TStop::NeedInput;
    const uint32_t header = Take(3);
    lastBlock_ = header & 1;
    switch (header >> 1) {
        case 0:
            mode_ = TMode::StoredHeader;
            return TStop::Next;
        case 1:
            lengthCodes_ = tables_.get() + kFixedLengthAt;
            distanceCodes_ = tables_.get() + kFixedDistanceAt;
            mode_ = TMode::Symbols;
            return TStop::Next;
        case 2:
            mode_ = TMode::TableSizes;
            return TStop::Next;
        default:
            return TStop::Error;
    }
}

TCompactInflate::TStop TCompactInflate::StoredData(const uint8_t*& input, size_t& inputLeft) {
    if (mode_ == TMode::StoredHeader) {
        Take(held_ & 7);  // the length starts at a byte boundary
        if (!Need(32, input, inputLeft)) return TStop::NeedInput;
        const uint32_t length = Take(16);
        if (Take(16) != (~length & 0xFFFF)) return TStop::Error;
        storedLeft_ = length;
        mode_ = TMode::Stored;
    }
    while (storedLeft_ > 0) {
        const size_t room = kWindowBytes - position_;
        if (room == 0) return TStop::WindowFull;
        if (held_ > 0) {  // bytes read ahead come first
            window_[position_++] = static_cast<uint8_t>(Take(8));
            --storedLeft_;
            continue;
        }
        if (inputLeft == 0) return TStop::NeedInput;
        const size_t count = std::min({room, inputLeft, static_cast<size_t>(storedLeft_)});
        std::memcpy(window_.get() + position_, input, count);
        position_ += count;
        input += count;
        inputLeft -= count;
        storedLeft_ -= static_cast<uint32_t>(count);
    }
    mode_ = lastBlock_ ? TMode::Done : TMode::BlockHeader;
    return TStop::Next;
}

TCompactInflate::TStop TCompactInflate::TableSizes(const uint8_t*& input, size_t& inputLeft) {
    if (!Need(14, input, inputLeft)) return TStop::NeedInput;
    lengthCount_ = static_cast<uint16_t>(257 + Take(5));
    distanceCount_ = static_cast<uint16_t>(1 + Take(5));
    codeLengthCount_ = static_cast<uint16_t>(4 + Take(4));
    if (lengthCount_ > 286 || distanceCount_ > 30) return TStop::Error;
    std::memset(lengths_, 0, sizeof lengths_);
    lengthsRead_ = 0;
    mode_ = TMode::CodeLengthLengths;
    return TStop::Next;
}

TCompactInflate::TStop TCompactInflate::CodeLengths(const uint8_t*& input, size_t& inputLeft) {
    uint32_t* const codeLengthCodes = tables_.get() + kCodeLengthAt;
    if (mode_ == TMode::CodeLengthLengths) {
        static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
        for (; lengthsRead_ < codeLengthCount_; ++lengthsRead_) {
            if (!Need(3, input, inputLeft)) return TStop::NeedInput;
            lengths_[kOrder[lengthsRead_]] = static_cast<uint8_t>(Take(3));
        }
        if (!BuildTable(lengths_, 19, TCodeKind::CodeLength, kCodeLengthRoot, codeLengthCodes))
            return TStop::Error;
        lengthsRead_ = 0;
        mode_ = TMode::CodeLengths;
    }
    const unsigned total = lengthCount_ + distanceCount_;
    while (lengthsRead_ < total) {
        const uint32_t entry = codeLengthCodes[LowBits(bits_, kCodeLengthRoot)];
        const unsigned bits = BitsOf(entry);
        if (bits > held_) {
            if (!Need(held_ + 1, input, inputLeft)) return TStop::NeedInput;
            continue;
        }
        const unsigned symbol = ValueOf(entry);
        if (symbol < 16) {
            Take(bits);
            lengths_[lengthsRead_++] = static_cast<uint8_t>(symbol);
            continue;
        }
        // 16 repeats the previous length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
        const unsigned extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        if (!Need(bits + extra, input, inputLeft)) return TStop::NeedInput;
        Take(bits);
        const unsigned repeat = Take(extra) + (symbol == 18 ? 11 : 3);
        uint8_t length = 0;
        if (symbol == 16) {
            if (lengthsRead_ == 0) return TStop::Error;
            length = lengths_[lengthsRead_ - 1];
        }
        if (lengthsRead_ + repeat > total) return TStop::Error;
        std::memset(lengths_ + lengthsRead_, length, repeat);
        lengthsRead_ = static_cast<uint16_t>(lengthsRead_ + repeat);
    }
    uint32_t* const lengthCodes = tables_.get() + kLengthAt;
    uint32_t* const distanceCodes = tables_.get() + kDistanceAt;
    if (lengths_[256] == 0 ||
        !BuildTable(lengths_, lengthCount_, TCodeKind::LiteralLength, kLengthRoot, lengthCodes) ||
        !BuildTable(lengths_ + lengthCount_, distanceCount_, TCodeKind::Distance, kDistanceRoot,
                    distanceCodes))
        return TStop::Error;
    lengthCodes_ = lengthCodes;
    distanceCodes_ = distanceCodes;
    mode_ = TMode::Symbols;
    return TStop::Next;
}

// The hot loop. A literal, or a length with its distance, is looked up without taking bits;
// only when all of its bits are held is it taken, so running out of input in the middle of
// one leaves nothing half done. With 8 bytes of input left the bit buffer is filled to at
// least 57 bits, more than the longest length and distance (48), so no byte is pulled singly.
TCompactInflate::TStop TCompactInflate::Symbols(const uint8_t*& input, size_t& inputLeft) {
    uint64_t bits = bits_;
    unsigned held = held_;
    size_t position = position_;
    uint8_t* const window = window_.get();
    const uint32_t* const lengthCodes = lengthCodes_;
    const uint32_t* const distanceCodes = distanceCodes_;
    const uint8_t* next = input;
    const uint8_t* const end = input + inputLeft;
    TStop stop;
    for (;;) {
        if (position > kDecodeLimit) {
            stop = TStop::WindowFull;
            break;
        }
        if (end - next >= 8) {
            for (; held <= 56; held += 8) bits |= uint64_t{*next++} << held;
        }
        uint32_t entry = lengthCodes[LowBits(bits, kLengthRoot)];
        unsigned used = BitsOf(entry);
        if (WhatOf(entry) & kLink) {
            entry = lengthCodes[ValueOf(entry) +
                                LowBits(bits >> kLengthRoot, WhatOf(entry) & kExtraMask)];
            used += BitsOf(entry);
        }
        unsigned what = WhatOf(entry);
        if (used <= held && (what & kLiteral)) {
            window[position++] = static_cast<uint8_t>(ValueOf(entry));
            bits >>= used;
            held -= used;
            continue;
        }
        unsigned length = 0;
        unsigned distance = 0;
        if (used <= held && !(what & (kEndOfBlock | kInvalid))) {
            length = ValueOf(entry) + LowBits(bits >> used, what);
            used += what;
            if (used <= held) {
                uint32_t code = distanceCodes[LowBits(bits >> used, kDistanceRoot)];
                unsigned codeBits = BitsOf(code);
                if (WhatOf(code) & kLink) {
                    code = distanceCodes[ValueOf(code) + LowBits(bits >> (used + kDistanceRoot),
                                                                 WhatOf(code) & kExtraMask)];
                    codeBits += BitsOf(code);
                }
                used += codeBits;
                what = WhatOf(code);
                if (used <= held && !(what & kInvalid)) {
                    distance = ValueOf(code) + LowBits(bits >> used, what);
                    used += what;
                } else if (used <= held) {
                    stop = TStop::Error;
                    break;
                }
            }
        }
        if (used > held) {
            if (next == end) {
                stop = TStop::NeedInput;
                break;
            }
            bits |= uint64_t{*next++} << held;
            held += 8;
            continue;
        }
        if (what & kInvalid) {
            stop = TStop::Error;
            break;
        }
        bits >>= used;
        held -= used;
        if (what & kEndOfBlock) {
            mode_ = lastBlock_ ? TMode::Done : TMode::BlockHeader;
            stop = TStop::Next;
            break;
        }
        // Before the window first moves down, its position is all the output there is.
        if (distance > position) {
            stop = TStop::Error;
            break;
        }
        uint8_t* to = window + position;
        const uint8_t* from = to - distance;
        position += length;
        if (distance >= 8) {
            for (unsigned i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            for (unsigned i = 0; i < length; ++i) to[i] = from[i];
        }
    }
    bits_ = bits;
    held_ = held;
    position_ = position;
    inputLeft -= static_cast<size_t>(next - input);
    input = next;
    return stop;
}

}  // namespace parcelo
