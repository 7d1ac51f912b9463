// Extra fields: splitting into blocks without reading past the field, the Zip64 block built
// from an entry's markers, and Zip64 blocks that are short or hostile.
#include "archive/format/extra_field.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/core/errors.h"
#include "archive/format/zip_format.h"
#include "tests/archive/format/hex_bytes.h"

namespace parcelo {
namespace {

using testing::Hex;

// The id and data expected for one parsed block.
struct BlockView {
    uint16_t id;
    std::vector<uint8_t> data;
};

TEST(ExtraField, SplitsIntoBlocksAndNeverReadsPastTheField) {
    struct Case {
        const char* what;
        std::vector<uint8_t> field;
        std::vector<BlockView> blocks;
    };
    // A block is a little-endian id and a size, two bytes each, then its data, so "55 54 03 00 01
    // 02 03" is id 0x5455 with 3 bytes. Fewer than 4 trailing bytes cannot hold a header and are
    // dropped. A size past the end is cut to what remains, so FF FF keeps only 01 02.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one block", Hex("55 54 03 00 01 02 03"), {{0x5455, Hex("01 02 03")}}},
        {"empty block then another",
         Hex("0A 00 00 00  01 00 02 00 AA BB"),
         {{0x000A, {}}, {0x0001, Hex("AA BB")}}},
        {"3 trailing bytes dropped", Hex("55 54 01 00 09  77 77 00"), {{0x5455, Hex("09")}}},
        {"1 trailing byte dropped", Hex("55 54 00 00  77"), {{0x5455, {}}}},
        {"announced size past the end is cut", Hex("55 54 FF FF 01 02"), {{0x5455, Hex("01 02")}}},
        {"second block cut short",
         Hex("01 00 02 00 AA BB  0A 00 08 00 01"),
         {{0x0001, Hex("AA BB")}, {0x000A, Hex("01")}}},
        {"lone header fragment", Hex("55 54 03"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the field's size, so that the sanitizers see any over-read.
        std::vector<uint8_t> exact(c.field);
        const std::vector<TExtraBlock> blocks = ParseExtraField(exact.data(), exact.size());
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].BlockId, c.blocks[i].id);
            EXPECT_EQ(blocks[i].BlockData, c.blocks[i].data);
            // The reported size matches the bytes actually kept, even where the announced size was
            // larger.
            EXPECT_EQ(blocks[i].BlockSize, blocks[i].BlockData.size());
        }
    }
}

// Head markers for a case: which of the four Zip64 fields the central header defers.
TDirItem Marked(bool uncompressed, bool compressed, bool offset, bool disk) {
    // Unmarked fields get small ordinary values, so only the marked ones send the parser into the
    // Zip64 block.
    TDirItem item;
    item.UncompressedSize = uncompressed ? zip::kMarker32 : 10;
    item.CompressedSize = compressed ? zip::kMarker32 : 12;
    item.LocalHeaderOffset = offset ? zip::kMarker32 : 0;
    item.DiskStart = disk ? zip::kMarker16 : 0;
    return item;
}

TExtraBlock Zip64Block(const std::vector<uint8_t>& data) {
    // The size comes from the data length, so the buffer ends exactly where the block does.
    return TExtraBlock{zip::kZip64BlockId, static_cast<uint16_t>(data.size()), data};
}

// Each case breaks one thing of a Zip64 block; -1 means "not taken" (the field keeps its
// sentinel value).
TEST(Zip64Block, TakesOnlyValuesThatLieWhollyInsideTheBlock) {
    struct Case {
        const char* what;
        TDirItem item;
        std::vector<uint8_t> data;
        int64_t uncompressed, compressed, offset;
        int64_t disk;
        bool complete;
    };
    const std::vector<uint8_t> u = Hex("00 00 00 00 01 00 00 00");  // 0x100000000
    const std::vector<uint8_t> c = Hex("10 00 00 00 01 00 00 00");  // 0x100000010
    const std::vector<uint8_t> o = Hex("00 00 00 00 02 00 00 00");  // 0x200000000
    const std::vector<uint8_t> d = Hex("03 00 01 00");              // low half 3
    // Values appear in the fixed order uncompressed, compressed, offset, disk, and only for marked
    // fields, so an unmarked field takes no room. The disk number takes 4 bytes, the others take
    // 8.
    const Case cases[] = {
        {"all four", Marked(true, true, true, true), testing::Concat({u, c, o, d}), 0x100000000,
         0x100000010, 0x200000000, 3, true},
        {"only the offset is marked: it comes first", Marked(false, false, true, false), o, -1, -1,
         0x200000000, -1, true},
        {"compressed and disk", Marked(false, true, false, true), testing::Concat({c, d}), -1,
         0x100000010, -1, 3, true},
        {"empty block", Marked(true, true, false, false), {}, -1, -1, -1, -1, false},
        {"second value cut after 4 bytes", Marked(true, true, false, false),
         testing::Concat({u, Hex("10 00 00 00")}), 0x100000000, -1, -1, -1, false},
        {"value cut after 1 byte", Marked(false, false, true, false), Hex("07"), -1, -1, -1, -1,
         false},
        {"disk number only 2 of its 4 bytes", Marked(false, false, false, true), Hex("03 00"), -1,
         -1, -1, -1, false},
        {"disk number behind a missing offset", Marked(false, false, true, true), d, -1, -1, -1, -1,
         false},
        {"size above the largest signed value", Marked(true, false, false, false),
         Hex("00 00 00 00 00 00 00 80"), -1, -1, -1, -1, false},
        {"no markers: the block is ignored", Marked(false, false, false, false), u, -1, -1, -1, -1,
         true},
        {"longer block than the markers need", Marked(true, false, false, false),
         testing::Concat({u, c, o}), 0x100000000, -1, -1, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TDirItem item = k.item;
        // Every output starts at a sentinel, so each case can tell which values were taken.
        item.UncompressedSize64 = item.CompressedSize64 = item.LocalHeaderOffset64 = -1;
        item.DiskStart32 = 0xDEAD;
        // Exact-size data, so that the sanitizers see any read past the block.
        const TExtraBlock block = Zip64Block(k.data);
        // False means a marked value did not fit wholly in the block or was too large. Values read
        // before it are still kept, as the 4-byte cut shows.
        EXPECT_EQ(ApplyZip64Block(block, item), k.complete);
        EXPECT_EQ(item.UncompressedSize64, k.uncompressed);
        EXPECT_EQ(item.CompressedSize64, k.compressed);
        EXPECT_EQ(item.LocalHeaderOffset64, k.offset);
        EXPECT_EQ(item.DiskStart32, k.disk < 0 ? 0xDEADu : static_cast<uint32_t>(k.disk));
    }
}

TEST(Zip64Block, BlockSizeSmallerThanItsBufferBoundsTheRead) {
    TDirItem item = Marked(true, true, false, false);
    TExtraBlock block = Zip64Block(Hex("01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00"));
    // The buffer holds 16 bytes, but the declared size of 8 limits reading to the first value, so
    // the compressed size is left untouched.
    block.BlockSize = 8;
    EXPECT_FALSE(ApplyZip64Block(block, item));
    EXPECT_EQ(item.UncompressedSize64, 1);
    EXPECT_EQ(item.CompressedSize64, 0);
}

TEST(Zip64Block, SizeFollowsTheMarkers) {
    struct Case {
        TDirItem item;
        size_t block;
    };
    // The size is a 4-byte header plus 8 for each marked size or offset and 4 for the disk: 4 + 8
    // = 12, 4 + 4 = 8, 4 + 16 = 20, 4 + 24 + 4 = 32. With no markers there is no block.
    const Case cases[] = {
        {Marked(false, false, false, false), 0}, {Marked(true, false, false, false), 12},
        {Marked(false, false, false, true), 8},  {Marked(true, true, false, false), 20},
        {Marked(true, true, true, true), 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zip64BlockSize(c.item), c.block);
        // With no other extra blocks, the whole central extra length equals the Zip64 block.
        EXPECT_EQ(CentralExtraLength(c.item), c.block);
    }
}

TEST(CentralExtra, Zip64BlockFirstThenTheOtherBlocksInOrder) {
    TDirItem item = Marked(true, true, true, true);
    item.UncompressedSize64 = 0x100000000;
    item.CompressedSize64 = 0x100000010;
    item.LocalHeaderOffset64 = 0x200000000;
    item.DiskStart32 = 0x00010003;
    item.ExtraFields = {
        {0x5455, 1, Hex("07")},
        {zip::kZip64BlockId, 8, Hex("99 99 99 99 99 99 99 99")},  // stale, read earlier
        {0x000A, 2, Hex("AA BB")},
    };
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // The stored Zip64 block is dropped and a fresh one is written first, built from the 64-bit
    // fields as id 1, size 0x1C (3 * 8 + 4). The other blocks keep their order.
    WriteCentralExtra(item, w);
    EXPECT_EQ(out, Hex("01 00 1C 00"
                       "00 00 00 00 01 00 00 00  10 00 00 00 01 00 00 00"
                       "00 00 00 00 02 00 00 00  03 00 01 00"
                       "55 54 01 00 07"
                       "0A 00 02 00 AA BB"));
    // 4 + 28 + 5 + 6 = 43 bytes, the same count the length function predicts.
    EXPECT_EQ(CentralExtraLength(item), out.size());
}

TEST(CentralExtra, WritesTheDataLengthOfEachBlock) {
    TDirItem item;
    item.ExtraFields = {{0x5455, 40, Hex("01 02")}};  // BlockSize out of step with its data
    std::vector<uint8_t> out;
    ByteWriter w(out);
    WriteCentralExtra(item, w);
    // The size written is the data length 2, not the stale BlockSize of 40.
    EXPECT_EQ(out, Hex("55 54 02 00 01 02"));
    EXPECT_EQ(CentralExtraLength(item), out.size());
}

}  // namespace
}  // namespace parcelo
