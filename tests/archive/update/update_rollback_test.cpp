// Updates that do not stand: every failure of the streams, Cancel in a progress event, the
// failure question's answers, and a directory that does not fit leave the archive, its
// directory and the temporary folder as they were.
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

// The update of each case, run with the Nth write, seek or truncate failing, for N = 1, 2, ...
// until it succeeds: every failure leaves the archive bytes and the directory as they were,
// and no temporary file.
struct TFaultCase {
    const char* Name;
    TFaults::TKind Kind;
    bool Replace;  // replace the first entry (a tail in a file) or append (a tail in memory)
};

class UpdateFaultTest : public UpdateTest, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(UpdateFaultTest, EveryFailureRollsBack) {
    const TFaultCase& c = GetParam();
    const auto [data, original, old] = MakeThreeEntryArchiveAsItWas();
    const Bytes fresh = MakeData(300000, 7);
    const std::string source = Source("new.txt", fresh);

    bool succeeded = false;
    int failuresSeen = 0;
    for (int n = 1; n < 2000 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        WriteFileBytes(archive_, original);
        TUpdateArchiver a;
        Prepare(a, fxaAbort);
        a.Faults = std::make_shared<TFaults>();
        a.Faults->FailAt = n;
        a.Faults->Kind = c.Kind;
        a.Open();
        a.WrapArchive();
        a.Select = [&](TUpdateArchiver& self) {
            if (c.Replace)
                self.ReplaceEntry(0, source);
            else
                self.AppendEntry({source, "new.txt"});
        };
        bool raised = false;
        try {
            a.Add("*.*");
        } catch (const std::exception&) {
            raised = true;
        }
        if (!a.Faults->Failed()) {
            EXPECT_FALSE(raised);
            succeeded = true;
            a.Close();
            break;
        }
        ++failuresSeen;
        ASSERT_EQ(a.Dir().EntryCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const TDirItem& e = a.Dir().EntryRef(i);
            EXPECT_EQ(e.StoredName, old.Entries[static_cast<size_t>(i)].StoredName);
            EXPECT_EQ(EntryLocalHeaderOffset(e),
                      EntryLocalHeaderOffset(old.Entries[static_cast<size_t>(i)]));
            EXPECT_EQ(testing::Field(e.Crc32),
                      testing::Field(old.Entries[static_cast<size_t>(i)].Crc32));
        }
        a.Close();
        ASSERT_EQ(ReadFileBytes(archive_), original);
        ASSERT_TRUE(TempFilesLeft().empty());
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failuresSeen, 3);
    if (c.Replace)
        ExpectContents({"a.txt", "b.txt", "c.txt"}, {fresh, data[1], data[2]});
    else
        ExpectContents({"a.txt", "b.txt", "c.txt", "new.txt"}, {data[0], data[1], data[2], fresh});
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateFaultTest,
                         ::testing::Values(TFaultCase{"AppendThrow", TFaults::Throw, false},
                                           TFaultCase{"AppendShort", TFaults::Short, false},
                                           TFaultCase{"ReplaceThrow", TFaults::Throw, true},
                                           TFaultCase{"ReplaceShort", TFaults::Short, true}),
                         [](const ::testing::TestParamInfo<TFaultCase>& info) {
                             return std::string(info.param.Name);
                         });

// Cancel given in a progress event while entries are written rolls back without an
// exception; given in the last event, after the directory is written, it changes nothing.
struct TCancelCase {
    const char* Name;
    TZAProgressPhase Phase;
    bool Overall;    // OnOverallProgress, else OnFileProgress
    int FileNumber;  // OnFileProgress: of the first (1) or second (2) new file
    bool Committed;  // the update stands
};

class UpdateCancelTest : public UpdateTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(UpdateCancelTest, CancelRollsBackUntilTheDirectoryIsWritten) {
    const TCancelCase& c = GetParam();
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    // Mode 1 reads blocks of 512 KiB: the second file is read in three blocks.
    const Bytes first = MakeData(600000, 5);
    const Bytes second = MakeData(1200000, 6);
    const std::string firstPath = Source("first.bin", first);
    const std::string secondPath = Source("second.bin", second);

    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    int events = 0;
    a.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation op,
                              TZAProgressPhase phase, bool& cancel) {
        EXPECT_EQ(op, poAdd);
        if (c.Overall && phase == c.Phase) cancel = true;
    };
    a.OnFileProgress = [&](TZABaseArchiver&, const std::string& name, double progress,
                           TZAProcessOperation, TZAProgressPhase phase, bool& cancel) {
        // The handler sees "\" separators.
        std::string wanted = c.FileNumber == 1 ? firstPath : secondPath;
        std::replace(wanted.begin(), wanted.end(), '/', '\\');
        if (c.Overall || phase != c.Phase || name != wanted) return;
        // In the middle of the file: its second block.
        if (phase == ppProcess && (progress == 0 || ++events > 1)) return;
        cancel = true;
    };
    a.AddEntries({{firstPath, "first.bin", 1}, {secondPath, "second.bin", 1}});
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(a.Dir().EntryCount(), c.Committed ? 5 : 3);
    a.Close();

    EXPECT_TRUE(TempFilesLeft().empty());
    if (c.Committed) {
        ExpectContents({"a.txt", "b.txt", "c.txt", "first.bin", "second.bin"},
                       {data[0], data[1], data[2], first, second});
    } else {
        EXPECT_EQ(ReadFileBytes(archive_), original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, UpdateCancelTest,
    ::testing::Values(TCancelCase{"FirstOverallProgress", ppStart, true, 0, false},
                      TCancelCase{"StartOfSecondFile", ppStart, false, 2, false},
                      TCancelCase{"MiddleOfSecondFile", ppProcess, false, 2, false},
                      TCancelCase{"EndOfFirstFile", ppEnd, false, 1, false},
                      TCancelCase{"LastOverallProgress", ppEnd, true, 0, true}),
    [](const ::testing::TestParamInfo<TCancelCase>& info) { return std::string(info.param.Name); });

TEST_F(UpdateTest, CancelInTheFirstEventOfAReplacementMakesNoTemporaryFile) {
    MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    a.OnOverallProgress = [](TZABaseArchiver&, double, TZAProcessOperation op, TZAProgressPhase,
                             bool& cancel) {
        EXPECT_EQ(op, poUpdate);
        cancel = true;
    };
    const std::string source = Source("a2.txt", MakeData(100, 1));
    a.ReplaceWith(0, source);
    EXPECT_TRUE(a.TempFiles.empty());
    EXPECT_FALSE(a.Dir().EntryRef(0).Marked);
    EXPECT_EQ(a.Dir().EntryRef(0).PendingOperation, poAdd);
    a.Close();
    EXPECT_EQ(ReadFileBytes(archive_), original);
}

// A source that cannot be opened (native code 33), and a disk that fills up while an entry is
// written (native code 34): Abort leaves the archive as it was, Ignore drops the entry and
// writes the others, Retry writes it once the cause is gone.
struct TFailureCase {
    const char* Name;
    bool DiskFull;  // else the source is missing
    TZAAction Answer;
};

class UpdateFailureTest : public UpdateTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(UpdateFailureTest, TheAnswerDecidesAboutTheEntry) {
    const TFailureCase& c = GetParam();
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    const Bytes big = MakeData(300000, 8, true);
    const Bytes small = MakeData(2000, 9);
    const std::string bigPath = folder_ / "big.bin";
    if (c.DiskFull) WriteFileBytes(bigPath, big);
    const std::string smallPath = Source("small.txt", small);

    TUpdateArchiver a;
    a.FileName = archive_;
    a.TempDir = tempDir_;
    a.Open();
    a.Faults = std::make_shared<TFaults>();
    a.WrapArchive();
    if (c.DiskFull) a.Faults->MaxSize = static_cast<int64_t>(original.size()) + 8000;
    int asked = 0;
    a.OnProcessFileFailure = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation op,
                                 int32_t native, int32_t, const std::string& message,
                                 TZAAction& action) {
        ++asked;
        EXPECT_EQ(name, bigPath);
        EXPECT_EQ(op, poAdd);
        EXPECT_EQ(native, c.DiskFull ? 34 : 33);
        if (!c.DiskFull) {
            EXPECT_NE(message.find(bigPath), std::string::npos) << message;
        } else {
            // A full disk says so, not only that sizes differ; the native code stays. (Where
            // the system's own words say the disk is full they come first; this fake's words
            // are POSIX's, which Windows does not know as its own.)
            EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
            EXPECT_NE(message.find(" - Native error: 00034"), std::string::npos) << message;
        }
        action = asked == 1 ? c.Answer : fxaAbort;
        if (action == fxaRetry) {
            // The cause goes away: the file appears, the disk has room again.
            WriteFileBytes(bigPath, big);
            a.Faults->MaxSize = INT64_MAX;
        }
    };
    a.AddEntries({{bigPath, "big.bin"}, {smallPath, "small.txt"}});
    a.Close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(TempFilesLeft().empty());
    switch (c.Answer) {
        case fxaAbort:
            EXPECT_EQ(ReadFileBytes(archive_), original);
            break;
        case fxaIgnore:
            ExpectContents({"a.txt", "b.txt", "c.txt", "small.txt"},
                           {data[0], data[1], data[2], small});
            break;
        case fxaRetry:
            ExpectContents({"a.txt", "b.txt", "c.txt", "big.bin", "small.txt"},
                           {data[0], data[1], data[2], big, small});
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateFailureTest,
                         ::testing::Values(TFailureCase{"MissingSourceAbort", false, fxaAbort},
                                           TFailureCase{"MissingSourceIgnore", false, fxaIgnore},
                                           TFailureCase{"MissingSourceRetry", false, fxaRetry},
                                           TFailureCase{"DiskFullAbort", true, fxaAbort},
                                           TFailureCase{"DiskFullIgnore", true, fxaIgnore},
                                           TFailureCase{"DiskFullRetry", true, fxaRetry}),
                         [](const ::testing::TestParamInfo<TFailureCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(UpdateTest, AnIgnoredReplacementKeepsThePreviousVersion) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    TUpdateArchiver a;
    Prepare(a, fxaIgnore);
    a.Open();
    const std::string missing = folder_ / "missing.txt";
    a.ReplaceWith(0, missing);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].Name, "a.txt");  // a replacement is named by its stored name
    EXPECT_EQ(failures_[0].Native, 33);
    a.Close();
    ExpectContents({"a.txt", "b.txt", "c.txt"}, {data[0], data[1], data[2]});
}

// A directory that does not fit on the disk fails the update after the entries were written:
// it rolls back with the exception, and the same component's next update cuts where the
// old directory was, as if the failed one had never been.
TEST_F(UpdateTest, AfterAFailedDirectoryTheNextUpdateStartsFromTheOldOne) {
    const auto [data, original, old] = MakeThreeEntryArchiveAsItWas();
    TUpdateArchiver a;
    Prepare(a);
    a.Open();
    a.Faults = std::make_shared<TFaults>();
    a.WrapArchive();
    // Room for the new entry's 100 stored bytes but not for a directory behind them.
    a.Faults->MaxSize = old.DirStart + 30 + 5 + 100 + 50;
    const Bytes d = MakeData(100, 16, true), e = MakeData(200, 17);
    EXPECT_THROW(a.AddEntries({{Source("d.txt", d), "d.txt", 0}}), EZAException);
    EXPECT_EQ(a.Dir().EntryCount(), 3);
    EXPECT_EQ(a.ArchiveStream()->Size(), static_cast<int64_t>(original.size()));
    a.Faults->MaxSize = INT64_MAX;
    a.AddEntries({{Source("e.txt", e), "e.txt"}});
    a.Close();
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 4u);
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[3]), old.DirStart);
    ExpectContents({"a.txt", "b.txt", "c.txt", "e.txt"}, {data[0], data[1], data[2], e});
}

}  // namespace
}  // namespace parcelo::testing
