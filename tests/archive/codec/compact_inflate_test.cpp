// Our own inflate against zlib's: the same output for what zlib's deflate writes, in pieces of
// any size, and the same verdict on damaged and cut streams.
#include "archive/codec/compact_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace parcelo {
namespace {

using TBytes = std::vector<uint8_t>;
using TResult = TCompactInflate::TResult;

struct TDecoded {
    TResult verdict;
    TBytes output;
    size_t inputLeft;  // of all the input, what was not taken
};

// Decodes `data` handed over `inputPiece` bytes at a time into `outputPiece` bytes of room a
// call, as a caller with small buffers would.
TDecoded Ours(TCompactInflate& inflate, const TBytes& data, size_t inputPiece, size_t outputPiece) {
    TDecoded result{TResult::NoProgress, {}, 0};
    size_t handed = 0;
    const uint8_t* input = data.data();
    size_t inputLeft = 0;
    TBytes room(outputPiece);
    // Every call that is not the last moves a byte at least.
    for (size_t calls = 0; calls < 4 * (data.size() + 64) + 4 * (1u << 20); ++calls) {
        if (inputLeft == 0 && handed < data.size()) {
            input = data.data() + handed;
            inputLeft = std::min(inputPiece, data.size() - handed);
            handed += inputLeft;
        }
        uint8_t* output = room.data();
        size_t outputLeft = room.size();
        result.verdict = inflate.Pump(input, inputLeft, output, outputLeft);
        result.output.insert(result.output.end(), room.data(), output);
        result.inputLeft = inputLeft + data.size() - handed;
        if (result.verdict == TResult::End || result.verdict == TResult::Error) return result;
        // Nothing moved with input and room to spare: the decoder wants more than there is.
        if (result.verdict == TResult::NoProgress && inputLeft == 0 && handed == data.size())
            return result;
        EXPECT_FALSE(result.verdict == TResult::NoProgress && inputLeft > 0 && outputLeft > 0)
            << "stuck with input and room";
    }
    ADD_FAILURE() << "no end after many calls";
    return result;
}

TDecoded Ours(const TBytes& data, size_t inputPiece = 1 << 20, size_t outputPiece = 1 << 20) {
    TCompactInflate inflate;
    EXPECT_TRUE(inflate.Init());
    return Ours(inflate, data, inputPiece, outputPiece);
}

// zlib's raw inflate over all of `data` at once.
TDecoded Zlib(const TBytes& data) {
    TDecoded result{TResult::NoProgress, {}, 0};
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    uint8_t room[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = room;
        z.avail_out = sizeof room;
        rc = inflate(&z, Z_NO_FLUSH);
        result.output.insert(result.output.end(), room, z.next_out);
    }
    result.verdict = rc == Z_STREAM_END  ? TResult::End
                     : rc == Z_BUF_ERROR ? TResult::NoProgress
                                         : TResult::Error;
    result.inputLeft = z.avail_in;
    inflateEnd(&z);
    return result;
}

TBytes Deflate(const TBytes& data, int level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK) std::abort();
    TBytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

uint32_t Random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Inputs that make zlib use every kind of block and match: nothing, one byte, text (short
// matches, dynamic codes), noise (stored blocks), runs (distance 1, longest matches), and
// noise repeated 32 KiB later (the farthest distance) with near repeats in between.
std::vector<std::pair<std::string, TBytes>> Inputs() {
    std::vector<std::pair<std::string, TBytes>> inputs;
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {'x'}});
    TBytes words;
    const std::string pieces[] = {"setup ",      "program ", "archive ", "folder ", "the ",
                                  "Установить ", "\r\n",     "file",     "s ",      "0123 "};
    uint32_t seed = 7;
    while (words.size() < 300000) {
        const std::string& piece = pieces[Random(seed) % 10];
        words.insert(words.end(), piece.begin(), piece.end());
    }
    const TBytes text(words.begin(), words.begin() + 40000);
    inputs.push_back({"text", text});
    TBytes noise(70000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(Random(seed));
    inputs.push_back({"noise", noise});
    TBytes runs;
    while (runs.size() < 70000)
        runs.insert(runs.end(), 1 + Random(seed) % 700, static_cast<uint8_t>(Random(seed) % 3));
    inputs.push_back({"runs", runs});
    TBytes far(noise.begin(), noise.begin() + 32768);
    far.insert(far.end(), noise.begin(), noise.begin() + 32768);
    far.insert(far.end(), text.begin(), text.begin() + 5000);
    far.insert(far.end(), noise.begin() + 30000, noise.begin() + 60000);
    inputs.push_back({"far", far});
    // Longer than the decoder's window, which then moves its history down, more than once.
    TBytes large(words.begin(), words.begin() + 100000);
    large.insert(large.end(), noise.begin(), noise.end());
    large.insert(large.end(), words.begin() + 100000, words.end());
    inputs.push_back({"large", large});
    return inputs;
}

TEST(CompactInflate, DecodesWhatZlibWritesInPiecesOfAnySize) {
    struct Setting {
        int level;
        int strategy;
    };
    std::vector<Setting> settings;
    for (int level = 0; level <= 9; ++level) settings.push_back({level, Z_DEFAULT_STRATEGY});
    settings.push_back({6, Z_FIXED});
    settings.push_back({6, Z_HUFFMAN_ONLY});
    settings.push_back({6, Z_RLE});
    const size_t pieces[] = {1, 7, 4096};
    const size_t rooms[] = {1, 13, 65536};
    TCompactInflate inflate;  // one decoder for all: Reset must leave nothing behind
    ASSERT_TRUE(inflate.Init());
    for (const auto& [name, data] : Inputs()) {
        for (const Setting& setting : settings) {
            const TBytes packed = Deflate(data, setting.level, setting.strategy);
            for (size_t piece : pieces) {
                for (size_t room : rooms) {
                    SCOPED_TRACE(name + " level " + std::to_string(setting.level) + " strategy " +
                                 std::to_string(setting.strategy) + " piece " +
                                 std::to_string(piece) + " room " + std::to_string(room));
                    inflate.Reset();
                    const TDecoded decoded = Ours(inflate, packed, piece, room);
                    ASSERT_EQ(decoded.verdict, TResult::End);
                    ASSERT_TRUE(decoded.output == data);
                    EXPECT_EQ(decoded.inputLeft, 0u);
                }
            }
        }
    }
}

TEST(CompactInflate, LeavesWhatFollowsTheStreamUntaken) {
    TBytes packed = Deflate(Inputs()[2].second, 9, Z_DEFAULT_STRATEGY);
    const TBytes tail = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    packed.insert(packed.end(), tail.begin(), tail.end());
    const TDecoded zlib = Zlib(packed);
    ASSERT_EQ(zlib.inputLeft, tail.size());
    for (size_t piece : {size_t{1}, size_t{5}, size_t{4096}, packed.size()}) {
        for (size_t room : {size_t{1}, size_t{65536}}) {
            const TDecoded ours = Ours(packed, piece, room);
            EXPECT_EQ(ours.verdict, TResult::End) << piece << " " << room;
            EXPECT_EQ(ours.inputLeft, tail.size()) << piece << " " << room;
        }
    }
}

TEST(CompactInflate, CutStreamsWaitForMoreInput) {
    const TBytes data = Inputs()[2].second;
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        for (int level : {0, 6}) {
            TBytes packed = Deflate(TBytes(data.begin(), data.begin() + 3000), level, strategy);
            for (size_t cut = 0; cut < packed.size(); ++cut) {
                const TBytes part(packed.begin(), packed.begin() + cut);
                const TDecoded ours = Ours(part, 3, 100);
                ASSERT_EQ(ours.verdict, TResult::NoProgress) << cut;
                const TDecoded zlib = Zlib(part);
                ASSERT_EQ(zlib.verdict, TResult::NoProgress) << cut;
                // Everything decodable from the part is given out.
                ASSERT_TRUE(ours.output == zlib.output) << cut;
            }
        }
    }
}

// Deflate bit streams written by hand: fields low bit first, Huffman codes high bit first.
class TBits {
  public:
    TBits& Put(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) Bit(i < 32 ? value >> i & 1 : 0);  // zeros past 32
        return *this;
    }
    TBits& Code(uint32_t code, unsigned count) {
        for (unsigned i = count; i-- > 0;) Bit(code >> i & 1);
        return *this;
    }
    // A fixed-code literal or length/end symbol.
    TBits& Fixed(unsigned symbol) {
        if (symbol < 144) return Code(0x30 + symbol, 8);
        if (symbol < 256) return Code(0x190 + symbol - 144, 9);
        if (symbol < 280) return Code(symbol - 256, 7);
        return Code(0xC0 + symbol - 280, 8);
    }
    // The start of a last, dynamic block: the counts' fields (literal/length codes less 257,
    // distance codes less 1) and the code length code's lengths in their stored order
    // (16, 17, 18, 0, 8, ...), at least 4 of them.
    TBits& Header(unsigned lengthField, unsigned distanceField,
                  const std::vector<unsigned>& codeLengthLengths) {
        Put(1, 1).Put(2, 2).Put(lengthField, 5).Put(distanceField, 5);
        Put(static_cast<uint32_t>(codeLengthLengths.size() - 4), 4);
        for (unsigned length : codeLengthLengths) Put(length, 3);
        return *this;
    }
    // A dynamic header whose code length code gives all 16 plain lengths 4 bits each (the
    // code of length L is L itself), so any lengths can be written with it.
    TBits& Dynamic(const std::vector<uint8_t>& lengths, unsigned distances) {
        std::vector<unsigned> codeLengthLengths(19, 4);
        codeLengthLengths[0] = codeLengthLengths[1] = codeLengthLengths[2] = 0;  // 16, 17, 18
        Header(static_cast<unsigned>(lengths.size() - distances - 257), distances - 1,
               codeLengthLengths);
        for (uint8_t length : lengths) Code(length, 4);
        return *this;
    }
    TBytes Bytes() const { return bytes_; }

  private:
    void Bit(unsigned bit) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>(bit << (count_ % 8));
        ++count_;
    }
    TBytes bytes_;
    size_t count_ = 0;
};

// Lengths for a dynamic block: `literals` literal/length codes then `distances` distance codes.
std::vector<uint8_t> Lengths(unsigned literals, unsigned distances,
                             std::vector<std::pair<unsigned, uint8_t>> set) {
    std::vector<uint8_t> lengths(literals + distances, 0);
    for (auto [symbol, length] : set) lengths[symbol] = length;
    return lengths;
}

TEST(CompactInflate, JudgesHandMadeStreamsAsZlibDoes) {
    struct Case {
        const char* name;
        TBytes data;
        TResult verdict;
        std::string output;
    };
    // A dynamic block with 'a' (code 0), end of block (10) and length 3 (11), and three
    // distance codes of the given lengths.
    auto withDistances = [](std::vector<std::pair<unsigned, uint8_t>> distances) {
        auto set = std::vector<std::pair<unsigned, uint8_t>>{{'a', 1}, {256, 2}, {257, 2}};
        for (auto [symbol, length] : distances) set.push_back({258 + symbol, length});
        return TBits().Dynamic(Lengths(258, 3, set), 3);
    };
    const Case cases[] = {
        {"block type 3", TBits().Put(1, 1).Put(3, 2).Bytes(), TResult::Error, ""},
        {"stored",
         TBits().Put(1, 1).Put(0, 2).Put(2, 5).Put(0xFFFD0002, 32).Put('o', 8).Put('k', 8).Bytes(),
         TResult::End, "ok"},
        {"stored length and its complement differ",
         TBits().Put(1, 1).Put(0, 2).Put(0, 5).Put(0xFFFC0002, 32).Put('o', 8).Put('k', 8).Bytes(),
         TResult::Error, ""},
        {"stored data cut",
         TBits().Put(1, 1).Put(0, 2).Put(0, 5).Put(0xFFFD0002, 32).Put('o', 8).Bytes(),
         TResult::NoProgress, "o"},
        {"fixed: run from one byte",
         TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed(257).Code(0, 5).Fixed(256).Bytes(),
         TResult::End, "aaaa"},
        {"fixed: distance before the start",
         TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed(257).Code(1, 5).Fixed(256).Bytes(),
         TResult::Error, "a"},
        {"fixed: length symbol 286",
         TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed(286).Code(0, 5).Bytes(), TResult::Error, "a"},
        {"fixed: length symbol 287", TBits().Put(1, 1).Put(1, 2).Fixed(287).Code(0, 5).Bytes(),
         TResult::Error, ""},
        {"fixed: distance symbol 30",
         TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed(257).Code(30, 5).Bytes(), TResult::Error,
         "a"},
        {"fixed: distance symbol 31",
         TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed(257).Code(31, 5).Bytes(), TResult::Error,
         "a"},
        {"fixed: no end of block", TBits().Put(1, 1).Put(1, 2).Fixed('a').Fixed('b').Bytes(),
         TResult::NoProgress, "ab"},
        {"not the last block, nothing after it",
         TBits().Put(0, 1).Put(1, 2).Fixed('a').Fixed(256).Bytes(), TResult::NoProgress, "a"},
        {"dynamic: 287 literal/length codes", TBits().Header(30, 0, {0, 0, 0, 0}).Bytes(),
         TResult::Error, ""},
        {"dynamic: 31 distance codes", TBits().Header(0, 30, {0, 0, 0, 0}).Bytes(), TResult::Error,
         ""},
        {"dynamic: one distance code",
         withDistances({{0, 1}}).Code(0, 1).Code(3, 2).Code(0, 1).Code(2, 2).Bytes(), TResult::End,
         "aaaa"},
        {"dynamic: the missing half of one distance code",
         withDistances({{0, 1}}).Code(0, 1).Code(3, 2).Code(1, 1).Bytes(), TResult::Error, "a"},
        {"dynamic: no distance codes, literals only",
         TBits().Dynamic(Lengths(257, 1, {{'a', 1}, {256, 1}}), 1).Code(0, 1).Code(1, 1).Bytes(),
         TResult::End, "a"},
        {"dynamic: no distance codes, a match",
         withDistances({}).Code(0, 1).Code(3, 2).Code(0, 1).Bytes(), TResult::Error, "a"},
        {"dynamic: distance codes incomplete", withDistances({{0, 2}, {1, 2}}).Bytes(),
         TResult::Error, ""},
        {"dynamic: distance codes over-subscribed", withDistances({{0, 1}, {1, 1}, {2, 1}}).Bytes(),
         TResult::Error, ""},
        {"dynamic: literal/length codes over-subscribed",
         TBits().Dynamic(Lengths(257, 1, {{'a', 1}, {'b', 1}, {256, 1}}), 1).Bytes(),
         TResult::Error, ""},
        {"dynamic: literal/length codes incomplete",
         TBits().Dynamic(Lengths(257, 1, {{'a', 2}, {'b', 2}, {256, 2}}), 1).Bytes(),
         TResult::Error, ""},
        {"dynamic: only the end of block, one bit",
         TBits().Dynamic(Lengths(257, 1, {{256, 1}}), 1).Code(0, 1).Bytes(), TResult::End, ""},
        {"dynamic: no end of block code",
         TBits().Dynamic(Lengths(257, 1, {{'a', 1}, {'b', 1}}), 1).Bytes(), TResult::Error, ""},
        // Code length codes: 16 and 0 one bit each (0 is "0", 16 is "1").
        {"dynamic: repeat with nothing before it",
         TBits().Header(0, 0, {1, 0, 0, 1}).Code(1, 1).Put(0, 2).Bytes(), TResult::Error, ""},
        // 18 is "1" and 0 is "0": two runs of 138 zeros pass the 258 lengths.
        {"dynamic: zeros past the last length",
         TBits().Header(0, 0, {0, 0, 1, 1}).Code(1, 1).Put(127, 7).Code(1, 1).Put(127, 7).Bytes(),
         TResult::Error, ""},
        {"dynamic: code length codes over-subscribed", TBits().Header(0, 0, {1, 1, 1, 0}).Bytes(),
         TResult::Error, ""},
        // zlib reads each length as 0 from one bit, then finds no end of block.
        {"dynamic: no code length codes", TBits().Header(0, 0, {0, 0, 0, 0}).Put(0, 258).Bytes(),
         TResult::Error, ""},
        {"dynamic: no code length codes, cut",
         TBits().Header(0, 0, {0, 0, 0, 0}).Put(0, 200).Bytes(), TResult::NoProgress, ""},
        {"dynamic: code length codes incomplete", TBits().Header(0, 0, {0, 0, 0, 1}).Bytes(),
         TResult::Error, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDecoded zlib = Zlib(c.data);
        EXPECT_EQ(zlib.verdict, c.verdict);  // the case is what it claims to be
        EXPECT_EQ(std::string(zlib.output.begin(), zlib.output.end()), c.output);
        for (size_t piece : {size_t{1}, c.data.size() + 1}) {
            const TDecoded ours = Ours(c.data, piece, 1);
            EXPECT_EQ(ours.verdict, c.verdict) << piece;
            if (c.verdict != TResult::Error) {
                EXPECT_EQ(std::string(ours.output.begin(), ours.output.end()), c.output) << piece;
            }
        }
    }
}

TEST(CompactInflate, StaysFailedAfterAnError) {
    TCompactInflate inflate;
    ASSERT_TRUE(inflate.Init());
    const TBytes bad = {0x07};  // block type 3
    EXPECT_EQ(Ours(inflate, bad, 1, 1).verdict, TResult::Error);
    const TBytes good = Deflate({'o', 'k'}, 6, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(Ours(inflate, good, 1, 1).verdict, TResult::Error);
    inflate.Reset();
    EXPECT_EQ(Ours(inflate, good, 1, 1).verdict, TResult::End);
}

}  // namespace
}  // namespace parcelo
