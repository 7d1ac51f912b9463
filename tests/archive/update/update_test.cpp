// The update engine through the component: appending, replacing, rollback after Cancel,
// Abort and failures of the streams, and the fields of what it writes, read back with the
// engine's own directory reader and unpacker.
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
#include "tests/archive/directory/dir_fixture.h"
#include "tests/archive/update/update_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {
namespace {

// A temporary folder with a "tmp" folder for the engine's temporary files and a few sources.
class UpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tempDir_ = folder_ / "tmp";
        platform::CreateFolders(tempDir_);
        archive_ = folder_ / "test.zip";
    }

    // Writes a source file and returns its path.
    std::string Source(const std::string& name, const Bytes& data) {
        const std::string path = folder_ / name;
        WriteFileBytes(path, data);
        return path;
    }

    // A component on the archive file, TempDir set, failures answered with `action`.
    void Prepare(TUpdateArchiver& a, TZAAction action = fxaAbort) {
        a.FileName = archive_;
        a.TempDir = tempDir_;
        a.OnProcessFileFailure = [this, action](TZABaseArchiver&, const std::string& name,
                                                TZAProcessOperation, int32_t native, int32_t,
                                                const std::string& message, TZAAction& answer) {
            failures_.push_back({name, native, message});
            answer = action;
        };
    }

    // Creates the archive with three entries a.txt, b.txt, c.txt; returns their data.
    std::vector<Bytes> MakeThreeEntryArchive() {
        std::vector<Bytes> data{MakeData(1000, 1), MakeData(70000, 2, true), MakeData(5000, 3)};
        TUpdateArchiver a;
        Prepare(a);
        a.Open(kZAModeCreate);
        a.AddEntries({{Source("a.txt", data[0]), "a.txt"},
                      {Source("b.txt", data[1]), "b.txt"},
                      {Source("c.txt", data[2]), "c.txt"}});
        a.Close();
        return data;
    }

    // Replaces entry `index` of the archive file by `data` through Add, in a component of its
    // own; returns `data`.
    Bytes ReplaceInArchive(int32_t index, const Bytes& data) {
        TUpdateArchiver a;
        Prepare(a);
        a.Open();
        a.ReplaceWith(index, Source("replacement.bin", data));
        a.Close();
        return data;
    }

    // Files with the prefix "FC" in TempDir.
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::u8path(tempDir_)))
            if (f.path().filename().string().rfind("FC", 0) == 0)
                names.push_back(f.path().string());
        return names;
    }

    // Checks that every entry of the archive unpacks to `expected` in order.
    void ExpectContents(const std::vector<std::string>& names, const std::vector<Bytes>& expected) {
        const TReadBack back = ReadArchive(archive_);
        ASSERT_EQ(back.Entries.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(back.Entries[i].StoredName, names[i]);
            bool ok = false;
            EXPECT_EQ(UnpackEntry(archive_, back.Entries[i], back.DirStart, &ok), expected[i]);
            EXPECT_TRUE(ok);
        }
    }

    struct TFailure {
        std::string Name;
        int32_t Native;
        std::string Message;
    };

    TTempFolder folder_;
    std::string tempDir_;
    std::string archive_;
    std::vector<TFailure> failures_;
};

// The bytes of a local record (header, name, extra, data) of `entry` in `file`.
Bytes LocalRecord(const Bytes& file, const TDirItem& entry) {
    const size_t at = static_cast<size_t>(EntryLocalHeaderOffset(entry));
    ByteReader in(file.data() + at, file.size() - at);
    TLocalFileHeader header;
    EXPECT_TRUE(DecodeLocalHeader(in, header));
    const size_t length = zip::kLocalHeaderSize + header.NameLength + header.ExtraLength +
                          static_cast<size_t>(EntryCompressedSize(entry));
    return Bytes(file.begin() + static_cast<ptrdiff_t>(at),
                 file.begin() + static_cast<ptrdiff_t>(at + length));
}

TEST_F(UpdateTest, AppendingKeepsTheOldLocalRecordsAndMakesNoTemporaryFile) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes before = ReadFileBytes(archive_);
    const TReadBack old = ReadArchive(archive_);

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
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes before = ReadFileBytes(archive_);
    const TReadBack old = ReadArchive(archive_);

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
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    const TReadBack old = ReadArchive(archive_);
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
            EXPECT_EQ(test::Field(e.Crc32), test::Field(old.Entries[static_cast<size_t>(i)].Crc32));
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
            // A full disk says so, not only that sizes differ.
            EXPECT_NE(message.find(": No space left on device - Native error: 00034"),
                      std::string::npos)
                << message;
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
    EXPECT_EQ(test::Field(e.Method), 0);
    EXPECT_EQ(test::Field(e.Crc32), 0u);
    EXPECT_EQ(test::Field(e.CompressedSize), 0u);
    EXPECT_EQ(test::Field(e.UncompressedSize), 0u);
    ByteReader in(file.data(), file.size());
    TLocalFileHeader local;
    ASSERT_TRUE(DecodeLocalHeader(in, local));
    EXPECT_EQ(local.Method, 0);
    EXPECT_EQ(local.Crc32, 0u);
    EXPECT_EQ(local.CompressedSize, 0u);
    EXPECT_EQ(local.UncompressedSize, 0u);
    // No data: the next record follows the name directly.
    EXPECT_EQ(EntryLocalHeaderOffset(back.Entries[1]), 30 + 9);
    EXPECT_EQ(test::Field(back.Entries[1].Method), 8);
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
        EXPECT_EQ(test::Field(back.Entries[0].VersionMadeBy), c.Version);
        EXPECT_EQ(test::Field(back.Entries[0].VersionNeeded), c.Version);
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
    EXPECT_EQ(test::Field(d.Flags), 2);
    EXPECT_EQ(test::Field(d.Method), 0);
    EXPECT_EQ(test::Field(d.Crc32), 0u);
    EXPECT_EQ(test::Field(d.CompressedSize), 0u);
    EXPECT_EQ(test::Field(d.UncompressedSize), 0u);
    EXPECT_EQ(test::Field(d.ExternalAttributes), 0x10u);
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
        EXPECT_EQ(test::Field(e.NameLength), names[i].size());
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
    EXPECT_EQ(test::Field(back.Entries[0].Flags) & zip::kFlagEncrypted, 0);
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
        EXPECT_EQ(test::Field(e.VersionNeeded), 45);
        EXPECT_EQ(test::Field(e.CompressedSize), zip::kMarker32);
        EXPECT_EQ(test::Field(e.UncompressedSize), zip::kMarker32);
        EXPECT_EQ(test::Field(e.LocalHeaderOffset), zip::kMarker32);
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
    EXPECT_EQ(test::Field(back.Entries[1].Method), 0);
    ExpectContents({"x.txt", "e.txt"}, {x, {}});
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

// An archive written by another tool: an entry with a data descriptor, one with Zip64 values
// and an extra block, and a comment. Copied back behind a replaced entry, each record keeps
// all its bytes (the descriptor included); a cancelled update leaves the file as it was.
TEST_F(UpdateTest, RecordsOfAnotherToolAreCopiedWhole) {
    test::TFixtureEntry described("d.txt", std::string(3000, 'd'));
    described.Descriptor = true;
    test::TFixtureEntry wide("z.txt", "zip64 entry", {}, {test::Block(0x5455, {1, 2, 3, 4, 5})});
    wide.Zip64 = true;
    test::TFixtureEntry last("w.txt", "wide descriptor");  // its descriptor has 64-bit sizes
    last.Descriptor = true;
    last.Zip64 = true;
    test::TFixtureLayout layout;
    const Bytes original = test::TZipBuilder()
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
    test::TFixtureLayout layout;
    Bytes file = test::TZipBuilder()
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

// A directory that does not fit on the disk fails the update after the entries were written:
// it rolls back with the exception, and the same component's next update cuts where the
// old directory was, as if the failed one had never been.
TEST_F(UpdateTest, AfterAFailedDirectoryTheNextUpdateStartsFromTheOldOne) {
    const std::vector<Bytes> data = MakeThreeEntryArchive();
    const Bytes original = ReadFileBytes(archive_);
    const TReadBack old = ReadArchive(archive_);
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
    EXPECT_EQ(test::Field(e.VersionNeeded), 45);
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
