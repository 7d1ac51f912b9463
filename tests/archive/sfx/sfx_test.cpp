// Self-extracting output: MakeSFX's layout and rewritten offsets, its preconditions and native
// codes, the component's state before and after, its progress events, and what is left on
// disk when it fails or is cancelled (nothing); AppendArchive on streams that run short.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "archive/archiver.h"
#include "archive/core/errors.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/records.h"
#include "archive/sfx/sfx_output.h"
#include "archive/streams/memory_stream.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "tests/archive/directory/dir_fixture.h"
#include "tests/support/native_error.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using parcelo::testing::NativeErrorOf;
using parcelo::testing::ReadFileBytes;
using parcelo::testing::TMemoryStream;
using parcelo::testing::TTempFolder;
using parcelo::testing::TZipBuilder;
using parcelo::testing::TZipEntry;
using parcelo::testing::WriteFileBytes;
using TBytes = std::vector<uint8_t>;

constexpr size_t kStubSize = 300000;
constexpr int64_t kMiB = 1 << 20;

// An executable-like stub: "MZ" and filler without any ZIP signature.
TBytes Stub(size_t size = kStubSize) {
    TBytes stub(size, 0xCC);
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
}

const std::string kIni = "[setup]\nname=Program\n";

// A folder and an empty file in front of the first entry with data (so that with a small stub
// that entry starts beyond the stub's length), names in three encodings (ASCII, code page 866
// box drawing and Cyrillic bytes, UTF-8), an entry whose sizes and offset are in its Zip64
// block, an entry comment and an archive comment: everything but the offsets must come
// through MakeSFX unchanged.
void AddEntries(TZipBuilder& b) {
    b.Add({"docs/", ""});
    b.Add({"empty.txt", ""});
    b.Add({"parcelo.ini", kIni});
    b.Add({"\xB0\xB1\x8F\xE0\xA8\xA2\xA5\xE2.txt", "box and cyrillic", "entry comment"});
    b.Add({"\xD0\x9F\xD1\x80\xD0\xB8.txt", std::string(5000, 'u')});
    TZipEntry zip64("zip64.bin", "sizes and offset in the Zip64 block");
    zip64.Zip64 = true;
    b.Add(zip64);
    b.Comment("setup archive");
}

TBytes PlainArchive() {
    TZipBuilder b;
    AddEntries(b);
    return b.Build();
}

// What MakeSFX must write for PlainArchive behind Stub(stubSize): the same archive whose
// offsets, folders' included, count the stub from the start.
TBytes ExpectedOutput(size_t stubSize = kStubSize) {
    TZipBuilder b;
    b.Stub(Stub(stubSize), true);
    AddEntries(b);
    return b.Build();
}

// One stored entry, padded so that the whole archive is exactly `size` bytes.
TBytes ArchiveOfSize(int64_t size) {
    const int64_t overhead = 30 + 5 + 46 + 5 + 22;  // both headers, name "d.bin" twice, end
    TZipBuilder b;
    b.Add({"d.bin", std::string(static_cast<size_t>(size - overhead), 'd')});
    TBytes bytes = b.Build();
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), size);
    return bytes;
}

const TBytes kEmptyArchive{'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Byte-for-byte equality, reported as the sizes and the first differing offset rather than
// as megabytes of dump.
::testing::AssertionResult SameBytes(const TBytes& actual, const TBytes& expected) {
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (diff.first == actual.end() && diff.second == expected.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.size() << " bytes against " << expected.size() << " expected, first "
           << "difference at offset " << (diff.first - actual.begin());
}

// A component whose protected state a test may look at or set.
class TSfxArchiver : public TZipArchiver {
  public:
    using TZipArchiver::FRunState;
    using TZipArchiver::FUpdateCount;
    using TZipArchiver::TZipArchiver;
    // Stands in for the update engine while a batch is pending: what a commit writes.
    std::function<void(TZAStream&, TZADirManager&)> OnCommit;

  protected:
    void CommitUpdate() override {
        if (FUpdateCount > 0 && OnCommit) {
            OnCommit(*FStream, *FDirManager);
            FUpdateCount = 0;
            return;
        }
        TZipArchiver::CommitUpdate();
    }
};

// A folder with a stub file, an archive file and a name for the output.
class SfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileBytes(stub, Stub());
        WriteFileBytes(archive, PlainArchive());
        a.FileName = archive;
        a.SFXStub = stub;
    }

    // The output is absent and the stub and archive files are as they were.
    void ExpectNothingLeftOrChanged(const TBytes& archiveBytes) {
        EXPECT_FALSE(platform::FileExists(output));
        EXPECT_TRUE(SameBytes(ReadFileBytes(stub), Stub()));
        EXPECT_TRUE(SameBytes(ReadFileBytes(archive), archiveBytes));
    }

    TTempFolder folder;
    const std::string stub = folder / "plainstub.pcls";
    const std::string archive = folder / "setup.zip";
    const std::string output = folder / "setup.exe";
    TSfxArchiver a{"Archiver"};
};

// The output is the stub followed by the archive, its offsets counting from the stub's first
// byte; names, comments and entry data byte for byte as they were; the component's archive
// untouched and the component in the state it was in. A stub shorter than the entries in front
// of the first one with data must not keep those offsets from moving.
TEST_F(SfxTest, StubFollowedByArchiveWithOffsetsCountingTheStub) {
    for (const auto& [open, stubSize] :
         {std::pair{false, kStubSize}, {true, kStubSize}, {false, size_t{60}}}) {
        SCOPED_TRACE(std::string(open ? "open, stub " : "closed, stub ") +
                     std::to_string(stubSize));
        WriteFileBytes(stub, Stub(stubSize));
        if (open) a.Open();
        TZAStream* stream = a.ArchiveStream();
        if (open) stream->Seek(1234, TSeekOrigin::Begin);

        a.MakeSFX(output);

        const TBytes written = ReadFileBytes(output);
        EXPECT_TRUE(SameBytes(written, ExpectedOutput(stubSize)));
        TMemoryStream check(written);
        TZADirManager dir(&check, nullptr, false);
        dir.ReadDirectory();
        ASSERT_EQ(dir.Dir().EntryCount(), 6);
        EXPECT_EQ(testing::Field(dir.Dir().EntryRef(0).LocalHeaderOffset), stubSize);
        EXPECT_EQ(dir.PrefixSize(), static_cast<int64_t>(stubSize));
        EXPECT_EQ(dir.Comment(), "setup archive");

        EXPECT_TRUE(SameBytes(ReadFileBytes(archive), PlainArchive()));
        EXPECT_EQ(a.State(), open ? TZAArchiverState::Open : TZAArchiverState::Closed);
        EXPECT_EQ(a.ArchiveStream(), stream);
        if (open) {
            EXPECT_EQ(stream->Position(), 1234);
            // Still usable: the entries extract from the same stream.
            a.BaseDir = folder / "x";
            a.Extract("*.*");
            EXPECT_EQ(ReadFileBytes(folder / "x/parcelo.ini"), TBytes(kIni.begin(), kIni.end()));
            a.Close();
        }
        platform::RemoveFile(output);
    }
}

// The output may already exist: it is emptied first, never appended to.
TEST_F(SfxTest, ExistingOutputIsReplaced) {
    WriteFileBytes(output, TBytes(kStubSize * 2, 'o'));
    a.MakeSFX(output);
    EXPECT_TRUE(SameBytes(ReadFileBytes(output), ExpectedOutput()));
}

// An archive with no entries: the output is the stub and the end record, whose directory
// offset is the stub's length. A new archive that was never written (0 bytes) counts as the
// empty archive Close would make of it.
TEST_F(SfxTest, EmptyArchiveGivesStubAndShiftedEndRecord) {
    TZipBuilder withComment;
    withComment.Comment("empty");
    const struct {
        const char* name;
        TBytes archive;
        bool openNew;
    } cases[] = {
        {"end record only", kEmptyArchive, false},
        {"end record with comment", withComment.Build(), false},
        {"new archive, still open", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openNew) {
            a.SFXStub.clear();  // not at creation: the stub goes in front by MakeSFX only
            a.Open(kZAModeCreate);
            a.SFXStub = stub;
        } else {
            WriteFileBytes(archive, c.archive);
        }
        a.MakeSFX(output);
        TBytes expected = Stub();
        const TBytes end = c.openNew ? kEmptyArchive : c.archive;
        expected.insert(expected.end(), end.begin(), end.end());
        testing::Put32(expected, kStubSize + 16, kStubSize);  // directory offset
        EXPECT_TRUE(SameBytes(ReadFileBytes(output), expected));
        if (c.openNew) {
            EXPECT_EQ(a.State(), TZAArchiverState::Open);
            EXPECT_EQ(a.ArchiveStream()->Size(), 0);  // the component's archive is untouched
            a.Close();
        }
    }
}

// Data in front of the archive is refused with native code 50 and no output is left: an
// archive whose first entry does not start the file, one created with SFXStub set and never
// given an entry, and an empty archive behind a stub.
TEST_F(SfxTest, ArchiveWithStubRefused) {
    TZipBuilder behindStub, emptyBehindStub;
    behindStub.Stub(Stub(1000), true);
    AddEntries(behindStub);
    emptyBehindStub.Stub(Stub(1000), true);
    for (const TBytes& bytes : {behindStub.Build(), emptyBehindStub.Build()}) {
        WriteFileBytes(archive, bytes);
        for (bool open : {false, true}) {
            SCOPED_TRACE(open ? "open" : "closed");
            if (open) a.Open();
            EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(output); }), 50);
            ExpectNothingLeftOrChanged(bytes);
            EXPECT_EQ(a.State(), open ? TZAArchiverState::Open : TZAArchiverState::Closed);
            a.Close();
        }
    }
    // The stub written when the archive was created, no entry yet.
    a.Open(kZAModeCreate);
    EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(output); }), 50);
    EXPECT_FALSE(platform::FileExists(output));
    a.Close();
}

// An archive the engine wrote with every offset in the Zip64 block (zmAlways) has nothing in
// front of it: its first entry's real offset is 0, whatever the marker in the 32-bit field.
TEST_F(SfxTest, AnArchiveWithZip64OffsetsIsNoArchiveWithAStub) {
    WriteFileBytes(folder / "parcelo.ini", TBytes(kIni.begin(), kIni.end()));
    TZipArchiver maker;
    maker.SetZip64Mode(zmAlways);
    maker.FileName = archive;
    maker.BaseDir = folder.Path();
    maker.Open(kZAModeCreate);
    maker.Add("parcelo.ini");
    maker.Close();
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (open) a.Open();
        a.MakeSFX(output);
        a.Close();
        TZipArchiver check;
        check.FileName = output;
        check.Open(kZAModeReadOnly);
        check.BaseDir = folder / "x";
        check.Extract("*.*");
        check.Close();
        EXPECT_EQ(ReadFileBytes(folder / "x/parcelo.ini"), TBytes(kIni.begin(), kIni.end()));
        platform::RemoveFile(folder / "x/parcelo.ini");
    }
}

// The preconditions raise before any file is touched; the output (here an existing file)
// stays as it was.
TEST_F(SfxTest, PreconditionsRaiseBeforeAnythingIsTouched) {
    std::filesystem::create_directories(folder / "sub");
    const struct {
        const char* name;
        std::string stubName;
        TZASpanningMode spanning;
        std::string outputName;
        int32_t native;
    } cases[] = {
        {"no stub", "", smNone, output, 17},
        {"stub missing", folder / "missing.pcls", smNone, output, 18},
        {"stub is a folder", folder / "sub", smNone, output, 18},
        {"spanned", stub, smSpanning, output, 49},
        {"split", stub, smSplitting, output, 49},
        {"output is the stub", stub, smNone, stub, 36},
        {"output is the archive", stub, smNone, archive, 36},
        {"output is the archive, spelt otherwise", stub, smNone, folder / "sub/../setup.zip", 36},
    };
    const TBytes outputBefore(100, 'o');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(output, outputBefore);
        a.SFXStub = c.stubName;
        a.SetSpanningMode(c.spanning);
        try {
            a.MakeSFX(c.outputName);
            ADD_FAILURE() << "no exception";
        } catch (const EZAException& e) {
            EXPECT_EQ(e.NativeError, c.native);
            if (c.native == 36) {
                EXPECT_NE(std::string(e.what()).find("FileName = '" + c.outputName + "'"),
                          std::string::npos)
                    << e.what();
            }
        }
        EXPECT_TRUE(SameBytes(ReadFileBytes(stub), Stub()));
        EXPECT_TRUE(SameBytes(ReadFileBytes(archive), PlainArchive()));
        EXPECT_EQ(ReadFileBytes(output), outputBefore);
    }
}

// The same file under another name (a hard link) is recognised by its identity; and the open
// component's archive is recognised whatever FileName says by now.
TEST_F(SfxTest, SameFileUnderAnotherNameRefused) {
    const std::string link = folder / "link.zip";
    std::error_code ec;
    std::filesystem::create_hard_link(archive, link, ec);
    if (!ec) {
        EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(link); }), 36);
        EXPECT_TRUE(SameBytes(ReadFileBytes(archive), PlainArchive()));
    }
    a.Open();
    a.FileName = folder / "other.zip";
    EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(archive); }), 36);
    EXPECT_TRUE(SameBytes(ReadFileBytes(archive), PlainArchive()));
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
}

// Failures after the copy began leave no output, and an existing output as it was: FileName
// cannot be opened, the archive has no readable directory, the copied archive cannot be read
// behind the stub. No temporary file is left beside it either.
TEST_F(SfxTest, FailureLeavesTheOutputAsItWas) {
    const TBytes text(4000, 't');
    const TBytes outputBefore(100, 'o');
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing output" : "no output");
        const auto expectOutputAsItWas = [&] {
            if (existing) {
                EXPECT_EQ(ReadFileBytes(output), outputBefore);
            } else {
                EXPECT_FALSE(platform::FileExists(output));
            }
            std::vector<std::string> names;
            for (const auto& item : std::filesystem::directory_iterator(folder.Path()))
                names.push_back(item.path().filename().string());
            std::sort(names.begin(), names.end());
            std::vector<std::string> expected{"plainstub.pcls", "setup.zip"};
            if (existing) expected.insert(expected.begin() + 1, "setup.exe");
            EXPECT_EQ(names, expected);
        };
        if (existing) WriteFileBytes(output, outputBefore);

        // FileName missing (closed component): the platform's file-stream error.
        a.FileName = folder / "missing.zip";
        EXPECT_THROW(a.MakeSFX(output), platform::EFileStreamError);
        expectOutputAsItWas();

        // No local header anywhere: the directory reader's native code 35.
        a.FileName = archive;
        WriteFileBytes(archive, text);
        EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(output); }), 35);
        EXPECT_TRUE(SameBytes(ReadFileBytes(archive), text));
        expectOutputAsItWas();

        // An archive in memory whose bytes are no archive: found out only when the copy is
        // read behind the stub.
        a.FileName.clear();
        a.SetInMemory(true);
        a.SFXStub.clear();  // not written at creation
        a.Open();
        a.SFXStub = stub;
        a.ArchiveStream()->Write(text.data(), text.size());
        EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(output); }), 35);
        expectOutputAsItWas();
        EXPECT_EQ(a.State(), TZAArchiverState::Open);
        a.Close();
        a.SetInMemory(false);
    }
}

// The output must be a regular file or nothing: a folder is refused before anything is
// written. A symbolic link to a regular file is followed: the file it names is replaced and
// the link stays a link.
TEST_F(SfxTest, OutputIsARegularFileOrALinkToOne) {
    const std::string sub = folder / "sub";
    std::filesystem::create_directories(std::filesystem::path(sub) / "inner");
    EXPECT_THROW(a.MakeSFX(sub), platform::EFileStreamError);
    EXPECT_TRUE(platform::FolderExists(sub + "/inner"));

    const std::string real = folder / "real.exe";
    const std::string link = folder / "link.exe";
    WriteFileBytes(real, TBytes(10, 'r'));
    std::error_code ec;
    std::filesystem::create_symlink(real, link, ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    a.MakeSFX(link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(SameBytes(ReadFileBytes(real), ExpectedOutput()));
}

// A pending batch is committed before anything is copied, and the output holds its result.
TEST_F(SfxTest, PendingBatchCommittedFirst) {
    TZipBuilder committed;
    committed.Add({"added.txt", "added by the batch"});
    bool outputExisted = true;
    a.OnCommit = [&](TZAStream& stream, TZADirManager& dir) {
        outputExisted = platform::FileExists(output);
        const TBytes bytes = committed.Build();
        stream.Truncate(0);
        stream.Seek(0, TSeekOrigin::Begin);
        stream.Write(bytes.data(), bytes.size());
        dir.ReadDirectory();
    };
    a.BeginUpdate();
    a.MakeSFX(output);
    EXPECT_FALSE(outputExisted);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    TZipBuilder expected;
    expected.Stub(Stub(), true).Add({"added.txt", "added by the batch"});
    EXPECT_TRUE(SameBytes(ReadFileBytes(output), expected.Build()));
}

// A commit that fails ends MakeSFX with its exception before the output is created.
TEST_F(SfxTest, FailingCommitLeavesNoOutput) {
    a.OnCommit = [](TZAStream&, TZADirManager&) { throw std::runtime_error("disk full"); };
    a.BeginUpdate();
    EXPECT_THROW(a.MakeSFX(output), std::runtime_error);
    EXPECT_FALSE(platform::FileExists(output));
}

// Files added in a batch that is still open are written by the update engine first; the
// output and the archive then both hold them, and the component is open outside a batch.
TEST_F(SfxTest, PendingAddsWrittenBeforeTheCopy) {
    WriteFileBytes(folder / "one.txt", TBytes(1000, '1'));
    WriteFileBytes(folder / "two.txt", TBytes(3000, '2'));
    a.Options.StorePath = spNoPath;
    a.SFXStub.clear();  // not written at creation
    a.Open(kZAModeCreate);
    a.SFXStub = stub;
    a.BeginUpdate();
    a.Add(folder / "one.txt");
    a.Add(folder / "two.txt");
    a.MakeSFX(output);
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    a.Close();
    for (const std::string& file : {archive, output}) {
        SCOPED_TRACE(file);
        TMemoryStream bytes(ReadFileBytes(file));
        TZADirManager dir(&bytes, nullptr, false);
        dir.ReadDirectory();
        ASSERT_EQ(dir.Dir().EntryCount(), 2);
        EXPECT_EQ(dir.Dir().EntryRef(0).StoredName, "one.txt");
        EXPECT_EQ(dir.Dir().EntryRef(1).StoredName, "two.txt");
        const int64_t stubSize = file == output ? kStubSize : 0;
        EXPECT_EQ(dir.PrefixSize(), stubSize);
        EXPECT_EQ(EntryLocalHeaderOffset(dir.Dir().EntryRef(0)), stubSize);
    }
}

struct TEvent {
    char kind;  // 'F' file progress, 'O' overall progress
    double progress;
    TZAProgressPhase phase;
};

// The events' number follows the archive's size in 1 MiB blocks: 0 (ppStart), then before
// each block the share copied so far (ppProcess), then 100 (ppEnd), each as a file event
// followed by an overall event; the file event names FileName with "\" separators. A Cancel
// left set by an earlier pass does not stop the copy.
TEST_F(SfxTest, ProgressEventsCountTheArchiveInBlocks) {
    const struct {
        int64_t size;
        int blocks;
    } cases[] = {{22, 1}, {kMiB, 1}, {kMiB + 1, 2}, {5 * kMiB / 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        WriteFileBytes(archive, c.size == 22 ? kEmptyArchive : ArchiveOfSize(c.size));
        std::vector<TEvent> events;
        std::vector<std::string> names;
        a.OnFileProgress = [&](TZABaseArchiver&, const std::string& name, double progress,
                               TZAProcessOperation operation, TZAProgressPhase phase, bool&) {
            EXPECT_EQ(operation, poMakeSFX);
            names.push_back(name);
            events.push_back({'F', progress, phase});
        };
        a.OnOverallProgress = [&](TZABaseArchiver&, double progress, TZAProcessOperation operation,
                                  TZAProgressPhase phase, bool&) {
            EXPECT_EQ(operation, poMakeSFX);
            events.push_back({'O', progress, phase});
        };
        a.FRunState.Cancel = true;
        a.MakeSFX(output);

        std::vector<TEvent> expected{{'F', 0, ppStart}, {'O', 0, ppStart}};
        for (int k = 0; k < c.blocks; ++k) {
            const double p = static_cast<double>(k * kMiB) * 100 / static_cast<double>(c.size);
            expected.push_back({'F', p, ppProcess});
            expected.push_back({'O', p, ppProcess});
        }
        expected.push_back({'F', 100, ppEnd});
        expected.push_back({'O', 100, ppEnd});
        ASSERT_EQ(events.size(), expected.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, expected[i].kind) << i;
            EXPECT_NEAR(events[i].progress, expected[i].progress, 1e-9) << i;
            EXPECT_EQ(events[i].phase, expected[i].phase) << i;
        }
        std::string shown = archive;
        std::replace(shown.begin(), shown.end(), '/', '\\');
        for (const std::string& name : names) EXPECT_EQ(name, shown);
        EXPECT_EQ(static_cast<int64_t>(ReadFileBytes(output).size()),
                  static_cast<int64_t>(kStubSize) + c.size);
    }
}

// A Cancel from any progress event stops MakeSFX with native code 56 and removes the output;
// the archive is unchanged and the component stays as it was.
TEST_F(SfxTest, CancelRaises56AndRemovesTheOutput) {
    const TBytes bytes = ArchiveOfSize(5 * kMiB / 2);
    WriteFileBytes(archive, bytes);
    const struct {
        char kind;
        TZAProgressPhase phase;
        int block;  // ppProcess: before which block
    } cases[] = {
        {'F', ppStart, 0},   {'O', ppStart, 0},   {'F', ppProcess, 0}, {'O', ppProcess, 0},
        {'F', ppProcess, 2}, {'O', ppProcess, 2}, {'F', ppEnd, 0},     {'O', ppEnd, 0},
    };
    for (bool open : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(open ? "open " : "closed ") + c.kind + " phase " +
                         std::to_string(c.phase) + " block " + std::to_string(c.block));
            if (open) a.Open();
            int blocks = 0;
            std::vector<char> after;  // events raised after the Cancel
            bool cancelled = false;
            auto handle = [&](char kind, TZAProgressPhase phase, bool& cancel) {
                if (cancelled) after.push_back(kind);
                if (kind == c.kind && phase == c.phase &&
                    (phase != ppProcess || blocks == c.block)) {
                    cancel = true;
                    cancelled = true;
                }
                if (kind == 'O' && phase == ppProcess) ++blocks;
            };
            a.OnFileProgress = [&](TZABaseArchiver&, const std::string&, double,
                                   TZAProcessOperation, TZAProgressPhase phase,
                                   bool& cancel) { handle('F', phase, cancel); };
            a.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation,
                                      TZAProgressPhase phase,
                                      bool& cancel) { handle('O', phase, cancel); };
            EXPECT_EQ(NativeErrorOf([&] { a.MakeSFX(output); }), 56);
            ExpectNothingLeftOrChanged(bytes);
            EXPECT_EQ(a.State(), open ? TZAArchiverState::Open : TZAArchiverState::Closed);
            // A Cancel before a block: no more blocks are copied, the end is still told.
            if (c.phase == ppProcess && c.kind == 'F') {
                EXPECT_EQ(after, (std::vector<char>{'F', 'O'}));
            }
            a.Close();
        }
    }
}

// AppendArchive on streams: the whole archive at the output's end; false when the output
// takes fewer bytes than given.
TEST(SfxAppendArchive, CopiesBehindTheOutputsEndOrReportsAShortWrite) {
    const TBytes bytes = ArchiveOfSize(kMiB + 100);
    for (size_t room : {size_t(-1), size_t(5), size_t(kMiB), size_t(kMiB + 104)}) {
        SCOPED_TRACE(room);
        TMemoryStream output(TBytes{'M', 'Z', 1, 2});
        output.Seek(1, TSeekOrigin::Begin);
        output.WriteRoom = room;
        TZAMemoryStream archive(bytes);
        archive.Seek(77, TSeekOrigin::Begin);
        const bool complete = room >= bytes.size();
        EXPECT_EQ(AppendArchive(output, archive, nullptr), complete);
        if (complete) {
            TBytes expected{'M', 'Z', 1, 2};
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            EXPECT_TRUE(SameBytes(output.Bytes, expected));
        }
    }
}

}  // namespace
}  // namespace parcelo
