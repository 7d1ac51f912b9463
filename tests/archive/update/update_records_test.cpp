// The records the update engine writes and copies: header fields, versions, stored names,
// Zip64 values and extra fields, records behind a stub and records of another tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/format/byte_cursor.h"
#include "archive/update/compress_entry.h"
#include "archive/update/update_engine.h"
#include "tests/archive/update/update_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {
namespace {

// The header fields of what the engine writes, in the local header and in the directory.
TEST_F(UpdateTest, AnEmptySourceIsStoredWithoutDataEvenAtMode9) {
    TUpdateArchiver a;
    Prepare(a);
    a.Open(kZAModeCreate);
    a.AddEntries({{Source("empty.txt", {}), "empty.txt", 9}, {Source("x.txt", {'x'}), "x.txt", 9}});
    a.Close();
    const Bytes file = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 2u);
    const TDirItem& e = back.Entries[0];
    EXPECT_EQ(testing::Field(e.Method), 0);
    EXPECT_EQ(testing::Field(e.Crc32), 0u);
    EXPECT_EQ(testing::Field(e.CompressedSize), 0u);
    EXPECT_EQ(testing::Field(e.UncompressedSize), 0u);
    ByteReader in(file.data(), file.size());
    TLocalFileHeader local;
    ASSERT_TRUE(DecodeLocalHeader(in, local));
    EXPECT_EQ(local.Method, 0);
    EXPECT_EQ(local.Crc32, 0u);
    EXPECT_EQ(local.CompressedSize, 0u);
    EXPECT_EQ(local.UncompressedSize, 0u);
    // No data: the next record follows the name directly.
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[1]), 30 + 9);
    EXPECT_EQ(testing::Field(back.Entries[1].Method), 8);
}

TEST_F(UpdateTest, VersionsFollowTheNameEncoding) {
    struct {
        bool Oem;
        uint16_t Version;
    } const cases[] = {{true, 0x0014}, {false, 0x0B14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Oem);
        TUpdateArchiver a;
        Prepare(a);
        a.Options.OEMFileNames = c.Oem;
        a.Open(kZAModeCreate);
        a.AddEntries({{Source("v.txt", MakeData(50, 1)), "v.txt"}});
        a.Close();
        const Bytes file = ReadFileBytes(archive_);
        const TReadBack back = ReadArchive(archive_);
        ASSERT_EQ(back.Entries.size(), 1u);
        EXPECT_EQ(testing::Field(back.Entries[0].VersionMadeBy), c.Version);
        EXPECT_EQ(testing::Field(back.Entries[0].VersionNeeded), c.Version);
        EXPECT_EQ(file[4] | file[5] << 8, c.Version);
    }
}

TEST_F(UpdateTest, AFolderEntryHasNoData) {
    TUpdateArchiver a;
    Prepare(a);
    a.Open(kZAModeCreate);
    const Bytes x = MakeData(10, 3);
    a.AddEntries({{folder_.Path(), "sub/", 9, true}, {Source("x.txt", x), "sub/x.txt"}});
    a.Close();
    const Bytes file = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 2u);
    const TDirItem& d = back.Entries[0];
    EXPECT_EQ(d.StoredName, "sub/");
    EXPECT_EQ(testing::Field(d.Flags), 2);
    EXPECT_EQ(testing::Field(d.Method), 0);
    EXPECT_EQ(testing::Field(d.Crc32), 0u);
    EXPECT_EQ(testing::Field(d.CompressedSize), 0u);
    EXPECT_EQ(testing::Field(d.UncompressedSize), 0u);
    EXPECT_EQ(testing::Field(d.ExternalAttributes), 0x10u);
    ByteReader in(file.data(), file.size());
    TLocalFileHeader local;
    ASSERT_TRUE(DecodeLocalHeader(in, local));
    EXPECT_EQ(local.CompressedSize, 0u);
    EXPECT_EQ(local.UncompressedSize, 0u);
    EXPECT_EQ(local.Crc32, 0u);
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[1]), 30 + 4);
    ExpectContents({"sub/", "sub/x.txt"}, {{}, x});
}

// Stored names are written whole, in both headers, up to what a 16-bit length holds; a longer
// one fails its entry (native code 23, "Cannot create file ...") and Ignore drops it.
TEST_F(UpdateTest, StoredNamesAreWrittenWholeUpTo65535Bytes) {
    const std::string name300 = std::string(296, 'n') + ".txt";
    const std::string name65535 = std::string(65531, 'm') + ".txt";
    const std::string name65536 = std::string(65532, 'l') + ".txt";
    const Bytes x = MakeData(100, 4);
    const std::string source = Source("x.txt", x);
    TUpdateArchiver a;
    Prepare(a, fxaIgnore);
    a.Open(kZAModeCreate);
    a.AddEntries({{source, name300}, {source, name65536}, {source, name65535}});
    a.Close();
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].Native, 23);
    EXPECT_EQ(failures_[0].Message.rfind("Archiver: Cannot create file \"llll", 0), 0u);

    const Bytes file = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 2u);
    const std::string names[] = {name300, name65535};
    for (size_t i = 0; i < 2; ++i) {
        const TDirItem& e = back.Entries[i];
        EXPECT_EQ(e.StoredName, names[i]);
        EXPECT_EQ(testing::Field(e.NameLength), names[i].size());
        const size_t at = static_cast<size_t>(EntryLocalHeaderOffset(e));
        ByteReader in(file.data() + at, file.size() - at);
        TLocalFileHeader local;
        ASSERT_TRUE(DecodeLocalHeader(in, local));
        EXPECT_EQ(local.NameLength, names[i].size());
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(file.data() + at + 30), local.NameLength),
            names[i]);
    }
    ExpectContents({name300, name65535}, {x, x});
}

// Encryption is not built: an entry that should be encrypted is refused (native code 8)
// rather than written as plain data under the encrypted flag. Folders carry no data.
TEST_F(UpdateTest, AnEntryWithAPasswordIsRefused) {
    TUpdateArchiver a;
    Prepare(a, fxaIgnore);
    a.Password = "secret";
    a.Open(kZAModeCreate);
    const std::string source = Source("x.txt", MakeData(100, 4));
    a.AddEntries({{folder_.Path(), "sub/", 6, true}, {source, "sub/x.txt"}});
    a.Close();
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].Native, 8);
    EXPECT_EQ(failures_[0].Name, source);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 1u);
    EXPECT_EQ(back.Entries[0].StoredName, "sub/");
    EXPECT_EQ(testing::Field(back.Entries[0].Flags) & zip::kFlagEncrypted, 0);
}

// A name read with a zero byte in it is cut there; copied back by an update, its local record
// keeps its own consistent lengths and the directory names it with its true length.
TEST_F(UpdateTest, ANameCutAtAZeroByteIsWrittenBackWithItsTrueLength) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    Bytes file = ReadFileBytes(archive_);
    const TReadBack old = ReadArchive(archive_);
    // The central header of b.txt: behind the one of a.txt.
    const size_t second = static_cast<size_t>(old.DirStart) + 46 + 5;
    ASSERT_EQ(file[second + 46], 'b');
    file[second + 47] = 0;  // "b\0txt"
    WriteFileBytes(archive_, file);

    ASSERT_EQ(ReadArchive(archive_).Entries[1].StoredName, "b");
    const Bytes fresh = ReplaceInArchive(0, MakeData(500, 12));

    const Bytes after = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 3u);
    EXPECT_EQ(back.Entries[1].StoredName, "b");
    const size_t central = static_cast<size_t>(back.DirStart) + 46 + 5;
    EXPECT_EQ(after[central + 28] | after[central + 29] << 8, 1);  // name length
    EXPECT_EQ(after[central + 46 + 1], 'P');  // the next field follows the one name byte
    ExpectContents({"a.txt", "b", "c.txt"}, {fresh, data[1], data[2]});
}

// An archive behind a stub whose stored offsets count from the archive's own start: the
// reader moves them by the stub's size, and appending cuts at the directory as found, not at
// the offset its end record states.
TEST_F(UpdateTest, AppendingBehindAStubCutsAtTheDirectoryAsFound) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const int64_t plainDirStart = ReadArchive(archive_).DirStart;
    Bytes stub = MakeData(1000, 77, true);
    stub[0] = 'M';
    stub[1] = 'Z';
    Bytes file = stub;
    const Bytes plain = ReadFileBytes(archive_);
    file.insert(file.end(), plain.begin(), plain.end());
    WriteFileBytes(archive_, file);

    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    ASSERT_EQ(a.Manager().PrefixSize(), 1000);
    const Bytes d = MakeData(800, 13);
    a.AddEntries({{Source("d.txt", d), "d.txt"}});
    a.Close();
    const Bytes after = ReadFileBytes(archive_);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 1000 + plainDirStart, after.begin()));
    ExpectContents({"a.txt", "b.txt", "c.txt", "d.txt"}, {data[0], data[1], data[2], d});
}

// Zip64 always: every local header carries the 20-byte Zip64 extra field with both sizes,
// both size fields hold the marker, and the reader takes the 64-bit values.
TEST_F(UpdateTest, Zip64AlwaysWritesTheLocalExtraFieldWithBothSizes) {
    TUpdateArchiver a;
    Prepare(a);
    a.SetZip64Mode(zmAlways);
    a.Open(kZAModeCreate);
    const Bytes x = MakeData(5000, 14);
    a.AddEntries({{Source("x.txt", x), "x.txt", 9}, {Source("e.txt", {}), "e.txt", 9}});
    a.Close();
    const Bytes file = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 2u);
    for (const TDirItem& e : back.Entries) {
        SCOPED_TRACE(e.StoredName);
        EXPECT_EQ(testing::Field(e.VersionNeeded), 45);
        EXPECT_EQ(testing::Field(e.CompressedSize), zip::kMarker32);
        EXPECT_EQ(testing::Field(e.UncompressedSize), zip::kMarker32);
        EXPECT_EQ(testing::Field(e.LocalHeaderOffset), zip::kMarker32);
        const size_t at = static_cast<size_t>(EntryLocalHeaderOffset(e));
        ByteReader in(file.data() + at, file.size() - at);
        TLocalFileHeader local;
        ASSERT_TRUE(DecodeLocalHeader(in, local));
        EXPECT_EQ(local.VersionNeeded, 45);
        EXPECT_EQ(local.CompressedSize, zip::kMarker32);
        EXPECT_EQ(local.UncompressedSize, zip::kMarker32);
        ASSERT_EQ(local.ExtraLength, 20);
        in.Text(local.NameLength);
        EXPECT_EQ(in.U16(), 1);
        EXPECT_EQ(in.U16(), 16);
        EXPECT_EQ(static_cast<int64_t>(in.U64()), EntryUncompressedSize(e));
        EXPECT_EQ(static_cast<int64_t>(in.U64()), EntryCompressedSize(e));
    }
    EXPECT_EQ(EntryUncompressedSize(back.Entries[1]), 0);
    EXPECT_EQ(testing::Field(back.Entries[1].Method), 0);
    ExpectContents({"x.txt", "e.txt"}, {x, {}});
}

// An archive written by another tool: an entry with a data descriptor, one with Zip64 values
// and an extra block, and a comment. Copied back behind a replaced entry, each record keeps
// all its bytes (the descriptor included); a cancelled update leaves the file as it was.
TEST_F(UpdateTest, RecordsOfAnotherToolAreCopiedWhole) {
    testing::TZipEntry described("d.txt", std::string(3000, 'd'));
    described.Descriptor = true;
    testing::TZipEntry wide("z.txt", "zip64 entry", {}, {testing::Block(0x5455, {1, 2, 3, 4, 5})});
    wide.Zip64 = true;
    testing::TZipEntry last("w.txt", "wide descriptor");  // its descriptor has 64-bit sizes
    last.Descriptor = true;
    last.Zip64 = true;
    testing::TZipLayout layout;
    const Bytes original = testing::TZipBuilder()
                               .Add({"a.txt", "first"})
                               .Add(described)
                               .Add(wide)
                               .Add(last)
                               .Comment("archive comment")
                               .Build(&layout);
    WriteFileBytes(archive_, original);

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        TUpdateArchiver a;
        Prepare(a);
        a.Open();
        a.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation,
                                  TZAProgressPhase phase,
                                  bool& c) { c = cancel && phase == ppProcess; };
        const Bytes fresh = MakeData(40000, 5, true);
        const std::string source = Source("a2.txt", fresh);
        a.ReplaceWith(0, source, 0);
        a.Close();
        const Bytes after = ReadFileBytes(archive_);
        if (cancel) {
            EXPECT_EQ(after, original);
            continue;
        }
        const TReadBack back = ReadArchive(archive_);
        ASSERT_EQ(back.Entries.size(), 4u);
        const int64_t shift = EntryLocalHeaderOffset(back.Entries[1]) - layout.LocalHeaders[1];
        EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[2]) - layout.LocalHeaders[2], shift);
        EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[3]) - layout.LocalHeaders[3], shift);
        EXPECT_EQ(back.DirStart - layout.DirStart, shift);
        const auto oldRecords = original.begin() + layout.LocalHeaders[1];
        EXPECT_TRUE(std::equal(oldRecords, original.begin() + layout.DirStart,
                               after.begin() + layout.LocalHeaders[1] + shift));
        EXPECT_EQ(back.Entries[2].ExtraFields.size(), 2u);  // Zip64 block and 0x5455
        EXPECT_EQ(std::string(after.end() - 15, after.end()), "archive comment");
        const auto text = [](const char* t) { return Bytes(t, t + std::strlen(t)); };
        ExpectContents({"a.txt", "d.txt", "z.txt", "w.txt"},
                       {fresh, Bytes(3000, 'd'), text("zip64 entry"), text("wide descriptor")});
    }
}

// A directory in another order than the records in the file: replacing an entry whose record
// comes first moves the cut in front of every record behind it, so none is lost.
TEST_F(UpdateTest, TheCutKeepsRecordsThatTheDirectoryListsEarlier) {
    testing::TZipLayout layout;
    Bytes file = testing::TZipBuilder()
                     .Add({"p.txt", "record one"})
                     .Add({"q.txt", "record two"})
                     .Add({"r.txt", "record three"})
                     .Build(&layout);
    // Swap the first two central headers (46 + 5 bytes each, no extra, no comment).
    const auto dir = file.begin() + layout.DirStart;
    std::rotate(dir, dir + 51, dir + 102);
    WriteFileBytes(archive_, file);

    ASSERT_EQ(ReadArchive(archive_).Entries[0].StoredName, "q.txt");
    const Bytes fresh = ReplaceInArchive(1, MakeData(1000, 6));
    auto text = [](const char* t) { return Bytes(t, t + std::strlen(t)); };
    ExpectContents({"q.txt", "p.txt", "r.txt"}, {text("record two"), fresh, text("record three")});
}

// The local header is rewritten in place, so its Zip64 room is decided before the data: a
// source left without it must not be able to reach 4 GiB even as incompressible deflate data
// flushed at every block.
TEST(ReservesLocalZip64, OnlySourcesThatMayReach4GiBGetTheRoom) {
    const int64_t k4G = int64_t{0xFFFFFFFF};
    struct {
        int64_t Size;
        TZip64Mode Mode;
        bool Reserved;
    } const cases[] = {
        {0, zmAuto, false},      {1 << 30, zmAuto, false},    {k4G - (8 << 20), zmAuto, false},
        {k4G - 1, zmAuto, true}, {k4G, zmAuto, true},         {k4G * 2, zmAuto, true},
        {0, zmAlways, true},     {k4G * 2, zmDisabled, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        EXPECT_EQ(ReservesLocalZip64(c.Size, c.Mode), c.Reserved);
    }
    // The largest source without the room, and the worst its data can grow to: zlib's bound
    // (compressBound's formula, in 64 bits) plus a flush marker (at most 16 bytes) for every
    // block of the smallest block size.
    int64_t low = 0, high = k4G;
    while (low + 1 < high) {
        const int64_t mid = low + (high - low) / 2;
        (ReservesLocalZip64(mid, zmAuto) ? high : low) = mid;
    }
    const uint64_t n = static_cast<uint64_t>(low);
    const uint64_t worst =
        n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + (n / CompressBlockSize(1) + 1) * 16;
    EXPECT_LT(worst, 0xFFFFFFFFull);
}

// A source of 4 GiB and more under zmAuto (a sparse file of zeros, cheap to make): the local
// header gets its Zip64 extra field from the start and keeps it, both size fields hold the
// marker, and the data reads back through the reader's 64-bit values.
TEST_F(UpdateTest, ASourceOf4GiBIsAZip64EntryUnderZip64Auto) {
    const int64_t size = int64_t{0xFFFFFFFF} + 2;
    const std::string big = folder_ / "big.bin";
    {
        platform::TFileStream file(big, platform::fmCreate);
        file.Truncate(size);
    }
    TUpdateArchiver a;
    Prepare(a);
    a.SetZip64Mode(zmAuto);
    a.Open(kZAModeCreate);
    a.AddEntries({{big, "big.bin", 1}});
    a.Close();
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 1u);
    const TDirItem& e = back.Entries[0];
    EXPECT_EQ(testing::Field(e.VersionNeeded), 45);
    EXPECT_EQ(EntryUncompressedSize(e), size);
    EXPECT_LT(EntryCompressedSize(e), size / 100);
    const Bytes head = ReadFileBytes(archive_);
    ByteReader in(head.data(), head.size());
    TLocalFileHeader local;
    ASSERT_TRUE(DecodeLocalHeader(in, local));
    EXPECT_EQ(local.UncompressedSize, zip::kMarker32);
    EXPECT_EQ(local.CompressedSize, zip::kMarker32);
    EXPECT_EQ(local.ExtraLength, 20);
    // The unpacker checks the size and the CRC-32 of all 4 GiB.
    TZAFileStream stream(archive_, platform::fmOpenRead | platform::fmShareDenyNone);
    stream.Seek(0, TSeekOrigin::Begin);
    class TCount : public TZAStream {
      public:
        int64_t Written = 0;
        size_t Read(void*, size_t) override { return 0; }
        size_t Write(const void*, size_t count) override {
            Written += static_cast<int64_t>(count);
            return count;
        }
        int64_t Seek(int64_t, TSeekOrigin) override { return Written; }
        int64_t Position() override { return Written; }
        int64_t Size() override { return Written; }
        void Truncate(int64_t) override {}
        void Flush() override {}
    } output;
    TZAUnpacker unpacker;
    TZAUnpackRun run;
    run.DirStart = back.DirStart;
    EXPECT_TRUE(unpacker.UnpackItemData(stream, output, e, run));
    EXPECT_EQ(output.Written, size);
}

}  // namespace
}  // namespace parcelo::testing
