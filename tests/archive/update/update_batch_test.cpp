// The update engine through the component, one batch at a time: appending, replacing, the
// batch written at the outermost EndUpdate, the temporary tail file, flushing, progress, and
// sources moved into the archive, read back with the engine's own reader and unpacker.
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

TEST_F(UpdateTest, AppendingKeepsTheOldLocalRecordsAndMakesNoTemporaryFile) {
    const auto [data, before, old] = MakeThreeEntryArchiveAsItWas();

    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    const Bytes d = MakeData(3000, 4);
    a.AddEntries({{Source("d.txt", d), "d.txt"}});
    a.Close();

    EXPECT_TRUE(a.TempFiles.empty());
    EXPECT_TRUE(TempFilesLeft().empty());
    const Bytes after = ReadFileBytes(archive_);
    ASSERT_GE(after.size(), static_cast<size_t>(old.DirStart));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + old.DirStart, after.begin()));
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 4u);
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[3]), old.DirStart);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[i]), EntryLocalHeaderOffset(old.Entries[i]));
    ExpectContents({"a.txt", "b.txt", "c.txt", "d.txt"}, {data[0], data[1], data[2], d});
}

TEST_F(UpdateTest, ReplacingTheFirstOfThreeCopiesTheOthersBehindIt) {
    const auto [data, before, old] = MakeThreeEntryArchiveAsItWas();

    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    const Bytes fresh = MakeData(20000, 9, true);
    const std::string source = Source("a2.txt", fresh);
    bool tempFileDuringUpdate = false;
    a.OnFileProgress = [&](TZABaseArchiver&, const std::string&, double, TZAProcessOperation,
                           TZAProgressPhase, bool&) {
        tempFileDuringUpdate = tempFileDuringUpdate || !TempFilesLeft().empty();
    };
    a.ReplaceWith(0, source);
    a.Close();

    EXPECT_TRUE(tempFileDuringUpdate);
    EXPECT_EQ(a.TempFiles.size(), 1u);
    EXPECT_TRUE(TempFilesLeft().empty());
    const Bytes after = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 3u);
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[0]), 0);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NE(EntryLocalHeaderOffset(back.Entries[i]), EntryLocalHeaderOffset(old.Entries[i]));
        EXPECT_EQ(LocalRecord(after, back.Entries[i]), LocalRecord(before, old.Entries[i]));
    }
    ExpectContents({"a.txt", "b.txt", "c.txt"}, {fresh, data[1], data[2]});
}

TEST_F(UpdateTest, FlushBuffersFlushesOncePerUpdate) {
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush);
        TUpdateArchiver a;
        Prepare(a);
        a.Options.FlushBuffers = flush;
        a.Open(kZAModeCreate);
        a.Faults = std::make_shared<TFaults>();
        a.WrapArchive();
        a.AddEntries({{Source("x.txt", MakeData(100, 4)), "x.txt"},
                      {Source("y.txt", MakeData(100, 5)), "y.txt"}});
        EXPECT_EQ(a.Faults->Flushes, flush ? 1 : 0);
        a.Close();
    }
}

// Moved sources are deleted once the update stands, and only then.
TEST_F(UpdateTest, MovedSourcesAreDeletedAfterTheDirectoryIsWritten) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        TUpdateArchiver a;
        Prepare(a);
        a.Open(kZAModeCreate);
        const std::string source = Source("moved.txt", MakeData(100, 4));
        a.OnFileProgress = [&](TZABaseArchiver&, const std::string&, double, TZAProcessOperation op,
                               TZAProgressPhase phase, bool& c) {
            EXPECT_EQ(op, poMove);
            c = cancel && phase == ppEnd;
        };
        a.Select = [&](TUpdateArchiver& self) {
            self.AppendEntry({source, "moved.txt"});
            self.Dir().EntryRef(0).PendingOperation = poMove;
        };
        a.Add("*.*");
        EXPECT_EQ(platform::FileExists(source), cancel);
        EXPECT_EQ(a.Dir().EntryCount(), cancel ? 0 : 1);
        a.Close();
    }
}

// Inside BeginUpdate/EndUpdate, Add only records: the outermost EndUpdate writes the batch,
// and Close commits a batch left open.
TEST_F(UpdateTest, ABatchIsWrittenAtTheOutermostEndUpdateAndByClose) {
    TUpdateArchiver a;
    Prepare(a);
    a.Open(kZAModeCreate);
    a.Faults = std::make_shared<TFaults>();
    a.WrapArchive();
    const Bytes x = MakeData(100, 1), y = MakeData(200, 2), z = MakeData(300, 3);
    a.BeginUpdate();
    a.AddEntries({{Source("x.txt", x), "x.txt"}});
    a.AddEntries({{Source("y.txt", y), "y.txt"}});
    EXPECT_EQ(a.ArchiveStream()->Size(), 0);
    a.EndUpdate();
    EXPECT_EQ(a.Faults->Flushes, 1);  // one update for the batch
    a.BeginUpdate();
    a.AddEntries({{Source("z.txt", z), "z.txt"}});
    a.Close();
    ExpectContents({"x.txt", "y.txt", "z.txt"}, {x, y, z});
}

// The tail goes to TempDir, or to the system's temporary folder when TempDir is empty; a
// TempDir where no file can be made fails the update before the archive is touched.
TEST_F(UpdateTest, TheTailFileGoesToTempDirOrTheSystemsFolder) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    const Bytes fresh = MakeData(700, 15);
    const std::string source = Source("a2.txt", fresh);
    {
        TUpdateArchiver a;
        Prepare(a);
        a.TempDir = folder_ / "no such folder";
        a.Open();
        EXPECT_THROW(a.ReplaceWith(0, source), platform::EFileStreamError);
        EXPECT_FALSE(a.Dir().EntryRef(0).Marked);
        a.Close();
        EXPECT_EQ(ReadFileBytes(archive_), original);
    }
    TUpdateArchiver a;
    Prepare(a);
    a.TempDir.clear();
    a.Open();
    a.ReplaceWith(0, source);
    a.Close();
    ASSERT_EQ(a.TempFiles.size(), 1u);
    const std::string system = platform::TempFolder();
    EXPECT_EQ(a.TempFiles[0].rfind(system + "FC", 0), 0u) << a.TempFiles[0];
    EXPECT_FALSE(platform::FileExists(a.TempFiles[0]));
    ExpectContents({"a.txt", "b.txt", "c.txt"}, {fresh, data[1], data[2]});
}

// Moved folders go once they are empty: a read-only moved file is deleted after its attribute
// is cleared, and a moved folder that still holds a file that was not moved stays, asked
// about with native code 60.
TEST_F(UpdateTest, MovedFoldersAreRemovedOnlyWhenEmpty) {
    // Ignore goes on with the deletions, Abort stops them; neither undoes the written update.
    for (const TZAAction answer : {fxaIgnore, fxaAbort}) {
        SCOPED_TRACE(answer);
        const std::string round = std::to_string(answer);
        const std::string moved = folder_ / ("moved" + round);
        const std::string kept = folder_ / ("still-holds-a-file" + round);
        platform::CreateFolders(moved);
        platform::CreateFolders(kept);
        const std::string file = moved + "/f.txt";
        WriteFileBytes(file, MakeData(100, 18));
        ASSERT_TRUE(platform::SetAttributes(file, platform::faReadOnly));
        WriteFileBytes(kept + "/other.txt", MakeData(10, 19));

        failures_.clear();
        TUpdateArchiver a;
        Prepare(a, answer);
        a.Open(kZAModeCreate);
        bool lastEvent = false;
        a.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation,
                                  TZAProgressPhase phase, bool&) { lastEvent = phase == ppEnd; };
        a.Select = [&](TUpdateArchiver& self) {
            self.AppendEntry({kept, "still-holds-a-file/", 0, true});
            self.AppendEntry({moved, "moved/", 0, true});
            self.AppendEntry({file, "moved/f.txt"});
            for (int32_t i = 0; i < 3; ++i) self.Dir().EntryRef(i).PendingOperation = poMove;
        };
        a.Add("*.*");
        EXPECT_EQ(a.Dir().EntryCount(), 3);
        a.Close();
        EXPECT_FALSE(platform::FileExists(file));
        EXPECT_TRUE(platform::FileExists(kept + "/other.txt"));
        ASSERT_EQ(failures_.size(), 1u);
        EXPECT_EQ(failures_[0].Native, 60);
        EXPECT_EQ(failures_[0].Name, kept);
        // Deeper (longer) folder names go first: an Abort at the folder still holding a file
        // leaves the empty one in place.
        EXPECT_EQ(platform::FolderExists(moved), answer == fxaAbort);
        EXPECT_EQ(lastEvent, answer == fxaIgnore);
        EXPECT_EQ(ReadArchive(archive_).Entries.size(), 3u);
    }
}

// The overall progress the builder's bar follows: 0 at the start, then before each block the
// share of the entries done, then 100.
TEST_F(UpdateTest, OverallProgressOfOneAddGoesByBlocks) {
    struct {
        size_t Size;
        std::vector<double> Expected;
    } const cases[] = {
        {1000, {0, 0, 100}},
        {1200000, {0, 0, 100.0 * 524288 / 1200000, 100.0 * 1048576 / 1200000, 100}},
        {0, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        TUpdateArchiver a;
        Prepare(a);
        a.Open(kZAModeCreate);
        std::vector<double> seen;
        a.OnOverallProgress = [&](TZABaseArchiver&, double progress, TZAProcessOperation,
                                  TZAProgressPhase, bool&) { seen.push_back(progress); };
        a.AddEntries({{Source("p.bin", MakeData(c.Size, 20)), "p.bin", 1}});
        a.Close();
        ASSERT_EQ(seen.size(), c.Expected.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.Expected[i], 1e-9);
    }
}

}  // namespace
}  // namespace parcelo::testing
