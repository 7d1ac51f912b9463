// Reading directories: the hostile-archive table (each fixture breaks one field), data in
// front of the archive, directories rebuilt from local headers, names with a zero byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/directory/dir_manager.h"
#include "platform/codepage.h"
#include "tests/archive/directory/dir_fixture.h"

namespace parcelo {
namespace {

using testing::Block;
using testing::Field;
using testing::Put16;
using testing::Put32;
using testing::Put64;
using testing::TMemoryStream;
using testing::TZipBuilder;
using testing::TZipEntry;
using testing::TZipLayout;
using TBytes = std::vector<uint8_t>;

// A stream and a manager over it, the directory read.
struct TReader {
    // Stream is declared before Dir, so it is built first and Dir receives a live stream.
    // ReadDirectory runs here, so its errors escape the constructor; only fixtures that read
    // succeed here.
    explicit TReader(TBytes bytes) : Stream(std::move(bytes)), Dir(&Stream, nullptr, false) {
        Dir.ReadDirectory();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Dir.Dir().EntryCount(); ++i)
            names.push_back(Dir.Dir().EntryRef(i).StoredName);
        return names;
    }
    // A reference into the manager's array, valid while this reader lives and the array is not
    // resized.
    TDirItem& Entry(int32_t i) { return Dir.Dir().EntryRef(i); }

    TMemoryStream Stream;
    TZADirManager Dir;
};

// A file with an entry comment, a folder, and a file with an extended-timestamp block.
TZipBuilder ThreeEntries() {
    // The central header of a.txt takes 46 + 5 + 5 (its comment) = 56 bytes and that of docs/
    // takes 46 + 5 = 51, so b.bin's header starts 107 bytes in. Its 0x5455 block is 4 + 5 bytes.
    TZipBuilder b;
    b.Add({"a.txt", "alpha", "first"});
    b.Add({"docs/", ""});
    b.Add({"b.bin", "bravo data", "", {Block(0x5455, {1, 2, 3, 4, 5})}});
    return b;
}

const std::vector<std::string> kThreeNames = {"a.txt", "docs/", "b.bin"};

// Read: the directory as it is, whole; ReadDamaged: the directory, which disagrees with its
// end record; Rebuilt: from the local headers.
enum class TOutcome { Read, ReadDamaged, Rebuilt, Fails };

// Break receives the built bytes and their layout and damages one field. NativeError matters only
// for Fails.
struct THostile {
    const char* What;
    bool Zip64;           // the fixture has Zip64 end records
    std::string Comment;  // the archive comment of the fixture
    std::function<void(TBytes&, const TZipLayout&)> Break;
    TOutcome Outcome;
    int32_t NativeError = 0;
};

// A comment that holds an end record signature followed by 18 plausible bytes whose comment
// length (0) does not reach the end of the file.
std::string CommentWithSignature() {
    std::string c = "note PK";
    c += std::string("\x05\x06\0\0\0\0\x03\0\x03\0\x10\0\0\0\x20\0\0\0\0\0", 20);
    // The tail keeps the planted bytes away from the file's end, so the real end record behind
    // them must still be found and the comment kept whole.
    return c + " tail";
}

TEST(DirManagerRead, HostileArchives) {
    const std::vector<THostile> cases = {
        {"intact", false, "", [](TBytes&, const TZipLayout&) {}, TOutcome::Read},
        {"intact with Zip64 end records", true, "", [](TBytes&, const TZipLayout&) {},
         TOutcome::Read},
        {"stray byte after the end record", false, "",
         [](TBytes& b, const TZipLayout&) { b.push_back(0); }, TOutcome::ReadDamaged},
        {"stray byte after the comment", false, "comment",
         [](TBytes& b, const TZipLayout&) { b.push_back('!'); }, TOutcome::ReadDamaged},
        {"end record signature inside the comment", false, CommentWithSignature(),
         [](TBytes&, const TZipLayout&) {}, TOutcome::Read},
        {"one entry more than the directory holds", false, "",
         [](TBytes& b, const TZipLayout& l) {
             // Both counts say 4 against 3 headers; the directory is read whole and flagged.
             Put16(b, l.EndRecord + zip::end_record::kEntriesOnDisk, 4);
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 4);
         },
         TOutcome::ReadDamaged},
        {"last entry runs past the end of the stream", false, "",
         [](TBytes& b, const TZipLayout& l) {
             // b.bin's comment length: its header starts 56 + 51 bytes into the directory.
             Put16(b, l.DirStart + 107 + zip::central::kCommentLength, 0xFFFF);
         },
         TOutcome::Rebuilt},
        {"0xFFFF entries without a Zip64 locator", false, "",
         [](TBytes& b, const TZipLayout& l) {
             Put16(b, l.EndRecord + zip::end_record::kEntriesOnDisk, 0xFFFF);
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 0xFFFF);
         },
         TOutcome::ReadDamaged},
        {"directory larger than the bytes in front of it", false, "",
         [](TBytes& b, const TZipLayout& l) {
             // The size is one byte more than everything before the end record, so the directory
             // cannot fit and the entries come from the local headers.
             Put32(b, l.EndRecord + zip::end_record::kDirSize,
                   static_cast<uint32_t>(l.EndRecord + 1));
         },
         TOutcome::Rebuilt},
        {"Zip64 entry count above INT32_MAX", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // A count of 2^31 does not fit an int32_t entry count. The directory is still read,
             // and the archive is flagged.
             Put64(b, l.Zip64End + zip::zip64_end::kTotalEntries, 0x80000000ull);
         },
         TOutcome::ReadDamaged},
        {"Zip64 entry count beyond 46 bytes an entry", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // Every central header takes at least 46 bytes. Here DirSize is 56 + 51 + 60 = 167,
             // so 167 / 46 + 1 = 4 entries cannot fit, one more than are there.
             Put64(b, l.Zip64End + zip::zip64_end::kTotalEntries, l.DirSize / 46 + 1);
         },
         TOutcome::ReadDamaged},
        {"Zip64 directory size past the start of the file", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // 2^63 is negative as a signed size, and so is the 2^64 - 1 below. Both cases fall
             // back to the local headers.
             Put64(b, l.Zip64End + zip::zip64_end::kDirSize, 0x8000000000000000ull);
         },
         TOutcome::Rebuilt},
        {"Zip64 directory size of 2^64 - 1", true, "",
         [](TBytes& b, const TZipLayout& l) {
             Put64(b, l.Zip64End + zip::zip64_end::kDirSize, ~0ull);
         },
         TOutcome::Rebuilt},
        {"Zip64 locator offset wrong, record in front of the locator", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // The locator names offset 7, but a Zip64 end record sits directly in front of the
             // locator, and that record is used.
             Put64(b, l.Locator + zip::zip64_locator::kZip64EndOffset, 7);
         },
         TOutcome::Read},
        {"Zip64 locator pointing nowhere, the end record's count in the Zip64 one", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // The end record's count now needs the Zip64 record. That record's signature is
             // broken and the locator points at 7, so the count has no source and reading fails
             // with native 40.
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 0xFFFF);
             Put32(b, l.Zip64End, 0x12345678);
             Put64(b, l.Locator + zip::zip64_locator::kZip64EndOffset, 7);
         },
         TOutcome::Fails, 40},
        {"Zip64 locator pointing past the end of the file, the end record's size in the Zip64 one",
         true, "",
         [](TBytes& b, const TZipLayout& l) {
             // The same failure with the directory size marked instead and the locator pointing at
             // 2^40, past the end of the stream.
             Put32(b, l.EndRecord + zip::end_record::kDirSize, zip::kMarker32);
             Put32(b, l.Zip64End, 0x12345678);
             Put64(b, l.Locator + zip::zip64_locator::kZip64EndOffset, 1ull << 40);
         },
         TOutcome::Fails, 40},
        {"Zip64 locator offset beyond the signed range", true, "",
         [](TBytes& b, const TZipLayout& l) {
             // All ones is negative as a signed offset, so the record in front of the locator is
             // used, as with offset 7.
             Put64(b, l.Locator + zip::zip64_locator::kZip64EndOffset, ~0ull);
         },
         TOutcome::Read},
        {"extra field ending in 3 bytes too few for a block", false, "",
         [](TBytes& b, const TZipLayout& l) {
             // b.bin's block size 5 becomes 2: 3 bytes of its extra field are left over.
             Put16(b, l.DirStart + 107 + 46 + 5 + 2, 2);
         },
         TOutcome::Read},
        {"no local header and no end record", false, "",
         [](TBytes& b, const TZipLayout&) { b.assign(5000, 'x'); }, TOutcome::Fails, 35},
        {"no central header where the directory starts, and no local header", false, "",
         [](TBytes& b, const TZipLayout& l) {
             // The stream now begins with the directory, and its first signature is overwritten.
             // Neither a central header nor a local header is found.
             b.erase(b.begin(), b.begin() + l.DirStart);
             Put32(b, 0, 0x12345678);
         },
         TOutcome::Fails, 35},
    };
    for (const THostile& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case builds ThreeEntries afresh with its comment and, when asked, Zip64 end
        // records, then lets Break damage the bytes. The size is taken after the damage.
        TZipBuilder builder = ThreeEntries();
        builder.Comment(c.Comment);
        if (c.Zip64) builder.Zip64EndRecords();
        TZipLayout layout;
        TBytes bytes = builder.Build(&layout);
        c.Break(bytes, layout);
        const int64_t size = static_cast<int64_t>(bytes.size());
        if (c.Outcome == TOutcome::Fails) {
            TMemoryStream stream(bytes);
            TZADirManager dir(&stream, nullptr, false);
            try {
                dir.ReadDirectory();
                ADD_FAILURE() << "no exception";
            } catch (const EZAException& e) {
                EXPECT_EQ(e.NativeError, c.NativeError);
            }
            continue;
        }
        TReader r(bytes);
        EXPECT_EQ(r.Names(), kThreeNames);
        const TZADirectoryHealth health = c.Outcome == TOutcome::Read          ? dhWhole
                                          : c.Outcome == TOutcome::ReadDamaged ? dhInconsistent
                                                                               : dhRebuilt;
        EXPECT_EQ(r.Dir.Health(), health);
        // The directory was read, so its start, the archive comment, entry comments and the Zip64
        // flag come from it.
        if (c.Outcome != TOutcome::Rebuilt) {
            EXPECT_EQ(r.Dir.DirStart(), layout.DirStart);
            EXPECT_EQ(r.Dir.Comment(), c.Comment);
            EXPECT_EQ(r.Entry(0).EntryComment, "first");
            EXPECT_EQ(r.Dir.HasZip64(), c.Zip64);
        } else {
            EXPECT_EQ(r.Dir.DirStart(), size);
            EXPECT_EQ(r.Entry(0).EntryComment, "");
            EXPECT_TRUE(r.Entry(2).ExtraFields.empty());
        }
        // Both paths mark the folder with kAttrFolder and point every entry at its own local
        // header.
        EXPECT_EQ(Field(r.Entry(1).ExternalAttributes), zip::kAttrFolder);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(i)),
                      layout.LocalHeaders[static_cast<size_t>(i)]);
        }
    }
}

// A block size of 2 leaves 3 of the 9 extra bytes, too few for a 4-byte block header. The first
// block is kept with its 2 bytes, and the rest is dropped.
TEST(DirManagerRead, ExtraFieldTooShortForAnotherBlockKeepsTheBlocksBeforeIt) {
    TZipLayout layout;
    TBytes bytes = ThreeEntries().Build(&layout);
    Put16(bytes, layout.DirStart + 107 + 46 + 5 + 2, 2);
    TReader r(bytes);
    ASSERT_EQ(r.Entry(2).ExtraFields.size(), 1u);
    EXPECT_EQ(r.Entry(2).ExtraFields[0].BlockData, (TBytes{1, 2}));
}

TEST(DirManagerRead, Zip64ValueCutOffByItsBlockIsUnknown) {
    TZipBuilder builder;
    builder.Add({"a.txt", "alpha"});
    TZipEntry z{"z.bin", "zulu"};
    z.Zip64 = true;
    builder.Add(z);
    TZipLayout layout;
    TBytes bytes = builder.Build(&layout);
    // z.bin's Zip64 block (uncompressed, compressed, offset) shrinks to 12 bytes: the
    // uncompressed size is whole, the compressed size has 4 of its 8 bytes.
    const int64_t block = layout.DirStart + 51 + 46 + 5;
    // The block's size field lies 2 bytes past its id. a.txt's central header is 46 + 5 = 51
    // bytes, and z.bin's 46-byte header and 5-byte name come before the block.
    Put16(bytes, block + 2, 12);
    TReader r(bytes);
    EXPECT_EQ(r.Dir.DirStart(), layout.DirStart);
    const TDirItem& item = r.Entry(1);
    EXPECT_TRUE(item.UsesZip64);
    // zulu is 4 bytes and is the one size read whole. The cut compressed size and the missing
    // offset are -1, and the archive is flagged.
    EXPECT_EQ(item.UncompressedSize64, 4);
    EXPECT_EQ(item.CompressedSize64, -1);
    EXPECT_EQ(item.LocalHeaderOffset64, -1);
    EXPECT_EQ(r.Dir.Health(), dhInconsistent);
}

TEST(DirManagerRead, ShiftedOffsetsNeverWrap) {
    TZipBuilder builder;
    // The stored offsets do not count the stub's 3000 bytes, so the reader adds them to each
    // offset.
    builder.Stub(TBytes(3000, 0x90), false);
    builder.Add({"a.txt", "alpha"}).Add({"b.txt", "bravo"});
    TZipEntry z{"z.bin", "zulu"};
    z.Zip64 = true;
    builder.Add(z);
    TZipLayout layout;
    TBytes bytes = builder.Build(&layout);
    // b.txt's 32-bit offset near 4 GiB, z.bin's Zip64 offset near the signed 64-bit limit.
    Put32(bytes, layout.DirStart + 51 + zip::central::kLocalHeaderOffset, 0xFFFFFF00);
    // The offset lies past z.bin's 46-byte header, 5-byte name, 4-byte block header and two 8-byte
    // sizes.
    const int64_t zip64Offset = layout.DirStart + 102 + 46 + 5 + 4 + 16;
    Put64(bytes, zip64Offset, 0x7FFFFFFFFFFFFFF5ull);
    TReader r(bytes);
    EXPECT_EQ(r.Dir.PrefixSize(), 3000);
    EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(0)), 3000);
    // 0xFFFFFF00 + 3000 = 4294970040 no longer fits in 32 bits. The entry switches to Zip64, with
    // its 32-bit field marked.
    EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(1)), 0xFFFFFF00ll + 3000);
    EXPECT_EQ(Field(r.Entry(1).LocalHeaderOffset), zip::kMarker32);
    EXPECT_TRUE(r.Entry(1).UsesZip64);
    // Adding 3000 here would pass the signed 64-bit limit, so the offset stays as stored.
    EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(2)), 0x7FFFFFFFFFFFFFF5ll);
}

// Data in front of the archive: how big it is and whether the stored offsets count it.
struct TPrefixCase {
    const char* What;
    TBytes Stub;
    bool OffsetsCountStub;
    bool Zip64;
    bool FirstWithDescriptor;
    bool PrefixFound;  // FPrefixSize is the stub size (else 0)
};

TBytes StubOf(size_t size, bool falseSignatures) {
    // The stub opens with MZ and is filled with 0x90. With falseSignatures, the signature bytes
    // from pk go at 100 and 2000; at size - 2 only their first 2 bytes fit, right against the
    // archive's own first header.
    TBytes stub(size, 0x90);
    stub[0] = 'M';
    stub[1] = 'Z';
    if (falseSignatures) {
        for (size_t at : {size_t{100}, size_t{2000}, size - 2}) {
            const char pk[] = "PK\x03\x04";
            for (size_t k = 0; k < 4 && at + k < size; ++k)
                stub[at + k] = static_cast<uint8_t>(pk[k]);
        }
    }
    return stub;
}

TEST(DirManagerRead, DataInFrontOfTheArchive) {
    const std::vector<TPrefixCase> cases = {
        {"plain archive", {}, false, false, false, false},
        {"stub, offsets from the archive's start", StubOf(3000, false), false, false, false, true},
        {"stub, offsets counting the stub", StubOf(3000, false), true, false, false, true},
        {"stub with false local header signatures", StubOf(3000, true), false, false, false, true},
        {"local header across a search chunk border", StubOf(9998, true), false, false, false,
         true},
        {"Zip64 end records, offsets from the archive's start", StubOf(3000, false), false, true,
         false, true},
        {"Zip64 end records, offsets counting the stub", StubOf(3000, false), true, true, false,
         true},
        {"first entry with a data descriptor", StubOf(3000, false), true, false, true, true},
        {"first entry with a data descriptor, offsets from the archive's start",
         StubOf(3000, false), false, false, true, true},
    };
    // Whether or not the stored offsets count the stub, the prefix is found and each file's offset
    // comes out at its real local header.
    for (const TPrefixCase& c : cases) {
        SCOPED_TRACE(c.What);
        TZipBuilder builder;
        builder.Stub(c.Stub, c.OffsetsCountStub);
        TZipEntry first{"first.txt", "first data"};
        first.Descriptor = c.FirstWithDescriptor;
        builder.Add(first).Add({"docs/", ""}).Add({"second.txt", "second data"});
        if (c.Zip64) builder.Zip64EndRecords();
        TZipLayout layout;
        TReader r(builder.Build(&layout));
        const auto stub = static_cast<int64_t>(c.Stub.size());
        EXPECT_EQ(r.Dir.PrefixSize(), c.PrefixFound ? stub : 0);
        EXPECT_EQ(r.Names(), (std::vector<std::string>{"first.txt", "docs/", "second.txt"}));
        EXPECT_EQ(r.Dir.DirStart(), layout.DirStart);
        // Files point at their local headers; the folder keeps its stored offset.
        const std::vector<TDirItem> stored = builder.Items();
        EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(0)), layout.LocalHeaders[0]);
        EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(1)), EntryLocalHeaderOffset(stored[1]));
        EXPECT_EQ(EntryLocalHeaderOffset(r.Entry(2)), layout.LocalHeaders[2]);
    }
}

// With no entries, every byte in front of the end record, 4321 of them, is prefix, and the false
// signatures in the stub are not taken for local headers.
TEST(DirManagerRead, EmptyArchiveBehindAStubIsAllPrefix) {
    TZipLayout layout;
    TZipBuilder builder;
    builder.Stub(StubOf(4321, true), false);
    TReader r(builder.Build(&layout));
    EXPECT_EQ(r.Dir.Dir().EntryCount(), 0);
    EXPECT_EQ(r.Dir.PrefixSize(), 4321);
    EXPECT_EQ(layout.EndRecord, 4321);
}

// Six kinds of entries are rebuilt from their local headers and checked field by field against
// what the builder wrote into the directory.
TEST(DirManagerRead, RebuiltEntriesTakeTheirValuesFromTheLocalHeaders) {
    TZipBuilder builder;
    builder.Add({"a.txt", "alpha", "a comment"});
    builder.Add({"empty.txt", ""});
    builder.Add({"dir/", ""});
    TZipEntry described{"described.txt", "written while streaming"};
    described.Descriptor = true;
    builder.Add(described);
    TZipEntry big{"zip64.txt", "sizes in the local extra field"};
    big.Zip64 = true;
    builder.Add(big);
    TZipEntry both{"both.txt", "Zip64 values and a descriptor"};
    both.Zip64 = both.Descriptor = true;
    builder.Add(both);
    TZipLayout layout;
    TBytes bytes = builder.Build(&layout);
    // A false local header with an overlong extra field where the directory starts.
    TBytes fake(40, 0);
    Put32(fake, 0, zip::kLocalHeaderSignature);
    // Its extra length of 261 reaches past its own 40 bytes into the real directory. The rebuild
    // must not add it as a seventh entry.
    Put16(fake, zip::local::kExtraLength, 261);
    bytes.insert(bytes.begin() + layout.DirStart, fake.begin(), fake.end());
    // Dropping the last byte of the end record means none is found, so the rebuild runs.
    bytes.pop_back();  // no end record is found

    TReader r(bytes);
    const std::vector<TDirItem> expected = builder.Items();
    ASSERT_EQ(r.Dir.Dir().EntryCount(), static_cast<int32_t>(expected.size()));
    // A rebuilt directory reports its start at the end of the stream.
    EXPECT_EQ(r.Dir.DirStart(), static_cast<int64_t>(bytes.size()));
    // Rebuilt entries take their external attributes from this table: one value for the folder
    // dir/ and another for every file.
    const uint32_t attributes[] = {0x20, 0x20, 0x10, 0x20, 0x20, 0x20};
    for (int32_t i = 0; i < r.Dir.Dir().EntryCount(); ++i) {
        const TDirItem& got = r.Entry(i);
        const TDirItem& want = expected[static_cast<size_t>(i)];
        SCOPED_TRACE(want.StoredName);
        EXPECT_EQ(got.StoredName, want.StoredName);
        EXPECT_EQ(Field(got.NameLength), Field(want.NameLength));
        EXPECT_EQ(Field(got.Crc32), Field(want.Crc32));
        EXPECT_EQ(EntryCompressedSize(got), EntryCompressedSize(want));
        EXPECT_EQ(EntryUncompressedSize(got), EntryUncompressedSize(want));
        EXPECT_EQ(EntryLocalHeaderOffset(got), layout.LocalHeaders[static_cast<size_t>(i)]);
        EXPECT_EQ(Field(got.ExternalAttributes), attributes[i]);
        EXPECT_EQ(Field(got.Flags), Field(want.Flags));
        // Version made by is taken from the local header's version needed.
        EXPECT_EQ(Field(got.VersionMadeBy), Field(want.VersionNeeded));
        EXPECT_EQ(Field(got.Signature), zip::kCentralHeaderSignature);
        EXPECT_TRUE(got.EntryComment.empty());
        EXPECT_TRUE(got.ExtraFields.empty());
    }
}

// The name's 7 stored bytes hold a zero at index 3. Both the directory read and the rebuild stop
// the name there and set NameLength to 3, and next.txt is still found behind it.
TEST(DirManagerRead, NameWithAZeroByteIsCutAndItsLengthFollows) {
    TZipBuilder builder;
    builder.Add({std::string("abc\0def", 7), "data"});
    builder.Add({"next.txt", "more"});
    TZipLayout layout;
    TReader central(builder.Build(&layout));
    TBytes broken = builder.Build();
    broken.pop_back();  // rebuilt from the local header
    TReader rebuilt(broken);
    for (TReader* r : {&central, &rebuilt}) {
        EXPECT_EQ(r->Entry(0).StoredName, "abc");
        EXPECT_EQ(Field(r->Entry(0).NameLength), 3);
        EXPECT_EQ(r->Entry(1).StoredName, "next.txt");
    }
}

TEST(DirManagerRead, NamesComeFromTheOemCodePage) {
    const std::string oem = "\x8F\xE0\xA8\xA2\xA5\xE2.txt";  // "Привет.txt" in code page 866
    TZipBuilder builder;
    builder.Add({oem, "data"});
    TReader r(builder.Build());
    // Stored names are converted from the OEM code page to the system's ANSI page, and the second
    // check expects that conversion to change these bytes.
    EXPECT_EQ(r.Entry(0).StoredName, platform::OemToAnsi(oem));
    EXPECT_NE(r.Entry(0).StoredName, oem);
}

TEST(DirManagerRead, EntriesWithoutNamesAreKept) {
    TZipBuilder builder;
    builder.Add({"", "one"}).Add({"", "two"});
    TReader r(builder.Build());
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"", ""}));
    // With no names, comments or extra fields, each central header is 46 bytes and the end record
    // is 22. The directory therefore starts 22 + 92 bytes before the end.
    EXPECT_EQ(r.Dir.DirStart(), static_cast<int64_t>(r.Stream.Bytes.size()) - 22 - 2 * 46);
}

TEST(DirManagerRead, EndRecordProbeLeavesTheDirectoryEmpty) {
    TZipLayout layout;
    TZipBuilder builder = ThreeEntries();
    builder.Comment("hello");
    TMemoryStream stream(builder.Build(&layout));
    TZADirManager dir(&stream, nullptr, false);
    // HasEndRecord, Comment and EndRecord look at the end of the stream without reading entries,
    // so the array stays empty.
    EXPECT_TRUE(dir.HasEndRecord());
    EXPECT_EQ(dir.Comment(), "hello");
    EXPECT_EQ(Field(dir.EndRecord().TotalEntries), 3);
    EXPECT_EQ(dir.Dir().EntryCount(), 0);
    // The comment hello is 5 bytes, so cutting 6 also takes the record's last byte, and the probes
    // that follow see the shorter stream.
    stream.Bytes.resize(stream.Bytes.size() - 6);  // into the record's 22 bytes
    EXPECT_FALSE(dir.HasEndRecord());
    EXPECT_EQ(dir.Comment(), "");
}

// HasPrefix is false for a plain archive and for an empty one, and true behind a 100-byte stub.
TEST(DirManagerRead, HasPrefixLooksAtTheFirstStoredOffset) {
    TZipBuilder plain = ThreeEntries();
    TReader r(plain.Build());
    EXPECT_FALSE(r.Dir.HasPrefix());
    TZipBuilder behind = ThreeEntries();
    behind.Stub(StubOf(100, false), false);
    TReader s(behind.Build());
    EXPECT_TRUE(s.Dir.HasPrefix());
    TReader empty(TZipBuilder().Build());
    EXPECT_FALSE(empty.Dir.HasPrefix());
}

}  // namespace
}  // namespace parcelo
