// The archive component: values after construction, the setters' rules, the states and the
// preconditions of every operation with their native codes.
#include "archive/archiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>

#include "archive/core/errors.h"
#include "archive/codec/crc32.h"
#include "archive/select/item_search.h"
#include "archive/streams/memory_stream.h"
#include "platform/exception.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/archive/probe_archiver.h"
#include "tests/support/native_error.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using parcelo::testing::NativeErrorOf;
using parcelo::testing::TProbeArchiver;
using parcelo::testing::TTempFolder;

// Counts how many times a method name appears in the probe's call log.
int Count(const std::vector<std::string>& calls, const std::string& name) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// Reads a whole file into a string. fmShareDenyNone lets it read the archive while the component
// still holds it open, as in the in-memory test.
std::string FileBytes(const std::string& name) {
    platform::TFileStream f(name, platform::fmOpenRead | platform::fmShareDenyNone);
    std::string bytes(static_cast<size_t>(f.Size()), '\0');
    f.Read(bytes.data(), bytes.size());
    return bytes;
}

// fmCreate creates the file or empties an existing one before writing the given bytes.
void MakeFile(const std::string& name, std::string_view bytes) {
    platform::TFileStream f(name, platform::fmCreate);
    f.Write(bytes.data(), bytes.size());
}

// Four signature bytes followed by 18 zero bytes, 22 bytes in all. This is what Close leaves in a
// file whose archive has no entries.
const std::string kEmptyEndRecord("PK\x05\x06" + std::string(18, '\0'));

TEST(ArchiverDefaults, EveryPropertyAfterConstruction) {
    TZipArchiver a;
    EXPECT_FALSE(a.ExtractCorruptedFiles);
    EXPECT_EQ(a.CompressionLevel(), clFastest);
    EXPECT_EQ(a.CompressionMode(), 1);
    EXPECT_EQ(a.CompressionMethod(), 8);
    // The version string keeps a trailing blank.
    EXPECT_EQ(a.CurrentVersion(), "2.70 ");
    EXPECT_EQ(a.Password, "");
    EXPECT_EQ(a.FileName, "");
    EXPECT_EQ(a.BaseDir, "");
    EXPECT_EQ(a.TempDir, "");
    EXPECT_EQ(a.SpanningMode(), smNone);
    EXPECT_EQ(a.SFXStub, "");
    EXPECT_TRUE(a.FileMasks.empty() && a.ExclusionMasks.empty() && a.NoCompressionMasks.empty());
    EXPECT_FALSE(a.InMemory());
    EXPECT_EQ(a.Zip64Mode(), zmDisabled);
    EXPECT_FALSE(a.OnFileProgress || a.OnOverallProgress || a.OnCopyTempFileProgress ||
                 a.OnConfirmOverwrite || a.OnConfirmProcessFile || a.AfterOpen || a.OnPassword ||
                 a.OnProcessFileFailure || a.OnRequestBlankVolume || a.OnRequestFirstVolume ||
                 a.OnRequestLastVolume || a.OnRequestMiddleVolume || a.OnDiskFull ||
                 a.OnStoreFile || a.OnExtractFile);
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(a.ArchiveStream(), nullptr);

    const TZAOptions& o = a.Options;
    EXPECT_TRUE(o.Recurse);
    EXPECT_EQ(o.StorePath, spRelativePath);
    EXPECT_EQ(o.ShareMode, smShareDenyNone);
    EXPECT_EQ(o.OverwriteMode, omAlways);
    EXPECT_TRUE(o.CreateDirs && o.ReplaceReadOnly && o.SetAttributes && o.FlushBuffers &&
                o.OEMFileNames);
    EXPECT_EQ(o.SearchAttr, 10431);

    const TZASpanningOptions& s = a.SpanningOptions;
    EXPECT_TRUE(s.AdvancedNaming);
    EXPECT_EQ(s.FirstVolumeSize, 0);
    EXPECT_EQ(s.VolumeSize, vsAutoDetect);
    EXPECT_EQ(s.CustomVolumeSize(), 0);
}

// The bare base class has no method, so it reports 0xFFFF even after mode 9. The level still
// follows the mode: 9 gives clMax.
TEST(ArchiverDefaults, TheBareBaseHasNoCompressionMethod) {
    TZABaseArchiver base;
    EXPECT_EQ(base.CompressionMethod(), 0xFFFF);
    base.SetCompressionMode(9);
    EXPECT_EQ(base.CompressionMethod(), 0xFFFF);
    EXPECT_EQ(base.CompressionLevel(), clMax);
}

TEST(ArchiverSetters, CompressionModeDecidesLevelAndMethod) {
    // The level for each mode from 0 to 9: 0 is none, 1 to 3 fastest, 4 to 6 normal, 7 to 9 max.
    // The method is 0 for mode 0 and 8 for every other mode.
    const TZACompressionLevel levelOfMode[] = {clNone,   clFastest, clFastest, clFastest, clNormal,
                                               clNormal, clNormal,  clMax,     clMax,     clMax};
    TZipArchiver a;
    for (int mode = 0; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        a.SetCompressionMode(mode);
        EXPECT_EQ(a.CompressionMode(), mode);
        EXPECT_EQ(a.CompressionLevel(), levelOfMode[mode]);
        EXPECT_EQ(a.CompressionMethod(), mode == 0 ? 0 : 8);
    }
    a.SetCompressionMode(5);
    // Out-of-range modes, including -1 and 256 on either side of the byte range, raise native
    // error 5. The mode stays 5, and the level and method stay at what mode 5 gave.
    for (int bad : {10, 255, -1, 256}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NativeErrorOf([&] { a.SetCompressionMode(bad); }), 5);
        EXPECT_EQ(a.CompressionMode(), 5);
        EXPECT_EQ(a.CompressionLevel(), clNormal);
        EXPECT_EQ(a.CompressionMethod(), 8);
    }
}

TEST(ArchiverSetters, CompressionLevelSetsItsMode) {
    const struct {
        TZACompressionLevel level;
        uint8_t mode;
        uint16_t method;
    } cases[] = {{clNone, 0, 0}, {clFastest, 1, 8}, {clNormal, 6, 8}, {clMax, 9, 8}};
    TZipArchiver a;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        a.SetCompressionLevel(c.level);
        EXPECT_EQ(a.CompressionLevel(), c.level);
        EXPECT_EQ(a.CompressionMode(), c.mode);
        EXPECT_EQ(a.CompressionMethod(), c.method);
    }
    // A window restoring level then mode: the mode decides.
    a.SetCompressionLevel(clMax);
    // Mode 2 turns the clMax set just before into clFastest.
    a.SetCompressionMode(2);
    EXPECT_EQ(a.CompressionLevel(), clFastest);
}

TEST(ArchiverSetters, CurrentVersionIgnoresTheLocaleAndWrites) {
    TZipArchiver a;
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Tries two locales that use a decimal comma. If neither is installed, the check still runs
    // under the current locale.
    const bool comma = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr ||
                       std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(a.CurrentVersion(), "2.70 ") << (comma ? "under a ',' locale" : "");
    std::setlocale(LC_ALL, saved.c_str());
    // The setter is accepted but has no effect; the fixed version remains.
    a.SetCurrentVersion("9.99");
    EXPECT_EQ(a.CurrentVersion(), "2.70 ");
}

TEST(ArchiverSetters, SpanningModeOnlyWhileClosed) {
    TZipArchiver a;
    // In-memory mode lets Open succeed without a file name.
    a.SetInMemory(true);
    a.SetSpanningMode(smSplitting);
    EXPECT_EQ(a.SpanningMode(), smSplitting);
    a.SetSpanningMode(smNone);
    a.Open();
    try {
        a.SetSpanningMode(smSpanning);
        FAIL() << "accepted on an open archive";
    } catch (const EZAException&) {
        FAIL() << "raised the archive exception instead of the plain one";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot set spanning mode on open archive");
    }
    // The rejected call leaves the mode as it was.
    EXPECT_EQ(a.SpanningMode(), smNone);
}

TEST(ArchiverOptions, CopyTakesEveryOptionAndNothingElse) {
    TZAOptions from;
    from.Recurse = false;
    from.StorePath = spNoPath;
    from.ShareMode = smShareExclusive;
    from.OverwriteMode = omIfNewer;
    from.CreateDirs = false;
    from.ReplaceReadOnly = false;
    from.SetAttributes = false;
    from.SearchAttr = 0x27;
    from.FlushBuffers = false;
    from.OEMFileNames = false;
    TZAOptions to;
    // Every option field is copied. Assigning from TZASpanningOptions raises a plain exception
    // that names both classes.
    to.Assign(from);
    EXPECT_FALSE(to.Recurse || to.CreateDirs || to.ReplaceReadOnly || to.SetAttributes ||
                 to.FlushBuffers || to.OEMFileNames);
    EXPECT_EQ(to.StorePath, spNoPath);
    EXPECT_EQ(to.ShareMode, smShareExclusive);
    EXPECT_EQ(to.OverwriteMode, omIfNewer);
    EXPECT_EQ(to.SearchAttr, 0x27);

    TZASpanningOptions other;
    try {
        to.Assign(other);
        FAIL() << "copied from spanning options";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TZASpanningOptions to a TZAOptions");
    }
}

TEST(ArchiverOptions, VolumeSizes) {
    TZASpanningOptions s;
    // A custom size below 65536 is raised to 65536, so 100 becomes 65536. A larger size such as
    // 65537 is kept.
    s.SetCustomVolumeSize(100);
    EXPECT_EQ(s.CustomVolumeSize(), 65536);
    s.SetCustomVolumeSize(65537);
    EXPECT_EQ(s.CustomVolumeSize(), 65537);
    const struct {
        TZAVolumeSize size;
        int64_t bytes;
    } cases[] = {{vsAutoDetect, 0},       {vsCustom, 0},        {vs1_44MB, 1457664},
                 {vs100MB, 104857600},    {vs200MB, 209715200}, {vs250MB, 262144000},
                 {vs600MB, 629145600},    {vs650MB, 681574400}, {vs700MB, 734003200},
                 {vs4700MB, 4928307200LL}};
    for (const auto& c : cases) EXPECT_EQ(VolumeSizeBytes(c.size), c.bytes) << c.size;
}

class ArchiverFiles : public ::testing::Test {
  protected:
    TTempFolder dir;
    // The probe archiver records its internal calls in Calls. Its Fail... hooks let a test make a
    // given step throw.
    TProbeArchiver a{"Archiver"};
};

TEST_F(ArchiverFiles, FileNameWithoutNamePart) {
    // An empty name and a bare folder path both lack a file name part. Open raises 9, Open in
    // create mode raises 10, BeginUpdate raises 9, and the component stays closed.
    for (const std::string& name : {std::string(), dir.Path()}) {
        SCOPED_TRACE(name);
        a.FileName = name;
        EXPECT_EQ(NativeErrorOf([&] { a.Open(); }), 9);
        EXPECT_EQ(NativeErrorOf([&] { a.Open(kZAModeCreate); }), 10);
        EXPECT_EQ(NativeErrorOf([&] { a.BeginUpdate(); }), 9);
        EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    }
}

TEST_F(ArchiverFiles, MissingFileInAnOpenMode) {
    a.FileName = dir / "missing.zip";
    try {
        a.Open(kZAModeReadWrite);
        FAIL();
    } catch (const EZAException& e) {
        // The message is the component name, the text, and the native error padded to five digits,
        // as in 00012.
        EXPECT_EQ(e.NativeError, 12);
        EXPECT_EQ(std::string(e.what()),
                  "Archiver: File \"" + a.FileName + "\" not found - Native error: 00012");
    }
    // The failed open does not create the file.
    EXPECT_FALSE(platform::FileExists(a.FileName));
    // A spanned archive may wait for its last volume: the check is not made.
    a.SetSpanningMode(smSpanning);
    // Without the existence check, the missing file fails later in the file stream with
    // EFileStreamError.
    EXPECT_THROW(a.Open(kZAModeReadOnly), platform::EFileStreamError);
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
}

TEST_F(ArchiverFiles, InMemoryArchivesAreOnlyCreated) {
    a.FileName = dir / "on-disk.zip";
    MakeFile(a.FileName, "x");
    a.SetInMemory(true);
    // In memory, opening an existing file read only raises 28.
    EXPECT_EQ(NativeErrorOf([&] { a.Open(kZAModeReadOnly); }), 28);
    a.FileName = dir / "missing.zip";
    // For a missing file, the existence check raises 12 before the in-memory rule is applied.
    EXPECT_EQ(NativeErrorOf([&] { a.Open(kZAModeReadOnly); }), 12) << "checked first";
    a.FileName.clear();
    a.Open();  // no name needed in memory
    // In memory, Open with no argument creates a new archive, has no volume name, and only calls
    // NewDirectory.
    EXPECT_EQ(a.OpenMode(), kZAModeCreate);
    EXPECT_EQ(a.CurrentVolumeName(), "");
    ASSERT_NE(a.ArchiveStream(), nullptr);
    EXPECT_EQ(a.Calls, (std::vector<std::string>{"NewDirectory"}));
}

TEST_F(ArchiverFiles, CreateModeEmptiesTheFileAndCloseLeavesTheEndRecord) {
    a.FileName = dir / "a.zip";
    MakeFile(a.FileName, "old contents");
    // Create mode empties the old file, so the stream starts at size 0. Close of an archive with
    // no entries then writes the 22-byte end record.
    a.Open(kZAModeCreate);
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(a.CurrentVolumeName(), a.FileName);
    EXPECT_EQ(a.ArchiveStream()->Size(), 0);
    a.Close();
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    EXPECT_EQ(a.ArchiveStream(), nullptr);
    EXPECT_EQ(FileBytes(a.FileName), kEmptyEndRecord);
    // Opened again, the archive is not empty and Close writes nothing more.
    a.Open();
    a.Close();
    EXPECT_EQ(FileBytes(a.FileName), kEmptyEndRecord);
}

TEST_F(ArchiverFiles, OpenWithoutArgumentPicksTheMode) {
    a.FileName = dir / "new.zip";
    // Open with no argument creates the file when it is missing, and opens it read-write when it
    // exists.
    a.Open();
    EXPECT_EQ(a.OpenMode(), kZAModeCreate);
    EXPECT_TRUE(platform::FileExists(a.FileName));
    a.Close();
    a.Open();
    EXPECT_EQ(a.OpenMode(), kZAModeReadWrite);
    EXPECT_EQ(a.Calls,
              (std::vector<std::string>{"NewDirectory", "WriteEmptyDirectory", "OpenDirectory"}));
    a.Close();
    // A file that cannot be opened for writing is opened read only, and refuses updates.
    ASSERT_TRUE(platform::SetAttributes(a.FileName, platform::faReadOnly));
    // Checks whether this user can still write a read-only file. If so, the fallback cannot be
    // seen and the test is skipped.
    bool writable = true;
    try {
        platform::TFileStream probe(a.FileName, kZAModeReadWrite);
    } catch (const platform::EFileStreamError&) {
        writable = false;
    }
    if (writable) GTEST_SKIP() << "this user may write read-only files (root)";
    a.Open();
    EXPECT_EQ(a.OpenMode(), kZAModeReadOnly);
    // After falling back to a read-only open, Add raises 32.
    EXPECT_EQ(NativeErrorOf([&] { a.Add(dir / "x"); }), 32);
    platform::SetAttributes(a.FileName, 0);
}

TEST_F(ArchiverFiles, ReadOnlyArchivesRefuseUpdates) {
    a.FileName = dir / "r.zip";
    MakeFile(a.FileName, kEmptyEndRecord);
    a.Open(kZAModeReadOnly);
    // BeginUpdate and Add both raise 32. The component stays open, no batch is started, and no
    // files are selected.
    EXPECT_EQ(NativeErrorOf([&] { a.BeginUpdate(); }), 32);
    EXPECT_EQ(NativeErrorOf([&] { a.Add("*.*"); }), 32);
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(Count(a.Calls, "SelectFiles"), 0);
    // Unless the stream is the caller's, who knows what it may do.
    a.FCustomStream = true;
    EXPECT_NO_THROW(a.BeginUpdate());
    a.FCustomStream = false;
}

TEST_F(ArchiverFiles, FailuresWhileOpeningLeaveTheComponentClosed) {
    a.FileName = dir / "no-such-folder/a.zip";
    try {
        a.Open(kZAModeCreate);
        FAIL();
    } catch (const platform::EFileStreamError& e) {
        // rfind with position 0 checks that the message starts with this sentence. The system's
        // reason follows it.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + a.FileName + "\". ", 0),
                  0u);
    }
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);

    int opened = 0;
    a.AfterOpen = [&](TZABaseArchiver& sender) {
        EXPECT_EQ(&sender, &a);
        ++opened;
    };
    a.FileName = dir / "damaged.zip";
    MakeFile(a.FileName, "not an archive");
    // The directory read throws 35. The component ends closed, has no stream and no volume name,
    // and AfterOpen is not called.
    a.FailOpenDirectory = [] { throw EZAException::Create(35); };
    EXPECT_EQ(NativeErrorOf([&] { a.Open(); }), 35);
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    EXPECT_EQ(a.ArchiveStream(), nullptr);
    EXPECT_EQ(a.CurrentVolumeName(), "");
    EXPECT_EQ(opened, 0);
    // Removing the file only succeeds if the failed Open released its stream.
    EXPECT_TRUE(platform::RemoveFile(a.FileName)) << "the stream was released";
    a.FailOpenDirectory = nullptr;
    a.Open();
    EXPECT_EQ(opened, 1);
}

TEST_F(ArchiverFiles, StatesThroughNestedUpdates) {
    a.FileName = dir / "s.zip";
    // BeginUpdate on a closed component opens it first, here in create mode because the file is
    // missing.
    a.BeginUpdate();  // opens a closed archive
    EXPECT_EQ(a.State(), TZAArchiverState::Updating);
    EXPECT_EQ(a.OpenMode(), kZAModeCreate);
    a.BeginUpdate();
    EXPECT_EQ(a.UpdateCount(), 2);
    EXPECT_EQ(Count(a.Calls, "SaveDirectory"), 1) << "only the outermost BeginUpdate saves";
    a.EndUpdate();
    EXPECT_EQ(a.UpdateCount(), 1);
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 0);
    a.EndUpdate();
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 1);
    a.EndUpdate();  // unmatched: nothing
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 1);
    // Open of another archive commits the pending batch of this one first.
    a.BeginUpdate();
    a.FileName = dir / "t.zip";
    a.Open();
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 2);
    EXPECT_EQ(a.CurrentVolumeName(), dir / "t.zip");
}

// OpenReadOnly is Open(kZAModeReadOnly) without the code that writes archives: both read the
// directory, refuse updates and leave even an empty file as it was on Close.
TEST_F(ArchiverFiles, ReadOnlyOpensWriteNothing) {
    const struct {
        const char* how;
        std::function<void(TProbeArchiver&)> open;
    } cases[] = {
        {"Open(kZAModeReadOnly)", [](TProbeArchiver& a) { a.Open(kZAModeReadOnly); }},
        {"OpenReadOnly()", [](TProbeArchiver& a) { a.OpenReadOnly(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        a.Calls.clear();
        a.FileName = dir / "missing.zip";
        // Both ways of opening raise 12 for a missing file.
        EXPECT_EQ(NativeErrorOf([&] { c.open(a); }), 12);
        a.FileName = dir / "empty.zip";
        // An empty file can be opened read only. After Close it is still empty, with no end record
        // added, even though WriteEmptyDirectory appears in the call log.
        MakeFile(a.FileName, "");
        c.open(a);
        EXPECT_EQ(a.OpenMode(), kZAModeReadOnly);
        EXPECT_EQ(a.CurrentVolumeName(), a.FileName);
        EXPECT_EQ(NativeErrorOf([&] { a.Add(dir / "x"); }), 32);
        a.Close();
        EXPECT_EQ(a.State(), TZAArchiverState::Closed);
        EXPECT_EQ(FileBytes(a.FileName), "");
        EXPECT_EQ(a.Calls, (std::vector<std::string>{"OpenDirectory", "WriteEmptyDirectory"}));
    }
}

TEST_F(ArchiverFiles, CloseNeverRaises) {
    a.FileName = dir / "c.zip";
    a.Open();
    a.BeginUpdate();
    // Both the commit of the open batch and the write of the end record fail, one with an
    // EZAException and one with a runtime_error. Close swallows both, and the component ends
    // closed with no batch.
    a.FailCommitUpdate = [] { throw EZAException::Create(46); };
    a.FailWriteEmptyDirectory = [] { throw std::runtime_error("disk gone"); };
    a.Close();
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(a.ArchiveStream(), nullptr);
    a.Open();
    a.FailCommitUpdate = nullptr;
    a.Close();  // the empty archive's end record fails to be written: dropped
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    a.Close();  // closing a closed component is harmless
    // Close is declared noexcept, so any exception escaping it would end the program.
    static_assert(noexcept(a.Close()), "Close promises never to raise");
}

TEST_F(ArchiverFiles, AddChecksFirstAndNeverAddsTheArchiveItself) {
    a.FileName = dir / "add.zip";
    // Add on a closed component raises 13 and does not open or create the archive.
    EXPECT_EQ(NativeErrorOf([&] { a.Add("*.*"); }), 13);
    EXPECT_EQ(a.State(), TZAArchiverState::Closed);
    EXPECT_FALSE(platform::FileExists(a.FileName)) << "Add must not open the archive";

    a.Open();
    a.Options.Recurse = false;
    // The arguments are a mask, an attribute set, and an exclusion mask. The archive's own file
    // name is added to the exclusions, and Recurse follows Options.
    a.Add(dir / "*.txt", 0x27, "*.bak");
    EXPECT_EQ(a.Masks, (std::vector<std::string>{dir / "*.txt"}));
    EXPECT_EQ(a.SearchAttr, 0x27);
    EXPECT_FALSE(a.Recurse);
    EXPECT_FALSE(a.Move);
    EXPECT_EQ(a.Exclusions, (std::vector<std::string>{"*.bak", a.FileName}));
    EXPECT_FALSE(a.LockFreeDuringWork) << "files are chosen under the engine-wide lock";
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    // Outside a batch, each Add commits at once.
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 1) << "an Add alone writes at once";

    // A relative FileName is made absolute against the current folder.
    a.Close();
    a.FileName = "relative.zip";
    a.Open(kZAModeCreate);
    a.Add("*.*");
    // The archive's own exclusion is the full path of the relative name.
    EXPECT_EQ(a.Exclusions, (std::vector<std::string>{platform::ExpandFullPath("relative.zip")}));
    a.Close();
    platform::RemoveFile("relative.zip");
}

TEST_F(ArchiverFiles, AddInsideABatchWaitsForEndUpdate) {
    a.FileName = dir / "b.zip";
    a.BeginUpdate();
    // Both Adds go into the open batch. Neither commits until the matching EndUpdate.
    a.Add("a");
    a.Add("b");
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 0);
    EXPECT_EQ(a.UpdateCount(), 1);
    a.EndUpdate();
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 1);
}

TEST_F(ArchiverFiles, AddOnAMultiVolumeArchiveWithEntries) {
    a.SetSpanningMode(smSplitting);
    a.SetInMemory(true);
    a.Open();
    EXPECT_NO_THROW(a.Add("x")) << "no entries yet";
    // Once the multi-volume archive has entries, Add outside a batch raises 52 and starts no
    // batch. Inside a batch it is allowed.
    a.Entries = 2;
    EXPECT_EQ(NativeErrorOf([&] { a.Add("x"); }), 52);
    EXPECT_EQ(a.UpdateCount(), 0);
    a.BeginUpdate();
    EXPECT_NO_THROW(a.Add("x")) << "inside a batch";
}

TEST_F(ArchiverFiles, AFailedAddResetsTheBatch) {
    a.FileName = dir / "f.zip";
    a.Open();
    a.BeginUpdate();
    a.BeginUpdate();
    a.FailSelectFiles = [] { throw std::runtime_error("'*' is an invalid mask at (1)"); };
    // The mask error comes out unchanged. Both nested BeginUpdates are undone, so UpdateCount
    // drops from 2 to 0, and the pending entries are discarded once.
    EXPECT_THROW(a.Add("*"), std::runtime_error);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(Count(a.Calls, "DiscardPendingChanges"), 1) << "half-recorded entries dropped";
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 0);

    // A commit that fails has restored the directory itself: it is not discarded again.
    a.FailSelectFiles = nullptr;
    a.FailCommitUpdate = [] { throw EZAException::Create(33); };
    // The commit's 33 comes out, and DiscardPendingChanges is still called only once.
    EXPECT_EQ(NativeErrorOf([&] { a.Add("x"); }), 33);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(Count(a.Calls, "DiscardPendingChanges"), 1);
}

// A pass over the entries (Extract, TestFiles): `pass` runs it with a mask and an attribute set.
void ExpectPassPreconditionsAndHandOver(
    TProbeArchiver& a, const std::string& fileName,
    const std::function<void(const std::string&, int32_t)>& pass, TZAProcessOperation operation) {
    // A closed archive raises 13, and an archive in a batch raises 26.
    EXPECT_EQ(NativeErrorOf([&] { pass("*.*", kZAAnyFile); }), 13);
    a.FileName = fileName;
    a.Open();
    a.BeginUpdate();
    EXPECT_EQ(NativeErrorOf([&] { pass("*.*", kZAAnyFile); }), 26);
    a.EndUpdate();
    // The mask, the attributes and the operation are handed to the probe unchanged.
    pass("parcelo.ini", 0x3F);
    EXPECT_EQ(a.Mask, "parcelo.ini");
    EXPECT_EQ(a.SearchAttr, 0x3F);
    EXPECT_EQ(a.Operation, operation);
    EXPECT_FALSE(a.LockFreeDuringWork) << "entries are processed under the engine-wide lock";
    // The last two calls in the log must be MarkItems followed by ProcessMarkedItems.
    const std::vector<std::string> order(a.Calls.end() - 2, a.Calls.end());
    EXPECT_EQ(order, (std::vector<std::string>{"MarkItems", "ProcessMarkedItems"}));
}

TEST_F(ArchiverFiles, ExtractPreconditionsAndHandOver) {
    ExpectPassPreconditionsAndHandOver(
        a, dir / "e.zip", [&](const std::string& mask, int32_t attr) { a.Extract(mask, attr); },
        poExtract);
}

TEST_F(ArchiverFiles, TestFilesPreconditionsAndHandOver) {
    ExpectPassPreconditionsAndHandOver(
        a, dir / "t.zip", [&](const std::string& mask, int32_t attr) { a.TestFiles(mask, attr); },
        poTest);
}

TEST_F(ArchiverFiles, FindFirstAndNextDescribeWhatExtractWouldTake) {
    // Uses the real TZipArchiver rather than the probe, so the found items describe actual stored
    // entries.
    TZipArchiver z("Archiver");
    TZAArchiveItem item;
    EXPECT_EQ(NativeErrorOf([&] { z.FindFirst("*.*", item); }), 13);
    // 70000 identical bytes compress to under 1000 bytes, which the CompressedSize check below
    // relies on.
    const std::string big(70000, 'b');
    MakeFile(dir / "a.txt", "alpha");
    MakeFile(dir / "b.dat", big);
    z.FileName = dir / "f.zip";
    // With BaseDir set to the folder, entries are stored without a path, so StoredPath is empty.
    z.BaseDir = dir.Path();
    z.Open(kZAModeCreate);
    z.Add(dir / "a.txt");
    z.Add(dir / "b.dat");
    z.Close();
    z.Open();
    std::vector<std::string> seen;
    for (bool found = z.FindFirst("*.*", item); found; found = z.FindNext(item))
        seen.push_back(item.StoredPath + item.FileName + "|" +
                       std::to_string(item.UncompressedSize) + "|" + std::to_string(item.Crc32));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "a.txt|5|" + std::to_string(Crc32Of("alpha", 5)),
                        "b.dat|70000|" + std::to_string(Crc32Of(big.data(), big.size())),
                    }));
    ASSERT_TRUE(z.FindFirst("*.dat", item));
    EXPECT_EQ(item.FileName, "b.dat");
    EXPECT_LT(item.CompressedSize, 1000);
    EXPECT_FALSE(z.FindNext(item));
    // The fourth argument is an exclusion mask. "*.dat" leaves only a.txt.
    ASSERT_TRUE(z.FindFirst("*.*", item, kZAAnyFile, "*.dat"));
    EXPECT_EQ(item.FileName, "a.txt");
    EXPECT_FALSE(z.FindNext(item));
    EXPECT_FALSE(z.FindFirst("*.exe", item));
    z.Close();
}

TEST_F(ArchiverFiles, LeavingMemoryWritesTheImageToFileName) {
    a.SetInMemory(true);
    a.Open();
    // With FileName still empty, leaving memory raises 29, and the archive stays open in memory.
    EXPECT_EQ(NativeErrorOf([&] { a.SetInMemory(false); }), 29);
    EXPECT_TRUE(a.InMemory());
    EXPECT_EQ(a.State(), TZAArchiverState::Open) << "still open in memory";

    a.FileName = dir / "from-memory.zip";
    a.BeginUpdate();
    // Leaving memory commits the pending batch into the image, writes the image to FileName, and
    // reopens that file read-write.
    a.SetInMemory(false);
    EXPECT_FALSE(a.InMemory());
    EXPECT_EQ(Count(a.Calls, "CommitUpdate"), 1) << "pending changes went into the image";
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
    EXPECT_EQ(a.OpenMode(), kZAModeReadWrite);
    EXPECT_EQ(a.CurrentVolumeName(), a.FileName);
    EXPECT_EQ(FileBytes(a.FileName), kEmptyEndRecord);

    // Going back into memory starts a new, empty archive and does not touch the file.
    a.SetInMemory(true);  // back into memory: a new, empty archive there
    EXPECT_EQ(a.OpenMode(), kZAModeCreate);
    EXPECT_EQ(a.ArchiveStream()->Size(), 0);
    EXPECT_EQ(FileBytes(a.FileName), kEmptyEndRecord) << "the file is left as it was";
}

TEST(ArchiverErrors, MessagesCarryTheComponentName) {
    TZipArchiver named("Unpacker");
    try {
        named.Add("*.*");
        FAIL();
    } catch (const EZAException& e) {
        // The error code is 7 and the native error 13. A component with no name gives a message
        // with no name prefix.
        EXPECT_EQ(e.ErrorCode, 7);
        EXPECT_STREQ(e.what(), "Unpacker: Archive is not open - Native error: 00013");
    }
    TZipArchiver unnamed;
    try {
        unnamed.SetCompressionMode(10);
        FAIL();
    } catch (const EZAException& e) {
        EXPECT_STREQ(e.what(),
                     "Invalid compression mode. Mode must be in [0-9] range - Native error: 00005");
    }
}

}  // namespace
}  // namespace parcelo
