// Extraction through the component: files with their bytes, times and attributes, folders,
// the events of a pass, stored names that try to leave the destination, overwrite modes, the
// failure question (Retry, Ignore, Abort), corrupted and unsupported entries, Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/extract/extraction.h"
#include "archive/format/dos_time.h"
#include "platform/file_kind.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "tests/archive/extract/extract_fixture.h"
#include "tests/support/make_link.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using testing::BytesOf;
using testing::Compressible;
using testing::Incompressible;
using testing::TBytes;
using testing::TZipBuilder;
using testing::TZipEntry;

// One mebibyte, 1 << 20 = 1048576 bytes, used to size the 3 MiB and 64 MiB test data and the 100
// MiB free-memory check.
constexpr uint64_t kMiB = 1 << 20;
// The override tests copy this and change only Year: 2020 makes the existing file older than the
// entry, 2024 equal and 2030 newer.
const TLocalTime kEntryTime{2024, 5, 17, 13, 45, 30, 0};  // the fixture entries' time

// Reads the whole file as bytes; a file that cannot be opened reads as an empty vector rather than
// raising an error.
TBytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps bytes untranslated, and trunc replaces any earlier content of the file.
void WriteFile(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// An archive built in a temporary folder, opened by a component named "Unpacker" that
// extracts into the folder's "out" folder and logs its events.
class ExtractTest : public ::testing::Test {
  protected:
    // The destination "out" is only named here, not created; extraction with CreateDirs makes it.
    void SetUp() override {
        dest_ = temp_ / "out";
        // The default failure question logs its text and answers Ignore; only
        // DefaultFailureQuestion reaches it, by clearing OnProcessFileFailure.
        archiver_.Dialogs.ConfirmFailure = [this](const std::string& text) {
            Log.push_back("dialog " + text);
            return platform::TFailureAnswer::Ignore;
        };
        // Records each failure and answers from the front of Answers, one per failure in turn;
        // once Answers is empty every further failure is ignored.
        archiver_.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string& name,
                                                TZAProcessOperation, int32_t native, int32_t,
                                                const std::string& message, TZAAction& action) {
            Failures.push_back({name, native, message});
            action = Answers.empty() ? fxaIgnore : Answers.front();
            if (!Answers.empty()) Answers.erase(Answers.begin());
        };
    }

    // Writes the archive and opens it.
    TZipArchiver& Open() {
        // The archive is rebuilt from zip_ on every call, so entries must be added before Open.
        // BaseDir is set after Open, and tests may still change it afterwards for another pass.
        WriteFile(temp_ / "test.zip", zip_.Build());
        archiver_.FileName = temp_ / "test.zip";
        archiver_.Open();
        archiver_.BaseDir = dest_;
        return archiver_;
    }
    // The "confirm" lines are written once per attempt at an entry, so tests can count retries by
    // counting them.
    void LogProgress() {
        archiver_.OnOverallProgress = [this](TZABaseArchiver&, double p, TZAProcessOperation,
                                             TZAProgressPhase phase, bool&) {
            Log.push_back("overall " + Format(p, phase));
        };
        archiver_.OnFileProgress = [this](TZABaseArchiver&, const std::string& name, double p,
                                          TZAProcessOperation, TZAProgressPhase phase, bool&) {
            Log.push_back("file " + name + " " + Format(p, phase));
        };
        archiver_.OnConfirmProcessFile = [this](TZABaseArchiver&, const std::string& name,
                                                TZAProcessOperation,
                                                bool&) { Log.push_back("confirm " + name); };
    }
    // Two decimals and the phase as an integer; one third of 100 with phase 1 gives "33.33 1".
    static std::string Format(double p, TZAProgressPhase phase) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f %d", p, static_cast<int>(phase));
        return text;
    }
    // Joins with the platform delimiter but leaves any "/" inside name as it is, so tests build
    // nested paths with PathDelimiter themselves.
    std::string Out(const std::string& name) const {
        return dest_ + platform::PathDelimiter() + name;
    }
    bool Exists(const std::string& name) const { return platform::FileExists(Out(name)); }

    struct TFailure {
        std::string Name;
        int32_t Native;
        std::string Message;
    };

    testing::TTempFolder temp_;
    std::string dest_;
    TZipBuilder zip_;
    // The component's name starts every failure message, as in "Unpacker: Cannot create file ...".
    TZipArchiver archiver_{"Unpacker"};
    std::vector<std::string> Log;
    std::vector<TFailure> Failures;
    std::vector<TZAAction> Answers;  // what the failure handler answers, in turn; then Ignore
};

TEST_F(ExtractTest, EntriesBecomeFilesWithTheirBytesTimesAndAttributes) {
    const std::map<std::string, TBytes> files = {
        {"readme.txt", Compressible(100000)},
        {"data.bin", Incompressible(70000)},
        {"empty.txt", {}},
        {"docs/guide.txt", BytesOf("guide")},
        {"noext", BytesOf("dotless")},
        {"ro.txt", BytesOf("read only")},
    };
    zip_.Add({"docs/", {}, zip::kMethodStored, zip::kAttrFolder});
    for (const auto& [name, data] : files) {
        // data.bin is noise, so it is stored; the other files are deflated, which covers both
        // methods.
        TZipEntry spec{name, data, name == "data.bin" ? zip::kMethodStored : zip::kMethodDeflate};
        // Only ro.txt carries the read-only attribute in the archive, and only its extracted file
        // may be read-only on disk.
        if (name == "ro.txt") spec.Attributes = zip::kAttrArchive | platform::faReadOnly;
        zip_.Add(spec);
    }
    // The mask "*.*" also matches "noext", which has no dot, as the check below requires.
    Open().Extract("*.*");
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(platform::FolderExists(Out("docs")));
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        const std::string path = Out(
            name == "docs/guide.txt" ? std::string("docs") + platform::PathDelimiter() + "guide.txt"
                                     : name);
        EXPECT_TRUE(ReadFile(path) == data);
        const auto time = platform::GetLastWriteTime(path);
        ASSERT_TRUE(time.has_value());
        // Both sides go through the DOS stamp, so the file's write time is compared at the DOS
        // format's two-second resolution with the fixed stamp of the entries.
        EXPECT_EQ(DosStamp(DosDateTimeOrNow(time)), DosStamp({0x6DAF, 0x58B1}));
        EXPECT_EQ((platform::GetAttributes(path) & platform::faReadOnly) != 0, name == "ro.txt");
    }
}

// Skipped when less than 100 MiB of physical memory is free.
TEST_F(ExtractTest, EventsOfAPass) {
    if (platform::AvailablePhysicalMemory() < 100 * kMiB) GTEST_SKIP() << "needs 100 MiB free";
    zip_.Add({"big.bin", Incompressible(3 * kMiB), zip::kMethodStored});
    zip_.Add({"sub/small.txt", BytesOf("small")});
    LogProgress();
    Open().Extract("*.*");
    // big.bin reports its progress in thirds. Overall progress weighs each of the two entries as
    // half, so a third of big.bin is 16.67 overall. Names are shown with "\\" between folders.
    const std::vector<std::string> expected = {
        "overall 0.00 0",
        "confirm big.bin",
        "file big.bin 0.00 0",
        "file big.bin 0.00 1",
        "overall 0.00 1",
        "file big.bin 33.33 1",
        "overall 16.67 1",
        "file big.bin 66.67 1",
        "overall 33.33 1",
        "file big.bin 100.00 2",
        "confirm sub\\small.txt",
        "file sub\\small.txt 0.00 0",
        "file sub\\small.txt 0.00 1",
        "overall 50.00 1",
        "file sub\\small.txt 100.00 2",
        "overall 100.00 2",
    };
    EXPECT_EQ(Log, expected);
}

// The second pass reuses the still-open archive with another BaseDir and CreateDirs off.
TEST_F(ExtractTest, FolderEntriesAndCreateDirs) {
    zip_.Add({"sub/", {}, zip::kMethodStored, zip::kAttrFolder});
    zip_.Add({"a/b/c.txt", BytesOf("deep")});
    Open().Extract("*.*");
    EXPECT_TRUE(platform::FolderExists(Out("sub")));
    EXPECT_TRUE(platform::FileExists(Out(std::string("a") + platform::PathDelimiter() + "b" +
                                         platform::PathDelimiter() + "c.txt")));

    // Without CreateDirs no folder is made, the destination itself included.
    testing::TTempFolder flat;
    archiver_.BaseDir = flat / "out";
    // With CreateDirs false not even the destination is made, so it is created by hand first.
    platform::CreateFolders(archiver_.BaseDir);
    archiver_.Options.CreateDirs = false;
    archiver_.Extract("*.*");
    EXPECT_TRUE(Failures.empty());
    EXPECT_FALSE(platform::FolderExists(flat / "out" + platform::PathDelimiter() + "sub"));
    // Without folders the entry "a/b/c.txt" lands directly in the destination as "c.txt".
    EXPECT_TRUE(ReadFile(flat / "out" + platform::PathDelimiter() + "c.txt") == BytesOf("deep"));
}

// Two entries of one pass never write one file: the later ones go to the failure question
// (code 19) and the first one's file stays. "\\" and "/" between folders are one separator.
TEST_F(ExtractTest, AnEntryOfAFileThePassWroteIsRefused) {
    zip_.Add({"dup.txt", BytesOf("first"), zip::kMethodDeflate,
              zip::kAttrArchive | platform::faReadOnly});
    zip_.Add({"dup.txt", BytesOf("second")});
    zip_.Add({"dir/x.txt", BytesOf("slash")});
    // Same file as "dir/x.txt", since both separators count alike, so it is the second write
    // refused.
    zip_.Add({"dir\\x.txt", BytesOf("backslash")});
    zip_.Add({"other.txt", BytesOf("other")});
    Open().Extract("*.*");
    ASSERT_EQ(Failures.size(), 2u);
    EXPECT_EQ(Failures[0].Name, "dup.txt");
    EXPECT_EQ(Failures[0].Native, 19);
    // Failure names show the stored name with "/" turned into "\\".
    EXPECT_EQ(Failures[1].Name, "dir\\x.txt");
    EXPECT_EQ(Failures[1].Native, 19);
    EXPECT_TRUE(ReadFile(Out("dup.txt")) == BytesOf("first"));
    EXPECT_TRUE(ReadFile(Out(std::string("dir") + platform::PathDelimiter() + "x.txt")) ==
                BytesOf("slash"));
    EXPECT_TRUE(ReadFile(Out("other.txt")) == BytesOf("other"));
    // A later pass may write them again.
    Failures.clear();
    // The record of written files belongs to one pass: other.txt already exists on disk, yet no
    // failure is reported.
    archiver_.Extract("other.txt");
    EXPECT_TRUE(Failures.empty());
}

// Where letter case does not tell files apart, "f.txt" and "F.TXT" are one file too.
TEST_F(ExtractTest, NamesDifferingInCaseAreOneFileWhereTheSystemIgnoresCase) {
    zip_.Add({"f.txt", BytesOf("lower")});
    zip_.Add({"F.TXT", BytesOf("upper")});
    Open().Extract("*.*");
    // The expectation depends on whether the file system ignores letter case. Where it does, the
    // first entry's bytes stay; where it does not, "F.TXT" is a file of its own.
    if (platform::FileNamesIgnoreCase()) {
        ASSERT_EQ(Failures.size(), 1u);
        EXPECT_EQ(Failures[0].Native, 19);
        EXPECT_TRUE(ReadFile(Out("f.txt")) == BytesOf("lower"));
    } else {
        EXPECT_TRUE(Failures.empty());
        EXPECT_TRUE(ReadFile(Out("F.TXT")) == BytesOf("upper"));
    }
}

// A Unix file whose DOS byte holds 0xFF is a file; a folder known only by its DOS attribute
// (no final "/") is made.
TEST_F(ExtractTest, HostAttributesAndFoldersWithoutASlash) {
    // The high 16 bits hold a Unix mode, a regular file with permissions 0775, and the low byte is
    // 0xFF. A version-made-by high byte of 3 marks Unix as the host in ZIP, so the Unix mode
    // decides that this entry is a file.
    zip_.Add({"tool.sh", BytesOf("#!/bin/sh\n"), zip::kMethodStored, (0100775u << 16) | 0xFF})
        .Central([](TDirItem& e) { e.VersionMadeBy = 0x031E; });
    // No final "/": only the folder attribute makes this a folder.
    zip_.Add({"dosfolder", {}, zip::kMethodStored, zip::kAttrFolder});
    // A nested folder entry without a slash; its parent "sub" is created too.
    zip_.Add({"sub/inner", {}, zip::kMethodStored, zip::kAttrFolder});
    Open().Extract("*.*");
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(ReadFile(Out("tool.sh")) == BytesOf("#!/bin/sh\n"));
    EXPECT_TRUE(platform::FolderExists(Out("dosfolder")));
    EXPECT_TRUE(
        platform::FolderExists(Out(std::string("sub") + platform::PathDelimiter() + "inner")));
}

TEST_F(ExtractTest, StoredNamesNeverWriteOutsideTheDestination) {
    // Covers parent steps, absolute and drive-relative names, network shares, an empty component,
    // a colon stream name, and ".. " with a trailing space.
    const std::vector<std::string> hostile = {
        "../x.txt",      "..\\x.txt",        "/abs.txt",
        "\\abs.txt",     "C:x.txt",          "\\\\server\\share\\x.txt",
        "a/../../b.txt", "a/...\\..\\c.txt", "sub\\..\\..\\d.txt",
        "a//e.txt",      "f.txt:stream",     "a/.. /g.txt",
    };
    for (const std::string& name : hostile) zip_.Add({name, BytesOf("evil")});
    // ".." inside a longer component is not a parent step, so this entry is extracted.
    zip_.Add({"ok/..x..", BytesOf("fine")});  // dots inside a name are no way up
    Open().Extract("*.*");

    // Each hostile name fails once, in archive order, with native code 19.
    ASSERT_EQ(Failures.size(), hostile.size());
    for (size_t i = 0; i < hostile.size(); ++i) {
        std::string shown = hostile[i];
        std::replace(shown.begin(), shown.end(), '/', '\\');
        EXPECT_EQ(Failures[i].Name, shown);
        EXPECT_EQ(Failures[i].Native, 19);
        // The native code is written zero-padded to five digits.
        EXPECT_EQ(Failures[i].Message,
                  "Unpacker: Cannot create file \"" + shown + "\" - Native error: 00019");
    }
    EXPECT_TRUE(ReadFile(Out(std::string("ok") + platform::PathDelimiter() + "..x..")) ==
                BytesOf("fine"));
    // Nothing but the archive and the destination folder's content exists in the folder.
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp_.Path())) {
        const std::string path = item.path().string();
        EXPECT_TRUE(path == temp_ / "test.zip" || path.rfind(dest_, 0) == 0) << path;
    }
}

// Links planted in the destination: a file link (to a file outside, or to nothing yet) is
// replaced by the extracted file, never written through; an entry whose path passes through a
// folder link that leaves the destination fails with native code 19 through the failure
// question and writes nothing; a folder link that stays inside is followed.
TEST_F(ExtractTest, LinksPlantedInTheDestinationAreNeverWrittenThrough) {
    const std::string outside = temp_ / "outside";
    platform::CreateFolders(outside + platform::PathDelimiter() + "kept");
    platform::CreateFolders(Out("inner"));
    WriteFile(outside + "/victim.txt", BytesOf("victim"));
    const struct {
        const char* link;
        std::string target;
        bool folder;
    } links[] = {
        {"to_file.txt", outside + "/victim.txt", false},
        {"to_nothing.txt", outside + "/newfile", false},
        {"out", outside, true},
        {"in", Out("inner"), true},
    };
    std::string refused;
    for (const auto& l : links) {
        // MakeLink returns an error text, which is empty on success.
        const std::string error = testing::MakeLink(l.target, Out(l.link), l.folder);
        if (!error.empty())
            refused += std::string(refused.empty() ? "" : "; ") + l.link + ": " + error;
    }
    // The test is skipped when any of the links cannot be made on this system.
    if (!refused.empty()) GTEST_SKIP() << "links cannot be made here: " << refused;
    // Two file links, two paths through "out" (which leaves the destination) and one through "in"
    // (which stays inside).
    for (const char* name :
         {"to_file.txt", "to_nothing.txt", "out/x.txt", "out/kept/y.txt", "in/z.txt"})
        zip_.Add({name, BytesOf(name)});
    Open().Extract("*.*");

    // Only the two entries under "out" fail; the file links and "in/z.txt" succeed.
    ASSERT_EQ(Failures.size(), 2u);
    for (const auto& f : Failures) EXPECT_EQ(f.Native, 19) << f.Name;
    EXPECT_EQ(Failures[0].Name, "out\\x.txt");
    EXPECT_EQ(Failures[1].Name, "out\\kept\\y.txt");
    EXPECT_TRUE(ReadFile(outside + "/victim.txt") == BytesOf("victim"));
    EXPECT_FALSE(platform::FileExists(outside + "/newfile"));
    EXPECT_FALSE(platform::FileExists(outside + "/x.txt"));
    EXPECT_FALSE(platform::FileExists(outside + "/kept/y.txt"));
    // Each file link has been replaced by a regular file holding the entry's bytes, while its
    // target outside stays untouched.
    for (const char* name : {"to_file.txt", "to_nothing.txt"}) {
        EXPECT_FALSE(platform::IsLink(Out(name))) << name;
        EXPECT_TRUE(ReadFile(Out(name)) == BytesOf(name)) << name;
    }
    // The entry reached through the inside link lands in the real folder "inner".
    EXPECT_TRUE(ReadFile(Out("inner/z.txt")) == BytesOf("in/z.txt"));
}

TEST_F(ExtractTest, ANameSetByTheExtractHandlerIsHonoured) {
    zip_.Add({"inside.txt", BytesOf("moved")});
    // The handler's new name may step above the destination: the file ends up in temp_, the parent
    // of "out", and no failure is reported.
    archiver_.OnExtractFile = [](TZABaseArchiver&, std::string& name, uint32_t&,
                                 const std::string&) { name = "..\\moved.txt"; };
    Open().Extract("*.*");
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(ReadFile(temp_ / "moved.txt") == BytesOf("moved"));
}

TEST_F(ExtractTest, UnsafeNameRules) {
    // Names here use "\\". The unsafe cases are a ".." component, components made of dots and
    // spaces alone, a leading separator, a colon and an empty component.
    for (const char* name : {"..", "a\\..", "...", ".. ", ". .", "\\x", "x:", "a\\\\b"})
        EXPECT_TRUE(IsUnsafeEntryName(name)) << name;
    // A lone ".", dots beside other characters ("..a", "a..") and a trailing separator are
    // accepted.
    for (const char* name : {"a", "a\\b", "..a", "a..", ".", "a\\.\\b", "a b\\c", "sub\\"})
        EXPECT_FALSE(IsUnsafeEntryName(name)) << name;
}

struct TOverwriteCase {
    TZAOverwriteMode Mode;
    int ExistingYear;  // the existing file's time: 2020 older, 2024 equal, 2030 newer
    bool Replaced;
};

class OverwriteTest : public ExtractTest, public ::testing::WithParamInterface<TOverwriteCase> {};

TEST_P(OverwriteTest, ModesDecideOverAnExistingFile) {
    const TOverwriteCase& c = GetParam();
    zip_.Add({"f.txt", BytesOf("new")});
    // Open comes first because it rebuilds test.zip; the existing file is then written and dated.
    Open();
    platform::CreateFolders(dest_);
    WriteFile(Out("f.txt"), BytesOf("old"));
    TLocalTime time = kEntryTime;
    time.Year = c.ExistingYear;
    ASSERT_TRUE(platform::SetLastWriteTime(Out("f.txt"), time));
    archiver_.Options.OverwriteMode = c.Mode;
    archiver_.Extract("*.*");
    EXPECT_TRUE(ReadFile(Out("f.txt")) == BytesOf(c.Replaced ? "new" : "old"));
}

// omIfNewer replaces only an older existing file and omIfOlder only a newer one. Equal times keep
// the file under both modes, omAlways replaces even a newer file, and omNever keeps even an older
// one.
INSTANTIATE_TEST_SUITE_P(Modes, OverwriteTest,
                         ::testing::Values(TOverwriteCase{omAlways, 2030, true},
                                           TOverwriteCase{omNever, 2020, false},
                                           TOverwriteCase{omIfNewer, 2020, true},
                                           TOverwriteCase{omIfNewer, 2024, false},
                                           TOverwriteCase{omIfNewer, 2030, false},
                                           TOverwriteCase{omIfOlder, 2020, false},
                                           TOverwriteCase{omIfOlder, 2024, false},
                                           TOverwriteCase{omIfOlder, 2030, true}));

TEST_F(ExtractTest, PromptAnswersAndRenames) {
    zip_.Add({"a.txt", BytesOf("new a")});
    zip_.Add({"b.txt", BytesOf("new b")});
    Open();
    platform::CreateFolders(dest_);
    WriteFile(Out("a.txt"), BytesOf("old a"));
    WriteFile(Out("b.txt"), BytesOf("old b"));
    archiver_.Options.OverwriteMode = omPrompt;
    // The handler gets the stored name and the full destination path and may change the path.
    // Confirming writes to the changed path; refusing keeps the existing file.
    archiver_.OnConfirmOverwrite = [this](TZABaseArchiver&, const std::string& source,
                                          std::string& dest, bool& confirm) {
        Log.push_back(source + " -> " + dest);
        if (source == "a.txt") dest = Out("renamed.txt");
        confirm = source == "a.txt";
    };
    archiver_.Extract("*.*");
    EXPECT_EQ(Log,
              (std::vector<std::string>{"a.txt -> " + Out("a.txt"), "b.txt -> " + Out("b.txt")}));
    EXPECT_TRUE(ReadFile(Out("renamed.txt")) == BytesOf("new a"));
    EXPECT_TRUE(ReadFile(Out("a.txt")) == BytesOf("old a"));
    EXPECT_TRUE(ReadFile(Out("b.txt")) == BytesOf("old b"));
}

TEST_F(ExtractTest, NoToAllInTheDefaultQuestionSkipsEveryLaterConflict) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) zip_.Add({name, BytesOf("new")});
    Open();
    platform::CreateFolders(dest_);
    WriteFile(Out("a.txt"), BytesOf("old"));
    WriteFile(Out("c.txt"), BytesOf("old"));
    archiver_.Options.OverwriteMode = omPrompt;
    // The default question is used when no OnConfirmOverwrite handler is set. Answering NoToAll
    // turns OverwriteMode into omNever, so c.txt is never asked about.
    archiver_.Dialogs.ConfirmOverwrite = [this](const std::string& text) {
        Log.push_back(text);
        return platform::TOverwriteAnswer::NoToAll;
    };
    archiver_.Extract("*.*");
    EXPECT_EQ(Log,
              (std::vector<std::string>{"Overwrite file \"" + Out("a.txt") + "\" with \"a.txt\""}));
    EXPECT_EQ(archiver_.Options.OverwriteMode, omNever);
    EXPECT_TRUE(ReadFile(Out("a.txt")) == BytesOf("old"));
    // b.txt had no existing file, so it is written even after NoToAll.
    EXPECT_TRUE(ReadFile(Out("b.txt")) == BytesOf("new"));
    EXPECT_TRUE(ReadFile(Out("c.txt")) == BytesOf("old"));
}

TEST_F(ExtractTest, ReadOnlyDestinationAndReplaceReadOnly) {
    zip_.Add({"ro.txt", BytesOf("new")});
    Open();
    platform::CreateFolders(dest_);
    // Without ReplaceReadOnly the read-only file is kept silently, with no failure reported; with
    // it, the file is replaced.
    for (bool replace : {false, true}) {
        WriteFile(Out("ro.txt"), BytesOf("old"));
        ASSERT_TRUE(platform::SetAttributes(Out("ro.txt"), platform::faReadOnly));
        archiver_.Options.ReplaceReadOnly = replace;
        archiver_.Extract("*.*");
        EXPECT_TRUE(ReadFile(Out("ro.txt")) == BytesOf(replace ? "new" : "old"));
        EXPECT_TRUE(Failures.empty());
        // The attribute is cleared so the next round's WriteFile can write the file again.
        platform::SetAttributes(Out("ro.txt"), 0);
    }
}

// A corrupted entry between two good ones, and what each answer to the failure does.
TEST_F(ExtractTest, FailureAnswersRetryIgnoreAbort) {
    zip_.Add({"1.txt", BytesOf("one")});
    // Only the central directory's CRC is flipped, so the entry's data still unpacks but fails the
    // check.
    zip_.Add({"2.txt", Compressible(5000)}).Central([](TDirItem& e) { e.Crc32 ^= 1; });
    zip_.Add({"3.txt", BytesOf("three")});
    Open();
    LogProgress();
    struct TCase {
        std::vector<TZAAction> Answers;
        size_t Failures;
        bool Third;
    };
    // Ignore goes on to 3.txt and Abort ends the pass before it. Two Retries and then Ignore make
    // three attempts, three failures and three "confirm 2.txt" lines.
    for (const TCase& c : {TCase{{fxaIgnore}, 1, true}, TCase{{fxaAbort}, 1, false},
                           TCase{{fxaRetry, fxaRetry, fxaIgnore}, 3, true}}) {
        // A fresh destination for each case, so files from an earlier case cannot satisfy the
        // checks.
        testing::TTempFolder out;
        archiver_.BaseDir = out / "x";
        Failures.clear();
        Log.clear();
        Answers = c.Answers;
        archiver_.Extract("*.*");
        ASSERT_EQ(Failures.size(), c.Failures);
        EXPECT_EQ(Failures[0].Native, 8);
        EXPECT_EQ(Failures[0].Message,
                  "Unpacker: Invalid size or check sum of file or unsupported compression "
                  "format - Native error: 00008");
        const std::string x = out / "x" + platform::PathDelimiter();
        EXPECT_TRUE(platform::FileExists(x + "1.txt"));
        EXPECT_FALSE(platform::FileExists(x + "2.txt"));
        EXPECT_EQ(platform::FileExists(x + "3.txt"), c.Third);
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "confirm 2.txt"),
                  static_cast<long>(c.Failures));
        // The pass ends with the final overall event even after Abort.
        EXPECT_EQ(Log.back(), "overall 100.00 2");
    }
}

TEST_F(ExtractTest, DefaultFailureQuestion) {
    zip_.Add({"bad.txt", BytesOf("bad")}).Central([](TDirItem& e) { e.Crc32 ^= 1; });
    Open();
    // With no failure handler, the default question gets the message with ". File processing
    // error, possibly disk is full" appended.
    archiver_.OnProcessFileFailure = nullptr;
    archiver_.Extract("*.*");
    EXPECT_EQ(Log, (std::vector<std::string>{
                       "dialog Unpacker: Invalid size or check sum of file or unsupported "
                       "compression format - Native error: 00008. File processing error, "
                       "possibly disk is full"}));
}

TEST_F(ExtractTest, ExtractCorruptedFilesKeepsWhatWasWritten) {
    const TBytes data = Compressible(5000);
    zip_.Add({"bad.txt", data}).Central([](TDirItem& e) { e.Crc32 ^= 1; });
    Open();
    archiver_.ExtractCorruptedFiles = true;
    archiver_.Extract("*.*");
    // With ExtractCorruptedFiles the failed check is not reported, and the bytes written stay.
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(ReadFile(Out("bad.txt")) == data);
}

TEST_F(ExtractTest, UnsupportedAndHostileEntriesFailAndLeaveNoFile) {
    const TBytes zeros(64 * kMiB, 0);
    // Deflate64 gets its own code, 55, and message; unknown method 12 and the oversized stream
    // below both get code 8.
    zip_.Add({"d64.bin", BytesOf("x")}).Central([](TDirItem& e) {
        e.Method = zip::kMethodDeflate64;
    });
    zip_.Add({"m12.bin", BytesOf("x")}).Central([](TDirItem& imploded) {
        imploded.Method = 12;
        imploded.VersionNeeded = 10;
    });
    // The entry claims 1000 bytes, but its stored data is the raw deflate of 64 MiB of zeros.
    zip_.Add({"bomb.bin", TBytes(1000, 0)}, testing::RawDeflate(zeros, 1));
    Open().Extract("*.*");
    ASSERT_EQ(Failures.size(), 3u);
    EXPECT_EQ(Failures[0].Native, 55);
    EXPECT_EQ(Failures[0].Message,
              "Deflate64 compression method is not supported - Native error: 00055");
    EXPECT_EQ(Failures[1].Native, 8);
    EXPECT_EQ(Failures[2].Native, 8);
    for (const char* name : {"d64.bin", "m12.bin", "bomb.bin"}) EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(ExtractTest, CancelDuringAnEntryRemovesItAndEndsThePass) {
    zip_.Add({"big.bin", Incompressible(3 * kMiB), zip::kMethodStored});
    zip_.Add({"next.txt", BytesOf("next")});
    Open();
    LogProgress();
    // This replaces LogProgress's file logger and cancels at the first process report above zero,
    // so the log keeps only overall and confirm lines.
    archiver_.OnFileProgress = [this](TZABaseArchiver&, const std::string&, double p,
                                      TZAProcessOperation, TZAProgressPhase phase,
                                      bool& cancel) { cancel = phase == ppProcess && p > 0; };
    archiver_.Extract("*.*");
    // Cancel removes the partly written big.bin, skips next.txt and is not reported as a failure.
    EXPECT_FALSE(Exists("big.bin"));
    EXPECT_FALSE(Exists("next.txt"));
    EXPECT_TRUE(Failures.empty());
    EXPECT_EQ(Log.back(), "overall 100.00 2");
}

TEST_F(ExtractTest, DirectoryIsReadWhileOpenAndEmptyWhenClosed) {
    zip_.Add({"a.txt", BytesOf("a")});
    zip_.Add({"sub/b.txt", BytesOf("b")});
    // The directory is empty before Open and again after Close; while open, it lists entries in
    // archive order with their stored "/".
    EXPECT_EQ(archiver_.Directory().EntryCount(), 0);
    const TZADirArray& dir = Open().Directory();
    ASSERT_EQ(dir.EntryCount(), 2);
    EXPECT_EQ(dir.EntryRef(0).StoredName, "a.txt");
    EXPECT_EQ(dir.EntryRef(1).StoredName, "sub/b.txt");
    archiver_.Close();
    EXPECT_EQ(archiver_.Directory().EntryCount(), 0);
}

TEST_F(ExtractTest, TestPassWritesNothing) {
    zip_.Add({"good.txt", Compressible(3000)});
    zip_.Add({"bad.txt", Compressible(3000)}).Central([](TDirItem& e) { e.Crc32 ^= 1; });
    // The test pass checks every entry; only bad.txt fails, and not even the destination folder is
    // created.
    Open().TestFiles();
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0].Name, "bad.txt");
    EXPECT_FALSE(platform::FolderExists(dest_));
}

}  // namespace
}  // namespace parcelo
