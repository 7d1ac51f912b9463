// Record encoders and decoders: exact bytes of small fixtures, round trips, refusals of values
// the fields cannot hold, and truncated input.
#include "archive/format/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/format/extra_field.h"
#include "tests/archive/format/hex_bytes.h"

namespace parcelo {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

// A copy of a field of the packed head: gtest takes its arguments by reference, and a reference
// to a packed field may be misaligned.
template <class T>
T Field(T value) {
    return value;
}

// A 10-byte file "readme.txt" deflated to 12 bytes, last written 2024-05-17 13:45:30, as a new
// archive's first entry.
TDirItem TenByteFile(bool oemFileNames) {
    TDirItem item;
    item.Signature = zip::kCentralHeaderSignature;
    // Both version fields take EntryVersion: 0x0014 with OEM names and 0x0B14 with ANSI names, as
    // the fixtures below show.
    item.VersionMadeBy = item.VersionNeeded = EntryVersion(oemFileNames, false);
    item.Method = zip::kMethodDeflate;
    item.ModTime = 0x6DAF;
    item.ModDate = 0x58B1;
    item.Crc32 = 0xA684C7C6;  // CRC-32 of "0123456789"
    // Both sizes fit 32 bits and nothing is forced, so the fields hold 12 and 10 and the entry
    // uses no Zip64.
    SetEntrySizes(item, 12, 10, false);
    item.StoredName = "readme.txt";
    // kAttrArchive appears in the central fixture as the external attribute bytes 20 00 00 00.
    item.ExternalAttributes = zip::kAttrArchive;
    return item;
}

TDirItem FolderEntry() {
    // Built from the OEM-name file so that only the fields set below differ from it.
    TDirItem item = TenByteFile(true);
    // kFlagFolder is written as flag bytes 02 00, and kAttrFolder as external attributes 0x10.
    item.Flags = zip::kFlagFolder;
    item.Method = zip::kMethodStored;
    item.Crc32 = 0;
    SetEntrySizes(item, 0, 0, false);
    item.StoredName = "docs/";
    item.ExternalAttributes = zip::kAttrFolder;
    // 0x34 = 52 = 30-byte local header + 10 name bytes + 12 compressed bytes, so the folder's
    // local header follows the first entry's data.
    item.LocalHeaderOffset = 0x34;
    return item;
}

// The local header of `item`, its name bytes taken as they are.
std::vector<uint8_t> LocalBytes(const TDirItem& item) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // The stored name goes in as the name bytes with no code page conversion; the local encoder is
    // given the bytes to write.
    EncodeLocalHeader(item, item.StoredName, w);
    return out;
}

std::vector<uint8_t> CentralBytes(const TDirItem& item, bool oemFileNames) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // The central encoder receives the OEM setting and chooses the name encoding itself.
    EncodeCentralHeader(item, oemFileNames, w);
    return out;
}

// One fixture: the entry, the name setting for the central header, and the exact local and central
// bytes expected.
struct ExactCase {
    const char* what;
    TDirItem item;
    bool oemFileNames;
    std::vector<uint8_t> local;
    std::vector<uint8_t> central;
};

// The local fixtures run signature, version needed, flags, method, time, date, CRC, compressed
// size, uncompressed size, name length 0x0A and extra length 0, then the name. The central
// fixtures also carry version made by, comment length, disk, internal and external attributes and
// the local header offset.
TEST(RecordBytes, LocalAndCentralHeadersOfSmallEntries) {
    const std::vector<ExactCase> cases = {
        {"deflated file, OEM names: version 0x0014", TenByteFile(true), true,
         Concat({Hex("50 4B 03 04  14 00  00 00  08 00  AF 6D  B1 58  C6 C7 84 A6"
                     "0C 00 00 00  0A 00 00 00  0A 00  00 00"),
                 Bytes("readme.txt")}),
         Concat({Hex("50 4B 01 02  14 00  14 00  00 00  08 00  AF 6D  B1 58  C6 C7 84 A6"
                     "0C 00 00 00  0A 00 00 00  0A 00  00 00  00 00  00 00  00 00"
                     "20 00 00 00  00 00 00 00"),
                 Bytes("readme.txt")})},
        {"deflated file, ANSI names: version 0x0B14 in both fields", TenByteFile(false), false,
         Concat({Hex("50 4B 03 04  14 0B  00 00  08 00  AF 6D  B1 58  C6 C7 84 A6"
                     "0C 00 00 00  0A 00 00 00  0A 00  00 00"),
                 Bytes("readme.txt")}),
         Concat({Hex("50 4B 01 02  14 0B  14 0B  00 00  08 00  AF 6D  B1 58  C6 C7 84 A6"
                     "0C 00 00 00  0A 00 00 00  0A 00  00 00  00 00  00 00  00 00"
                     "20 00 00 00  00 00 00 00"),
                 Bytes("readme.txt")})},
        {"folder: flags 2, stored, no CRC, no sizes", FolderEntry(), true,
         Concat({Hex("50 4B 03 04  14 00  02 00  00 00  AF 6D  B1 58  00 00 00 00"
                     "00 00 00 00  00 00 00 00  05 00  00 00"),
                 Bytes("docs/")}),
         Concat({Hex("50 4B 01 02  14 00  14 00  02 00  00 00  AF 6D  B1 58  00 00 00 00"
                     "00 00 00 00  00 00 00 00  05 00  00 00  00 00  00 00  00 00"
                     "10 00 00 00  34 00 00 00"),
                 Bytes("docs/")})},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalBytes(c.item), c.local);
        EXPECT_EQ(CentralBytes(c.item, c.oemFileNames), c.central);
        // LocalHeaderLength must agree with what the encoder writes: 30 + 10 = 40 bytes for these
        // entries.
        EXPECT_EQ(LocalHeaderLength(c.item, c.item.StoredName.size()), c.local.size());
    }
}

TEST(RecordBytes, EndRecordsAndDataDescriptor) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // With one 10-byte name, the central directory is 46 + 10 = 56 (0x38) bytes and starts at 52
    // (0x34), just after the first entry's data.
    EncodeEndRecord(MakeEndRecord(1, 56, 52), "", w);
    EXPECT_EQ(out, Hex("50 4B 05 06  00 00  00 00  01 00  01 00  38 00 00 00  34 00 00 00  00 00"));

    out.clear();
    // The comment length 2 comes from the comment text, and its bytes follow the record.
    EncodeEndRecord(MakeEndRecord(2, 100, 200), "hi", w);
    EXPECT_EQ(out, Concat({Hex("50 4B 05 06  00 00  00 00  02 00  02 00  64 00 00 00"
                               "C8 00 00 00  02 00"),
                           Bytes("hi")}));

    out.clear();
    // The record size field 0x2C = 44 counts the bytes after the first 12, for 56 in all. A count
    // of 65535 is written as it is in the 8-byte fields, not as a marker.
    EncodeZip64EndRecord(MakeZip64EndRecord(65535, 0x123456789, 0x100000000), w);
    EXPECT_EQ(out, Hex("50 4B 06 06  2C 00 00 00 00 00 00 00  2D 00  2D 00  00 00 00 00"
                       "00 00 00 00  FF FF 00 00 00 00 00 00  FF FF 00 00 00 00 00 00"
                       "89 67 45 23 01 00 00 00  00 00 00 00 01 00 00 00"));

    out.clear();
    TZip64Locator locator;
    locator.Zip64EndOffset = 0x123456789A;
    // Only the offset is set, yet the last four bytes read 1.
    EncodeZip64Locator(locator, w);
    EXPECT_EQ(out, Hex("50 4B 06 07  00 00 00 00  9A 78 56 34 12 00 00 00  01 00 00 00"));

    out.clear();
    TDataDescriptor descriptor;
    descriptor.Crc32 = 0xA684C7C6;
    descriptor.CompressedSize = 12;
    descriptor.UncompressedSize = 10;
    // The descriptor is written with its signature, 16 bytes in all.
    EncodeDataDescriptor(descriptor, w);
    EXPECT_EQ(out, Hex("50 4B 07 08  C6 C7 84 A6  0C 00 00 00  0A 00 00 00"));
}

TEST(EntryValues, VersionFollowsNameEncodingUnlessZip64) {
    // The low byte 0x14 stays the same; ANSI names set the high byte to 0x0B, and Zip64 replaces
    // the whole value with 0x002D whatever the name setting.
    EXPECT_EQ(EntryVersion(true, false), 0x0014);
    EXPECT_EQ(EntryVersion(false, false), 0x0B14);
    EXPECT_EQ(EntryVersion(true, true), 0x002D);
    EXPECT_EQ(EntryVersion(false, true), 0x002D);
}

TEST(EntryValues, SizesAndOffsetTakeMarkersByTheRules) {
    struct Case {
        int64_t compressed, uncompressed;
        bool force;
        uint32_t compressedField, uncompressedField;
        bool zip64;
    };
    // 0xFFFFFFFE is the largest value kept in a field; 0xFFFFFFFF is the marker itself and so
    // already needs Zip64. Forcing sets both markers even for small sizes.
    const Case cases[] = {
        {12, 10, false, 12, 10, false},
        {0xFFFFFFFE, 0xFFFFFFFE, false, 0xFFFFFFFE, 0xFFFFFFFE, false},
        // Either size past 32 bits moves both, so the local Zip64 block can hold both.
        {0xFFFFFFFF, 5, false, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {5, 0x100000000, false, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {5, 10, true, 0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.compressed << "/" << c.uncompressed);
        TDirItem item;
        SetEntrySizes(item, c.compressed, c.uncompressed, c.force);
        EXPECT_EQ(Field(item.CompressedSize), c.compressedField);
        EXPECT_EQ(Field(item.UncompressedSize), c.uncompressedField);
        EXPECT_EQ(item.UsesZip64, c.zip64);
        // In every case the getters return the true 64-bit sizes, whether the fields hold them or
        // hold markers.
        EXPECT_EQ(EntryCompressedSize(item), c.compressed);
        EXPECT_EQ(EntryUncompressedSize(item), c.uncompressed);
    }

    struct OffsetCase {
        int64_t offset;
        bool force;
        uint32_t field;
    };
    // The offset follows the same rules as the sizes: 0xFFFFFFFF or more, or a forced offset,
    // becomes the marker.
    const OffsetCase offsets[] = {{0, false, 0},
                                  {0xFFFFFFFE, false, 0xFFFFFFFE},
                                  {0xFFFFFFFF, false, 0xFFFFFFFF},
                                  {0x500000000, false, 0xFFFFFFFF},
                                  {7, true, 0xFFFFFFFF}};
    for (const OffsetCase& c : offsets) {
        TDirItem item;
        SetEntryLocalHeaderOffset(item, c.offset, c.force);
        EXPECT_EQ(Field(item.LocalHeaderOffset), c.field) << c.offset;
        // UsesZip64 is set exactly when the field holds the marker.
        EXPECT_EQ(item.UsesZip64, c.field == 0xFFFFFFFF) << c.offset;
        EXPECT_EQ(EntryLocalHeaderOffset(item), c.offset);
    }

    TDirItem disk;
    // A disk field of 0xFFFF is a marker, so EntryDiskStart returns the 32-bit value instead.
    disk.DiskStart = 0xFFFF;
    disk.DiskStart32 = 70000;
    EXPECT_EQ(EntryDiskStart(disk), 70000u);
}

TEST(EntryValues, NegativeSizeOrOffsetIsRefused) {
    TDirItem item;
    // Each negative value is refused with an exception, whichever size or offset it is in.
    EXPECT_THROW(SetEntrySizes(item, -1, 10, false), EZAException);
    EXPECT_THROW(SetEntrySizes(item, 10, -1, false), EZAException);
    EXPECT_THROW(SetEntryLocalHeaderOffset(item, -5, false), EZAException);
}

TEST(EndRecordValues, CountsSizesAndOffsetsPastTheirFieldsBecomeMarkers) {
    struct Case {
        uint64_t count, size, offset;
        uint16_t countField;
        uint32_t sizeField, offsetField;
    };
    // Counts up to 65534 and sizes and offsets up to 0xFFFFFFFE are kept. At 0xFFFF and 0xFFFFFFFF
    // and above, the fields hold markers.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {65534, 0xFFFFFFFE, 0xFFFFFFFE, 65534, 0xFFFFFFFE, 0xFFFFFFFE},
        {65535, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {1000000, 0x200000000, 0x300000000, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const TEndRecord r = MakeEndRecord(c.count, c.size, c.offset);
        EXPECT_EQ(r.EntriesOnDisk, c.countField) << c.count;
        EXPECT_EQ(r.TotalEntries, c.countField) << c.count;
        EXPECT_EQ(r.DirSize, c.sizeField) << c.size;
        EXPECT_EQ(r.DirOffset, c.offsetField) << c.offset;
        // The disk fields are 0 in every record made here.
        EXPECT_EQ(r.DiskNumber, 0);
        EXPECT_EQ(r.DirStartDisk, 0);
    }
    // A first argument of 0xFFFFFFFF, or a count of 65535, calls for the Zip64 end records; one
    // less than each does not.
    EXPECT_FALSE(NeedsZip64EndRecords(0xFFFFFFFE, 65534));
    EXPECT_TRUE(NeedsZip64EndRecords(0xFFFFFFFF, 1));
    EXPECT_TRUE(NeedsZip64EndRecords(100, 65535));
}

// An entry with every Zip64 field and blocks of other tools, as read from a foreign archive.
TDirItem Zip64EntryWithForeignBlocks() {
    TDirItem item = TenByteFile(true);
    item.VersionMadeBy = item.VersionNeeded = zip::kVersionZip64;
    // Both sizes and the offset are past 32 bits, and the disk field holds the 0xFFFF marker with
    // 3 in the 32-bit field. All four Zip64 values are therefore in use.
    SetEntrySizes(item, 0x100000010, 0x100000000, false);
    SetEntryLocalHeaderOffset(item, 0x200000000, false);
    item.DiskStart = 0xFFFF;
    item.DiskStart32 = 3;
    // Two blocks from other tools, one with 5 bytes of data and one empty. The encoder must keep
    // them as they are.
    item.ExtraFields.push_back({0x5455, 5, Hex("01 11 22 33 44")});
    item.ExtraFields.push_back({0x000A, 0, {}});
    item.EntryComment = "a comment";
    return item;
}

TEST(CentralHeader, RoundTripsThroughDecoder) {
    struct Case {
        const char* what;
        TDirItem item;
        bool oemFileNames;
        bool zip64;
    };
    // A file with a comment and a foreign block, but no Zip64 values.
    TDirItem commented = TenByteFile(true);
    commented.EntryComment = "hello";
    commented.ExtraFields.push_back({0x5455, 5, Hex("01 11 22 33 44")});
    const Case cases[] = {
        {"plain file", TenByteFile(true), true, false},
        {"ANSI names", TenByteFile(false), false, false},
        {"folder", FolderEntry(), true, false},
        {"comment and a foreign block", commented, true, false},
        {"every Zip64 field and foreign blocks", Zip64EntryWithForeignBlocks(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = CentralBytes(c.item, c.oemFileNames);
        ByteReader in(bytes);
        TDirItem decoded;
        // The decoder must use up exactly the encoded bytes and give back the name, the comment,
        // the 64-bit values and the attributes.
        ASSERT_TRUE(DecodeCentralHeader(in, c.oemFileNames, decoded));
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(decoded.StoredName, c.item.StoredName);
        EXPECT_EQ(decoded.EntryComment, c.item.EntryComment);
        EXPECT_EQ(decoded.UsesZip64, c.zip64);
        EXPECT_EQ(EntryCompressedSize(decoded), EntryCompressedSize(c.item));
        EXPECT_EQ(EntryUncompressedSize(decoded), EntryUncompressedSize(c.item));
        EXPECT_EQ(EntryLocalHeaderOffset(decoded), EntryLocalHeaderOffset(c.item));
        EXPECT_EQ(EntryDiskStart(decoded), EntryDiskStart(c.item));
        EXPECT_EQ(Field(decoded.ExternalAttributes), Field(c.item.ExternalAttributes));
        // The decoded extra length must match CentralExtraLength of the original, which includes
        // any rebuilt Zip64 block.
        EXPECT_EQ(Field(decoded.ExtraLength), CentralExtraLength(c.item));
        // Written again, the decoded entry gives the same bytes.
        EXPECT_EQ(CentralBytes(decoded, c.oemFileNames), bytes);
    }
}

TEST(CentralHeader, LengthFieldsComeFromWhatIsWritten) {
    TDirItem item = TenByteFile(true);
    // The stale length fields set here are ignored. The encoder writes the lengths of the name,
    // extra fields and comment it actually writes.
    item.NameLength = 99;
    item.ExtraLength = 500;
    item.CommentLength = 7;
    item.EntryComment = "ab";
    item.Signature = 0x12345678;  // a damaged signature read from an archive
    const std::vector<uint8_t> bytes = CentralBytes(item, true);
    // 46 fixed bytes + 10 name bytes + 2 comment bytes, with no extra field.
    ASSERT_EQ(bytes.size(), 46u + 10 + 2);
    ByteReader in(bytes);
    TDirItem decoded;
    ASSERT_TRUE(DecodeCentralHeader(in, true, decoded));
    // The signature is always written as the central header signature, whatever the item held.
    EXPECT_EQ(Field(decoded.Signature), zip::kCentralHeaderSignature);
    EXPECT_EQ(Field(decoded.NameLength), 10);
    EXPECT_EQ(Field(decoded.ExtraLength), 0);
    EXPECT_EQ(Field(decoded.CommentLength), 2);
}

TEST(CentralHeader, KeepsForeignBlocksAndRebuildsTheZip64Block) {
    // Takes the entry with every Zip64 value, then gives it a stale Zip64 block at the front of
    // its extra fields.
    TDirItem item = Zip64EntryWithForeignBlocks();
    // A Zip64 block read from the archive first, holding stale values; now only the
    // uncompressed size still needs Zip64.
    item.ExtraFields.insert(item.ExtraFields.begin(), {1, 8, Hex("11 11 11 11 11 11 11 11")});
    // These fields are set directly. Only the uncompressed size keeps its 0xFFFFFFFF marker from
    // SetEntrySizes.
    item.CompressedSize = 1000;
    item.LocalHeaderOffset = 0;
    item.DiskStart = 0;
    item.EntryComment.clear();
    const std::vector<uint8_t> bytes = CentralBytes(item, true);
    // The comment was cleared, so the extra field runs from after the 46 fixed bytes and 10 name
    // bytes to the end.
    const std::vector<uint8_t> extra(bytes.begin() + 46 + 10, bytes.end());
    // The stale block is replaced by one 8-byte value, 0x100000000, for the uncompressed size. The
    // foreign blocks follow in their original order.
    EXPECT_EQ(extra, Hex("01 00 08 00  00 00 00 00 01 00 00 00"
                         "55 54 05 00  01 11 22 33 44"
                         "0A 00 00 00"));

    // Without markers no Zip64 block is written at all.
    item.UncompressedSize = 10;
    // Setting the size to 10 leaves no marker, so the stale Zip64 block is dropped along with the
    // rebuilt one.
    const std::vector<uint8_t> plain = CentralBytes(item, true);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 46 + 10, plain.end()),
              Hex("55 54 05 00  01 11 22 33 44  0A 00 00 00"));
}

TEST(CentralHeader, NameEndsAtItsFirstZeroByte) {
    TDirItem item = TenByteFile(false);
    // Seven bytes with a zero at index 1. The encoder writes all seven.
    item.StoredName = std::string("a\0b.txt", 7);
    item.EntryComment = "c";
    const std::vector<uint8_t> bytes = CentralBytes(item, false);
    ByteReader in(bytes);
    TDirItem decoded;
    ASSERT_TRUE(DecodeCentralHeader(in, false, decoded));
    EXPECT_EQ(decoded.StoredName, "a");
    // The name length stays at 7, so the decoder still finds the comment that follows the seven
    // name bytes.
    EXPECT_EQ(Field(decoded.NameLength), 7);  // as found; the comment behind it still reads right
    EXPECT_EQ(decoded.EntryComment, "c");
}

TEST(CentralHeader, ZeroLengthsReadNothing) {
    TDirItem item;
    // Stale values in the target item check that decoding clears them and does not keep them.
    item.ExtraFields.push_back({0x5455, 1, {7}});
    item.StoredName = "stale";
    // A default item encodes to 46 bytes with every length zero.
    const std::vector<uint8_t> bytes = CentralBytes(TDirItem{}, true);
    ByteReader in(bytes);
    ASSERT_TRUE(DecodeCentralHeader(in, true, item));
    EXPECT_EQ(item.StoredName, "");
    EXPECT_TRUE(item.ExtraFields.empty());
    EXPECT_FALSE(item.UsesZip64);
}

TEST(LocalHeader, Zip64SizesGoIntoTheLocalExtraField) {
    struct Case {
        int64_t compressed, uncompressed;
        bool force;
    };
    // A local Zip64 block always holds both sizes: 4 bytes of header + 8 + 8 = 20 bytes. This
    // holds even when only one size, or neither, is past 32 bits.
    const Case cases[] = {
        {0x100000010, 0x100000000, false},
        {0x100000000, 0xFFFFFFF8, false},  // only the stored data outgrew 32 bits
        {12, 10, true},                    // zmAlways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uncompressed);
        TDirItem item = TenByteFile(true);
        item.VersionNeeded = zip::kVersionZip64;
        SetEntrySizes(item, c.compressed, c.uncompressed, c.force);
        const std::vector<uint8_t> bytes = LocalBytes(item);
        // 30 fixed bytes + 10 name bytes + 20 bytes of Zip64 block.
        ASSERT_EQ(bytes.size(), LocalHeaderLength(item, 10));
        ASSERT_EQ(bytes.size(), 30u + 10 + 20);

        ByteReader in(bytes);
        TLocalFileHeader header;
        // The local decoder reads only the 30 fixed bytes; the name and extra field are read from
        // the reader separately below.
        ASSERT_TRUE(DecodeLocalHeader(in, header));
        EXPECT_EQ(header.VersionNeeded, 0x002D);
        EXPECT_EQ(header.CompressedSize, 0xFFFFFFFF);
        EXPECT_EQ(header.UncompressedSize, 0xFFFFFFFF);
        EXPECT_EQ(header.ExtraLength, 20);
        EXPECT_EQ(in.Text(header.NameLength), "readme.txt");
        const uint8_t* extra = in.Bytes(header.ExtraLength);
        // Ok confirms that the extra-field read stayed within the bytes.
        ASSERT_TRUE(in.Ok());
        // The block tag is 1 and its data length is 0x10 = 16.
        EXPECT_EQ(std::vector<uint8_t>(extra, extra + 4), Hex("01 00 10 00"));
        const TLocalSizes sizes = LocalSizes(header, extra, header.ExtraLength);
        EXPECT_TRUE(sizes.Complete);
        EXPECT_EQ(sizes.Compressed, static_cast<uint64_t>(c.compressed));
        EXPECT_EQ(sizes.Uncompressed, static_cast<uint64_t>(c.uncompressed));
    }
}

TEST(LocalHeader, SizesWithoutTheirZip64ValuesAreIncomplete) {
    TLocalFileHeader header;
    header.CompressedSize = 0xFFFFFFFF;
    header.UncompressedSize = 0xFFFFFFFF;
    // Both fields hold markers but there is no block to take the values from.
    const TLocalSizes none = LocalSizes(header, nullptr, 0);
    EXPECT_FALSE(none.Complete);

    // A block with only the uncompressed size: the compressed one would lie past it.
    const std::vector<uint8_t> shortBlock = Hex("01 00 08 00  05 00 00 00 01 00 00 00");
    const TLocalSizes part = LocalSizes(header, shortBlock.data(), shortBlock.size());
    EXPECT_FALSE(part.Complete);
    // The first 8 data bytes, 05 00 00 00 01 00 00 00, give the uncompressed size 0x100000005. The
    // compressed size would need bytes 8 to 15.
    EXPECT_EQ(part.Uncompressed, 0x100000005u);

    TLocalFileHeader plain;
    plain.CompressedSize = 12;
    plain.UncompressedSize = 10;
    // A header without markers keeps its own sizes and ignores the block.
    const TLocalSizes sizes = LocalSizes(plain, shortBlock.data(), shortBlock.size());
    EXPECT_TRUE(sizes.Complete);
    EXPECT_EQ(sizes.Compressed, 12u);
    EXPECT_EQ(sizes.Uncompressed, 10u);
}

// Each case asks an encoder for something its fields cannot hold.
TEST(RecordEncoders, RefuseWhatTheFieldsCannotHoldAndAppendNothing) {
    struct Case {
        const char* what;
        std::function<void(ByteWriter&)> encode;
    };
    TDirItem longName = TenByteFile(true);
    // 65536 is one more than a 16-bit length field can hold.
    longName.StoredName.assign(65536, 'n');
    TDirItem longComment = TenByteFile(true);
    longComment.EntryComment.assign(65536, 'c');
    TDirItem longExtra = Zip64EntryWithForeignBlocks();
    // 65500 bytes on top of the Zip64 and foreign blocks go past 65535.
    longExtra.ExtraFields.push_back({0x7777, 65500, std::vector<uint8_t>(65500, 1)});
    TDirItem negative = Zip64EntryWithForeignBlocks();
    // Set directly, because SetEntryLocalHeaderOffset refuses negative values.
    negative.LocalHeaderOffset64 = -1;
    TDirItem negativeSize = Zip64EntryWithForeignBlocks();
    negativeSize.CompressedSize64 = -16;
    const std::string longText(65536, 'x');
    const Case cases[] = {
        {"central: name", [&](ByteWriter& w) { EncodeCentralHeader(longName, true, w); }},
        {"central: comment", [&](ByteWriter& w) { EncodeCentralHeader(longComment, true, w); }},
        {"central: extra field", [&](ByteWriter& w) { EncodeCentralHeader(longExtra, true, w); }},
        {"central: negative offset",
         [&](ByteWriter& w) { EncodeCentralHeader(negative, true, w); }},
        {"local: name", [&](ByteWriter& w) { EncodeLocalHeader(longName, longText, w); }},
        {"local: negative size", [&](ByteWriter& w) { EncodeLocalHeader(negativeSize, "n", w); }},
        {"end record: comment",
         [&](ByteWriter& w) { EncodeEndRecord(MakeEndRecord(1, 2, 3), longText, w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset byte shows that the writer appends, and that a refused record appends
        // nothing, not even a partial header.
        std::vector<uint8_t> out = {0xAA};
        ByteWriter w(out);
        try {
            c.encode(w);
            // Reached only when the encoder returns without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const EZAException& e) {
            // Every refusal here carries native error 46.
            EXPECT_EQ(e.NativeError, 46);
        }
        EXPECT_EQ(out, std::vector<uint8_t>{0xAA});
    }
}

// Every record decoded from each of its shorter prefixes fails; from all its bytes it reads.
TEST(RecordDecoders, FailOnTruncatedRecords) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<bool(ByteReader&)> decode;
    };
    std::vector<uint8_t> local = LocalBytes(TenByteFile(true));
    // Keeps only the 30 fixed bytes, the part the local decoder reads.
    local.resize(30);
    std::vector<uint8_t> end, zip64End, locator, descriptor;
    {
        ByteWriter w(end);
        EncodeEndRecord(MakeEndRecord(1, 2, 3), "comment", w);
        ByteWriter z(zip64End);
        EncodeZip64EndRecord(MakeZip64EndRecord(1, 2, 3), z);
        ByteWriter l(locator);
        // Default records, since only their lengths matter here.
        EncodeZip64Locator(TZip64Locator{}, l);
        ByteWriter d(descriptor);
        EncodeDataDescriptor(TDataDescriptor{}, d);
    }
    const Case cases[] = {
        {"local header", local,
         [](ByteReader& in) {
             TLocalFileHeader h;
             return DecodeLocalHeader(in, h);
         }},
        {"central header", CentralBytes(Zip64EntryWithForeignBlocks(), true),
         [](ByteReader& in) {
             TDirItem i;
             return DecodeCentralHeader(in, true, i);
         }},
        {"end record with comment", end,
         [](ByteReader& in) {
             TEndRecord r;
             std::string c;
             return DecodeEndRecord(in, r, c);
         }},
        {"Zip64 end record", zip64End,
         [](ByteReader& in) {
             TZip64EndRecord r;
             return DecodeZip64EndRecord(in, r);
         }},
        {"Zip64 locator", locator,
         [](ByteReader& in) {
             TZip64Locator l;
             return DecodeZip64Locator(in, l);
         }},
        {"data descriptor", descriptor,
         [](ByteReader& in) {
             TDataDescriptor d;
             return DecodeDataDescriptor(in, d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            // Each prefix from 0 up to one byte short is tried.
            ByteReader in(c.bytes.data(), n);
            EXPECT_FALSE(c.decode(in)) << "prefix of " << n << " bytes";
        }
        ByteReader in(c.bytes);
        // From all the bytes each decode succeeds and uses up every byte, including the end
        // record's comment.
        EXPECT_TRUE(c.decode(in));
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(RecordDecoders, ReadEveryFieldOfTheEndRecords) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    TEndRecord end = MakeEndRecord(3, 0x1234, 0x5678);
    end.DiskNumber = 1;
    end.DirStartDisk = 2;
    // The three records are written back to back into one buffer.
    EncodeEndRecord(end, "note", w);
    TZip64EndRecord z = MakeZip64EndRecord(0x1122334455, 0x66778899AA, 0xBBCCDDEEFF);
    z.DiskNumber = 4;
    z.DirStartDisk = 5;
    // The disk numbers set after MakeEndRecord and MakeZip64EndRecord must be written too.
    EncodeZip64EndRecord(z, w);
    TZip64Locator l;
    l.Zip64EndDisk = 6;
    l.Zip64EndOffset = 0x0102030405060708;
    l.TotalDisks = 7;
    EncodeZip64Locator(l, w);

    ByteReader in(bytes);
    TEndRecord end2;
    std::string comment;
    TZip64EndRecord z2;
    TZip64Locator l2;
    // Each decoder must leave the reader at the start of the next record.
    ASSERT_TRUE(DecodeEndRecord(in, end2, comment));
    ASSERT_TRUE(DecodeZip64EndRecord(in, z2));
    ASSERT_TRUE(DecodeZip64Locator(in, l2));
    EXPECT_EQ(comment, "note");
    EXPECT_EQ(end2.Signature, zip::kEndRecordSignature);
    EXPECT_EQ(end2.DiskNumber, 1);
    EXPECT_EQ(end2.DirStartDisk, 2);
    EXPECT_EQ(end2.EntriesOnDisk, 3);
    EXPECT_EQ(end2.TotalEntries, 3);
    EXPECT_EQ(end2.DirSize, 0x1234u);
    EXPECT_EQ(end2.DirOffset, 0x5678u);
    EXPECT_EQ(end2.CommentLength, 4);
    EXPECT_EQ(z2.Signature, zip::kZip64EndRecordSignature);
    // The record size is 44 and both versions are 45 (0x2D), as the encoder writes them.
    EXPECT_EQ(z2.RecordSize, 44u);
    EXPECT_EQ(z2.VersionMadeBy, 45);
    EXPECT_EQ(z2.VersionNeeded, 45);
    EXPECT_EQ(z2.DiskNumber, 4u);
    EXPECT_EQ(z2.DirStartDisk, 5u);
    EXPECT_EQ(z2.EntriesOnDisk, 0x1122334455u);
    EXPECT_EQ(z2.TotalEntries, 0x1122334455u);
    EXPECT_EQ(z2.DirSize, 0x66778899AAu);
    EXPECT_EQ(z2.DirOffset, 0xBBCCDDEEFFu);
    EXPECT_EQ(l2.Signature, zip::kZip64LocatorSignature);
    EXPECT_EQ(l2.Zip64EndDisk, 6u);
    EXPECT_EQ(l2.Zip64EndOffset, 0x0102030405060708u);
    EXPECT_EQ(l2.TotalDisks, 7u);
}

// Windows attributes come from the DOS byte only where the archive was made on MS-DOS, OS/2
// or Windows; elsewhere from the Unix mode.
TEST(EntryValues, AttributesFollowTheHostThatMadeTheEntry) {
    // The host is the high byte of VersionMadeBy, and a Unix mode sits in the high 16 bits of the
    // external attributes.
    struct TCase {
        const char* What;
        uint16_t VersionMadeBy;
        uint32_t External;
        uint32_t Attributes;
    };
    // From a Unix mode, a regular file gives 0x20 and a folder 0x10. A mode without write bits
    // adds read-only, giving 0x21. With no mode present, the DOS byte is kept.
    const TCase cases[] = {
        {"MS-DOS file", 0x0014, 0x20, 0x20},
        {"MS-DOS folder", 0x0014, 0x10, 0x10},
        {"Windows NTFS, hidden", 0x0A3F, 0x22, 0x22},
        {"this engine's ANSI names", 0x0B14, 0x21, 0x21},
        {"Unix file 0100775, 0xFF in the DOS byte", 0x031E, (0100775u << 16) | 0xFF, 0x20},
        {"Unix folder 040755", 0x031E, (040755u << 16) | 0x10, 0x10},
        {"Unix read-only file 0100444", 0x031E, 0100444u << 16, 0x21},
        {"Unix host without a mode", 0x031E, 0x10, 0x10},
        {"macOS file", 0x1314, (0100644u << 16) | 0xFF, 0x20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDirItem item;
        item.VersionMadeBy = c.VersionMadeBy;
        item.ExternalAttributes = c.External;
        EXPECT_EQ(EntryAttributes(item), c.Attributes);
        // IsFolderEntry must agree with the folder bit of the derived attributes.
        EXPECT_EQ(IsFolderEntry(item), (c.Attributes & zip::kAttrFolder) != 0);
    }
}

}  // namespace
}  // namespace parcelo
