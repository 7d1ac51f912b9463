// Writing directories: the empty archive, a directory rewritten in place (blocks of other tools,
// comments, Zip64 values), MakeSFX's rewrite behind a stub, the Zip64 end records from 65535
// entries, a full medium; and the component's Open and Close over real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/directory/dir_manager.h"
#include "tests/archive/directory/dir_fixture.h"
#include "tests/archive/format/hex_bytes.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using testing::Block;
using testing::Field;
using testing::TDirArchiver;
using testing::TMemoryStream;
using testing::TZipBuilder;
using testing::TZipEntry;
using testing::TZipLayout;
using TBytes = std::vector<uint8_t>;

// These are the 22 bytes of an end record with every count, size, offset and comment length zero,
// the whole file of an archive without entries.
const TBytes kEmptyEndRecord = testing::Hex("504B0506 0000 0000 0000 0000 00000000 00000000 0000");

TEST(DirManagerWrite, EmptyDirectoryIsTheBareEndRecord) {
    TMemoryStream stream;
    TZADirManager dir(&stream, nullptr, true);
    // The stream is empty and there are no entries, so the directory starts at 0 and only the end
    // record is written.
    dir.WriteDirectory(true);
    EXPECT_EQ(stream.Bytes, kEmptyEndRecord);
    EXPECT_EQ(dir.DirStart(), 0);
    // Zero entries fit the 16-bit counts, so no Zip64 records are written.
    EXPECT_FALSE(dir.HasZip64());
}

// An archive of another tool: entry and archive comments, foreign extra blocks, a Zip64 entry.
TZipBuilder ForeignArchive() {
    TZipBuilder b;
    b.Add({"a.txt", "alpha", "first entry"});
    b.Add({"docs/", ""});
    b.Add({"b.bin",
           "bravo",
           "",
           {Block(0x5455, {3, 1, 2, 3, 4}), Block(0x7875, {1, 4, 0, 0, 0, 0})}});
    // z.bin carries a 32-byte block of its own, and Zip64 makes the builder add Zip64 values to
    // its header as well.
    TZipEntry zip64{"z.bin", "zulu", "", {Block(0x000A, TBytes(32, 7))}};
    zip64.Zip64 = true;
    b.Add(zip64);
    b.Comment("archive comment");
    return b;
}

TEST(DirManagerWrite, DirectoryRewrittenInPlaceIsTheSameBytes) {
    const TBytes original = ForeignArchive().Build();
    TMemoryStream stream(original);
    TZADirManager dir(&stream, nullptr, false);
    dir.ReadDirectory();
    dir.WriteDirectory(false);
    // Reading and then writing without changes reproduces every foreign block, both comments and
    // the Zip64 values byte for byte.
    EXPECT_EQ(stream.Bytes, original);
}

TEST(DirManagerWrite, Zip64BlockIsBuiltFromTheCurrentValuesAndOtherBlocksStay) {
    TMemoryStream stream(ForeignArchive().Build());
    {
        TZADirManager dir(&stream, nullptr, false);
        dir.ReadDirectory();
        // Position 3 is z.bin, the fourth entry added.
        TDirItem& z = dir.Dir().EntryRef(3);
        ASSERT_TRUE(z.UsesZip64);
        // Sizes of 4, the real length of "zulu", fit 32 bits. With the offset set again, no value
        // of the entry needs Zip64 any more.
        SetEntrySizes(z, 4, 4, false);
        SetEntryLocalHeaderOffset(z, EntryLocalHeaderOffset(z), false);
        dir.WriteDirectory(false);
        // The 32-byte block plus its 4 bytes of id and length remain; the Zip64 block is not
        // rebuilt because no value overflows.
        EXPECT_EQ(Field(z.ExtraLength), 4 + 32);
    }
    // The first manager has left its scope, so this one reads the stream exactly as it was
    // written.
    TZADirManager again(&stream, nullptr, false);
    again.ReadDirectory();
    const TDirItem& z = again.Dir().EntryRef(3);
    ASSERT_EQ(z.ExtraFields.size(), 1u);
    EXPECT_EQ(z.ExtraFields[0].BlockId, 0x000A);
    EXPECT_FALSE(z.UsesZip64);
    const TDirItem& b = again.Dir().EntryRef(2);
    // The blocks of the other entry stay in their order.
    ASSERT_EQ(b.ExtraFields.size(), 2u);
    EXPECT_EQ(b.ExtraFields[0].BlockId, 0x5455);
    EXPECT_EQ(b.ExtraFields[1].BlockId, 0x7875);
    EXPECT_EQ(again.Comment(), "archive comment");
    EXPECT_EQ(again.Dir().EntryRef(0).EntryComment, "first entry");
}

TEST(DirManagerWrite, NameCutAtAZeroByteIsWrittenWithItsTrueLength) {
    TZipBuilder builder;
    builder.Add({std::string("abc\0def", 7), "data"});
    TZipLayout layout;
    TMemoryStream stream(builder.Build(&layout));
    TZADirManager dir(&stream, nullptr, false);
    dir.ReadDirectory();
    dir.WriteDirectory(false);
    // Name length 3, and the end record right behind 46 + 3 bytes of header.
    EXPECT_EQ(stream.Bytes[static_cast<size_t>(layout.DirStart) + zip::central::kNameLength], 3);
    // The stream ends at DirStart + 46 fixed header bytes + the 3 name bytes + the 22-byte end
    // record, with no extra field and no comment.
    EXPECT_EQ(stream.Bytes.size(), static_cast<size_t>(layout.DirStart) + 46 + 3 + 22);
    TZADirManager again(&stream, nullptr, false);
    again.ReadDirectory();
    EXPECT_EQ(again.Dir().EntryRef(0).StoredName, "abc");
    // The directory is written over the old one at the same offset.
    EXPECT_EQ(again.DirStart(), layout.DirStart);
}

// A stub of `size` bytes of 0xCC that begins with "MZ" when it has room for it. Sizes 0 and 1 give
// no marker, and 0 gives an empty stub.
TBytes Stub(size_t size) {
    TBytes stub(size, 0xCC);
    if (size >= 2) {
        stub[0] = 'M';
        stub[1] = 'Z';
    }
    return stub;
}

// MakeSFX's last step: the archive copied behind a stub is read (its offsets grow by the
// stub) and its directory written over the old one. The result is the archive whose offsets
// counted the stub from the start.
TEST(DirManagerWrite, DirectoryRewrittenBehindAStubCountsTheStub) {
    // The copied archive is tried with and without Zip64 end records. The expected one never has
    // them, so rewriting the two entries drops those records.
    for (bool zip64EndRecords : {false, true}) {
        SCOPED_TRACE(zip64EndRecords);
        auto entries = [](TZipBuilder& b) {
            b.Add({"parcelo.ini", "[setup]"}).Add({"program.exe", "MZ program"});
            b.Comment("setup");
        };
        TZipBuilder copied;
        // The second argument tells the builder whether the offsets count the stub: here they do
        // not, while in the expected archive they do.
        copied.Stub(Stub(5000), false);
        entries(copied);
        if (zip64EndRecords) copied.Zip64EndRecords();
        TZipBuilder expected;
        expected.Stub(Stub(5000), true);
        entries(expected);

        TMemoryStream output(copied.Build());
        TZADirManager dir(&output, nullptr, false);
        dir.MarkForeignStream();
        dir.ReadDirectory();
        EXPECT_EQ(dir.PrefixSize(), 5000);
        dir.WriteDirectory(false);
        EXPECT_EQ(output.Bytes, expected.Build());

        TZADirManager again(&output, nullptr, false);
        again.ReadDirectory();
        EXPECT_EQ(again.PrefixSize(), 5000);
        // The first local header lies right behind the 5000-byte stub.
        EXPECT_EQ(Field(again.Dir().EntryRef(0).LocalHeaderOffset), 5000u);
    }
}

TEST(DirManagerWrite, DirectoryWrittenAtTheEndWhenNoneIsFound) {
    TMemoryStream stream(TBytes(100, 'x'));
    TZADirManager dir(&stream, nullptr, false);
    dir.WriteDirectory(false);
    // No directory is found in 100 bytes of 'x', so it is appended there, and the 22-byte end
    // record makes 122 bytes.
    EXPECT_EQ(dir.DirStart(), 100);
    EXPECT_EQ(stream.Bytes.size(), 122u);
}

// 65535 entries do not fit the 16-bit counts: the Zip64 end record and locator carry them.
TEST(DirManagerWrite, Zip64EndRecordsFrom65535Entries) {
    for (int32_t count : {65534, 65535}) {
        SCOPED_TRACE(count);
        TMemoryStream stream;
        TZADirManager dir(&stream, nullptr, true);
        // Resize makes room for the slots, and SetEntry fills each one.
        dir.Dir().Resize(count);
        for (int32_t i = 0; i < count; ++i) {
            TDirItem item;
            item.Signature = zip::kCentralHeaderSignature;
            char name[16];
            std::snprintf(name, sizeof name, "f%05d", static_cast<int>(i));
            item.StoredName = name;
            // "f%05d" always gives six characters, for example "f65534".
            item.NameLength = 6;
            item.ExternalAttributes = zip::kAttrArchive;
            dir.Dir().SetEntry(i, item);
        }
        dir.WriteDirectory(true);
        const TBytes& b = stream.Bytes;
        // For 65535 entries, the directory takes 65535 * 52 = 3,407,820 bytes.
        const int64_t dirSize = int64_t{count} * (46 + 6);
        const bool zip64 = count == 65535;
        // The 56-byte Zip64 end record and the 20-byte locator sit between the directory and the
        // 22-byte end record.
        ASSERT_EQ(b.size(), static_cast<size_t>(dirSize + (zip64 ? 56 + 20 : 0) + 22));
        ByteReader end(b.data() + b.size() - 22, 22);
        TEndRecord record;
        std::string comment;
        ASSERT_TRUE(DecodeEndRecord(end, record, comment));
        // The count 65535 is itself 0xFFFF, the marker that says the real count is in the Zip64
        // record, so the Zip64 records begin at 65535 and not only above it.
        EXPECT_EQ(Field(record.TotalEntries), zip64 ? 0xFFFF : count);
        EXPECT_EQ(Field(record.EntriesOnDisk), zip64 ? 0xFFFF : count);
        EXPECT_EQ(Field(record.DirSize), static_cast<uint32_t>(dirSize));
        EXPECT_EQ(Field(record.DirOffset), 0u);
        EXPECT_EQ(dir.HasZip64(), zip64);
        if (zip64) {
            // The Zip64 record starts at dirSize because the directory starts at 0; its 76 bytes
            // are decoded record first, then locator.
            ByteReader tail(b.data() + dirSize, 76);
            TZip64EndRecord z;
            TZip64Locator locator;
            ASSERT_TRUE(DecodeZip64EndRecord(tail, z) && DecodeZip64Locator(tail, locator));
            EXPECT_EQ(Field(z.Signature), zip::kZip64EndRecordSignature);
            // 44 is the 56-byte record minus its 12 bytes of signature and size field.
            EXPECT_EQ(Field(z.RecordSize), 44u);
            EXPECT_EQ(Field(z.VersionMadeBy), 45);
            EXPECT_EQ(Field(z.TotalEntries), 65535u);
            EXPECT_EQ(Field(z.EntriesOnDisk), 65535u);
            EXPECT_EQ(Field(z.DirSize), static_cast<uint64_t>(dirSize));
            EXPECT_EQ(Field(z.DirOffset), 0u);
            EXPECT_EQ(Field(locator.Signature), zip::kZip64LocatorSignature);
            // The locator points back to the Zip64 record at dirSize.
            EXPECT_EQ(Field(locator.Zip64EndOffset), static_cast<uint64_t>(dirSize));
            EXPECT_EQ(Field(locator.TotalDisks), 1u);
        }
        TZADirManager again(&stream, nullptr, false);
        again.ReadDirectory();
        EXPECT_EQ(again.Dir().EntryCount(), count);
        EXPECT_EQ(again.DirStart(), 0);
        EXPECT_EQ(again.Dir().EntryRef(count - 1).StoredName,
                  std::string(count == 65535 ? "f65534" : "f65533"));
    }
}

TEST(DirManagerWrite, MediumTakingFewerBytesRaisesCode46NamingTheComponent) {
    TZipArchiver archiver("Archiver");
    TMemoryStream stream(ForeignArchive().Build());
    TZADirManager dir(&stream, &archiver, false);
    dir.ReadDirectory();
    // The stream takes only 30 bytes, fewer than the directory needs. The write fails with code
    // 46, and the message begins with the component's name.
    stream.WriteRoom = 30;
    try {
        dir.WriteDirectory(false);
        FAIL() << "no exception";
    } catch (const EZAException& e) {
        EXPECT_EQ(e.NativeError, 46);
        EXPECT_STREQ(e.what(), "Archiver: Write to stream error - Native error: 00046");
    }
}

// ---- The component over real files ----

class DirComponent : public ::testing::Test {
  protected:
    testing::TTempFolder folder;
};

TEST_F(DirComponent, NewArchiveClosedEmptyIsTheBareEndRecord) {
    TDirArchiver a;
    a.FileName = folder / "new.zip";
    a.Open(kZAModeCreate);
    EXPECT_EQ(a.Manager().Dir().EntryCount(), 0);
    EXPECT_TRUE(a.Manager().Creating());
    a.Close();
    // Closing a new archive with no entries writes only the bare end record.
    EXPECT_EQ(testing::ReadFileBytes(folder / "new.zip"), kEmptyEndRecord);
    // Opened again: an empty archive, nothing in front of it.
    a.Open();
    EXPECT_EQ(a.Manager().Dir().EntryCount(), 0);
    EXPECT_EQ(a.Manager().PrefixSize(), 0);
    a.Close();
    // Opening and closing without a change leaves the file as it was.
    EXPECT_EQ(testing::ReadFileBytes(folder / "new.zip"), kEmptyEndRecord);
}

TEST_F(DirComponent, StubWrittenAtCreationGetsNoEndRecordWithoutEntries) {
    const TBytes stub = Stub(3000);
    testing::WriteFileBytes(folder / "stub.pcls", stub);
    TDirArchiver a;
    a.SFXStub = folder / "stub.pcls";
    a.FileName = folder / "setup.exe";
    a.Open(kZAModeCreate);
    EXPECT_EQ(a.Manager().PrefixSize(), 3000);
    a.Close();
    // With no entries, no end record is written behind the stub, so the file is just the stub.
    EXPECT_EQ(testing::ReadFileBytes(folder / "setup.exe"), stub);
}

TEST_F(DirComponent, StubLargerThanTheFirstVolumeRaisesCode47) {
    testing::WriteFileBytes(folder / "stub.pcls", Stub(3000));
    TDirArchiver a("Archiver");
    a.SFXStub = folder / "stub.pcls";
    a.FileName = folder / "setup.exe";
    a.SetSpanningMode(smSplitting);
    // The first volume holds 2999 bytes, one byte fewer than the 3000-byte stub.
    a.SpanningOptions.FirstVolumeSize = 2999;
    try {
        a.Open(kZAModeCreate);
        FAIL() << "no exception";
    } catch (const EZAException& e) {
        EXPECT_STREQ(e.what(),
                     "Archiver: Cannot place SFX stub on volume. Volume size limit is too small"
                     " - Native error: 00047");
    }
    EXPECT_FALSE(a.Active());
}

TEST_F(DirComponent, MissingStubFailsTheOpenAndLeavesTheComponentClosed) {
    TDirArchiver a;
    a.SFXStub = folder / "missing.pcls";
    a.FileName = folder / "setup.exe";
    // A missing stub file raises the platform's stream error, not EZAException.
    EXPECT_THROW(a.Open(kZAModeCreate), platform::EFileStreamError);
    EXPECT_FALSE(a.Active());
}

struct TOpenCase {
    const char* FileName;
    // The stub size; 0 means no stub.
    size_t Stub;
    bool OffsetsCountStub;
};

TEST_F(DirComponent, OpenFindsTheDirectoryOfPlainAndSelfExtractingArchives) {
    // A 7000-byte stub is found whether or not the offsets count it and whatever the file name's
    // case or extension.
    const TOpenCase cases[] = {
        {"plain.zip", 0, false},
        {"setup.exe", 7000, true},
        {"SETUP.EXE", 7000, false},
        {"archive.dat", 7000, false},
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.FileName);
        TZipBuilder builder;
        builder.Stub(Stub(c.Stub), c.OffsetsCountStub);
        builder.Add({"parcelo.ini", "[setup]"}).Add({"docs/", ""}).Add({"readme.txt", "read me"});
        TZipLayout layout;
        const TBytes bytes = builder.Build(&layout);
        testing::WriteFileBytes(folder / c.FileName, bytes);

        TDirArchiver a;
        int opened = 0;
        // AfterOpen must fire once, with this archiver as sender.
        a.AfterOpen = [&](TZABaseArchiver& sender) {
            EXPECT_EQ(&sender, &a);
            ++opened;
        };
        a.FileName = folder / c.FileName;
        a.Open();
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(a.Active());
        EXPECT_EQ(a.SpanningMode(), smNone);
        TZADirManager& m = a.Manager();
        EXPECT_EQ(m.Dir().EntryCount(), 3);
        EXPECT_EQ(m.PrefixSize(), static_cast<int64_t>(c.Stub));
        EXPECT_EQ(m.DirStart(), layout.DirStart);
        // The offset matches the builder's layout in each case, whether or not the stored offsets
        // counted the stub.
        EXPECT_EQ(EntryLocalHeaderOffset(m.Dir().EntryRef(2)), layout.LocalHeaders[2]);
        a.Close();
        // A close after only reading rewrites nothing.
        EXPECT_EQ(testing::ReadFileBytes(folder / c.FileName), bytes) << "reading changes nothing";
    }
}

TEST_F(DirComponent, NamesAreTakenAsTheyAreWithoutOemNames) {
    const std::string oem = "\x8F\xE0\xA8\xA2\xA5\xE2.txt";
    TZipBuilder builder;
    builder.Add({oem, "data"});
    testing::WriteFileBytes(folder / "names.zip", builder.Build());
    TDirArchiver a;
    // With OEM names off, the stored bytes come back unconverted.
    a.Options.OEMFileNames = false;
    a.FileName = folder / "names.zip";
    a.Open();
    EXPECT_EQ(a.Manager().Dir().EntryRef(0).StoredName, oem);
}

TEST_F(DirComponent, DamagedOrForeignFilesFailTheOpen) {
    struct TCase {
        const char* What;
        TBytes Bytes;
        bool Repair;
        int32_t NativeError;
    };
    // Cutting the last byte leaves the local and central headers but an end record that is short.
    TBytes stray = TZipBuilder().Add({"a.txt", "alpha"}).Build();
    stray.pop_back();  // the end record cut
    const TCase cases[] = {
        {"no archive at all", TBytes(3000, 'x'), true, 35},
        {"no end record, repair off", stray, false, 48},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        testing::WriteFileBytes(folder / "bad.zip", c.Bytes);
        TDirArchiver a("Unpacker");
        a.FRepair = c.Repair;
        a.FileName = folder / "bad.zip";
        try {
            a.Open();
            ADD_FAILURE() << "no exception";
        } catch (const EZAException& e) {
            EXPECT_EQ(e.NativeError, c.NativeError);
        }
        EXPECT_FALSE(a.Active());
        // A failed open also leaves no manager behind.
        EXPECT_FALSE(a.HasManager());
    }
    // With the repair flag on, the same file opens with its rebuilt directory.
    TDirArchiver a;
    // bad.zip still holds the last case's bytes, the archive with the cut end record.
    a.FileName = folder / "bad.zip";
    a.Open();
    // The rebuilt directory holds the one entry, a.txt.
    EXPECT_EQ(a.Manager().Dir().EntryCount(), 1);
}

}  // namespace
}  // namespace parcelo
