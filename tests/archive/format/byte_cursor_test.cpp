// The little-endian cursor: field order and width, and the sticky failure of over-reads.
#include "archive/format/byte_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace parcelo {
namespace {

TEST(ByteCursor, WritesAndReadsLittleEndianFields) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U8(0x01);
    w.U16(0x0302);
    w.U32(0x07060504);
    w.U64(0x0F0E0D0C0B0A0908);
    w.Text("xy");
    // One, two, four and eight bytes of integers plus the two text bytes make 17, so Text writes
    // neither a length nor a terminator.
    ASSERT_EQ(bytes.size(), 17u);
    // Little-endian puts the low byte of each field first, so the fifteen integer bytes read 1 to
    // 15 in order.
    for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(bytes[i], i + 1);

    ByteReader r(bytes);
    EXPECT_EQ(r.U8(), 0x01);
    EXPECT_EQ(r.U16(), 0x0302);
    EXPECT_EQ(r.U32(), 0x07060504u);
    EXPECT_EQ(r.U64(), 0x0F0E0D0C0B0A0908u);
    EXPECT_EQ(r.Text(2), "xy");
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

// The failed read returns zero and leaves the position at 2, where it stood before the read.
TEST(ByteCursor, AnOverReadFailsForGoodAndMovesNothing) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ByteReader r(bytes);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // only 3 bytes left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Position(), 2u);
    // Sticky: even a read that would fit now yields zero.
    EXPECT_EQ(r.U8(), 0);
    EXPECT_EQ(r.Bytes(1), nullptr);
    EXPECT_EQ(r.Text(1), "");
    EXPECT_FALSE(r.Ok());
}

TEST(ByteCursor, SubReaderIsBoundedToItsBytes) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    ByteReader r(bytes);
    // Sub hands over the next 3 bytes and moves the parent past them.
    ByteReader sub = r.Sub(3);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Position(), 3u);
    EXPECT_EQ(sub.U16(), 0x0201);
    // The sub-reader has one byte left, and its failure leaves the parent unharmed.
    EXPECT_EQ(sub.U16(), 0u);  // would run into the parent's bytes
    EXPECT_FALSE(sub.Ok());
    EXPECT_TRUE(r.Ok());

    // Only 3 bytes remain in the parent, so asking for 4 fails both the parent and the returned
    // reader, which holds nothing.
    ByteReader tooLong = r.Sub(4);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(tooLong.Ok());
    EXPECT_EQ(tooLong.Remaining(), 0u);
}

TEST(ByteCursor, HugeCountsDoNotWrap) {
    const std::vector<uint8_t> bytes = {1, 2};
    ByteReader r(bytes);
    r.Skip(1);
    // With one byte left, a request of SIZE_MAX must fail rather than let position plus count wrap
    // around to a small number.
    EXPECT_EQ(r.Bytes(SIZE_MAX), nullptr);
    EXPECT_FALSE(r.Ok());
    // A null pointer with a nonzero length counts as no bytes at all.
    ByteReader empty(nullptr, 10);
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_FALSE(empty.Ok());
}

}  // namespace
}  // namespace parcelo
