// The update engine behind the real Add (file selection on real folders): the builder's road
// of one Add per file, a replacement by name, a folder tree, and a non-ASCII name whose OEM
// bytes are shorter than its ANSI text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/format/dos_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/archive/update/update_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {
namespace {

class UpdateAddTest : public ::testing::Test {
  protected:
    void SetUp() override {
        archive_ = folder_ / "setup.zip";
        source_ = folder_ / "src";
        platform::CreateFolders(source_);
        a_.FileName = archive_;
        a_.BaseDir = source_;
        a_.TempDir = folder_.Path();
    }
    std::string File(const std::string& name, const Bytes& data) {
        const std::string path = source_ + "/" + name;
        WriteFileBytes(path, data);
        return path;
    }
    // The archive read back: names and unpacked data, in directory order.
    std::vector<std::pair<std::string, Bytes>> Contents() const {
        const TReadBack back = ReadArchive(archive_);
        std::vector<std::pair<std::string, Bytes>> result;
        for (const TDirItem& e : back.Entries) {
            bool ok = false;
            result.emplace_back(e.StoredName, UnpackEntry(archive_, e, back.DirStart, &ok));
            EXPECT_TRUE(ok) << e.StoredName;
        }
        return result;
    }

    TTempFolder folder_;
    std::string archive_;
    std::string source_;
    TZipArchiver a_{"Archiver"};
};

// The builder's road: create, one Add per file (each its own update), Close.
TEST_F(UpdateAddTest, OneAddPerFileWritesEachAtOnce) {
    a_.SetCompressionMode(9);
    const Bytes ini = MakeData(300, 1), program = MakeData(200000, 2), empty;
    const std::string iniPath = File("parcelo.ini", ini);
    File("program.exe", program);
    File("empty.dat", empty);
    const TLocalTime stamp{2024, 5, 17, 13, 45, 30, 0};
    ASSERT_TRUE(platform::SetLastWriteTime(iniPath, stamp));
    a_.Open(kZAModeCreate);
    int64_t size = 0;
    for (const char* name : {"parcelo.ini", "program.exe", "empty.dat"}) {
        a_.Add(name);
        EXPECT_GT(a_.ArchiveStream()->Size(), size) << name;  // written before Add returns
        size = a_.ArchiveStream()->Size();
    }
    a_.Close();
    const auto contents = Contents();
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[0], std::make_pair(std::string("parcelo.ini"), ini));
    EXPECT_EQ(contents[1], std::make_pair(std::string("program.exe"), program));
    EXPECT_EQ(contents[2], std::make_pair(std::string("empty.dat"), empty));
    const TReadBack back = ReadArchive(archive_);
    EXPECT_EQ(Field(back.Entries[0].ModTime), ToDosDateTime(stamp)->Time);
    EXPECT_EQ(Field(back.Entries[0].ModDate), ToDosDateTime(stamp)->Date);
    EXPECT_EQ(Field(back.Entries[1].Method), 8);
    EXPECT_EQ(Field(back.Entries[2].Method), 0);
}

// Adding a name that is in the archive (omAlways) replaces that entry in its place.
TEST_F(UpdateAddTest, AddingAnExistingNameReplacesTheEntry) {
    const Bytes a1 = MakeData(4000, 3), b = MakeData(5000, 4), a2 = MakeData(6000, 5);
    File("a.txt", a1);
    File("b.txt", b);
    a_.Open(kZAModeCreate);
    a_.Add("*.txt");
    a_.Close();
    std::vector<std::string> order;
    for (const auto& entry : Contents()) order.push_back(entry.first);
    File("a.txt", a2);
    a_.Open();
    std::vector<TZAProcessOperation> operations;
    a_.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation op, TZAProgressPhase,
                               bool&) { operations.push_back(op); };
    a_.Add("a.txt");
    a_.Close();
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.front(), poUpdate);
    // The search decides the order of the first Add; the replacement keeps its place.
    auto contents = Contents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0].first, order[0]);
    EXPECT_EQ(contents[1].first, order[1]);
    std::sort(contents.begin(), contents.end());
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0], std::make_pair(std::string("a.txt"), a2));
    EXPECT_EQ(contents[1], std::make_pair(std::string("b.txt"), b));
}

// A folder tree: folder entries without data, files below them, all in one update.
TEST_F(UpdateAddTest, AFolderTreeIsAddedInOneUpdate) {
    platform::CreateFolders(source_ + "/docs/img");
    const Bytes readme = MakeData(700, 6), logo = MakeData(900, 7, true);
    File("docs/readme.txt", readme);
    File("docs/img/logo.bin", logo);
    a_.Open(kZAModeCreate);
    a_.Add("*.*");
    a_.Close();
    const TReadBack back = ReadArchive(archive_);
    std::vector<std::string> folders;
    for (const TDirItem& e : back.Entries) {
        if (e.StoredName.back() != '/') continue;
        folders.push_back(e.StoredName);
        EXPECT_EQ(Field(e.ExternalAttributes) & zip::kAttrFolder, zip::kAttrFolder);
        EXPECT_EQ(Field(e.UncompressedSize), 0u);
    }
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_EQ(back.Entries.size(), 4u);
    for (const auto& [name, data] : Contents()) {
        if (name == "docs/readme.txt") {
            EXPECT_EQ(data, readme);
        } else if (name == "docs/img/logo.bin") {
            EXPECT_EQ(data, logo);
        }
    }
}

// With OEM names a Cyrillic name takes one byte a letter in the archive: both headers say
// the length of the bytes written, and the name reads back as it was.
TEST_F(UpdateAddTest, AnOemNameIsWrittenWithTheLengthOfItsBytes) {
    // "Привет.txt": UTF-8 is the ANSI text on POSIX, code page 1251 under the Russian Windows
    // the tests run in.
    const std::string name = platform::PathDelimiter() == '/'
                                 ? "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"
                                 : "\xCF\xF0\xE8\xE2\xE5\xF2.txt";
    const Bytes data = MakeData(100, 8);
    File(name, data);
    a_.Open(kZAModeCreate);
    a_.Add(name);
    a_.Close();
    const Bytes file = ReadFileBytes(archive_);
    const TReadBack back = ReadArchive(archive_);
    ASSERT_EQ(back.Entries.size(), 1u);
    EXPECT_EQ(back.Entries[0].StoredName, name);
    EXPECT_EQ(Field(back.Entries[0].NameLength), 10);
    EXPECT_EQ(file[26] | file[27] << 8, 10);  // the local header's name length
    EXPECT_EQ(file[30], 0x8F);                // "П" in code page 866
    EXPECT_EQ(Contents()[0].second, data);
}

// A source another program holds open exclusively cannot be read (native code 33); Retry
// after it is released writes it.
TEST_F(UpdateAddTest, ASourceHeldExclusivelyFailsUntilItIsReleased) {
    const Bytes data = MakeData(3000, 9);
    const std::string path = File("locked.txt", data);
    auto holder = std::make_unique<platform::TFileStream>(
        path, platform::fmOpenReadWrite | platform::fmShareExclusive);
    int asked = 0;
    a_.OnProcessFileFailure = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation,
                                  int32_t native, int32_t, const std::string&, TZAAction& action) {
        ++asked;
        EXPECT_EQ(platform::ExtractFileName(name), "locked.txt");
        EXPECT_EQ(native, 33);
        holder.reset();
        action = fxaRetry;
    };
    a_.Open(kZAModeCreate);
    a_.Add("locked.txt");
    a_.Close();
    EXPECT_EQ(asked, 1);
    const auto contents = Contents();
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].second, data);
}

// A replacement under another name than the archived entry's, whose source cannot be read
// and whose failure is answered Ignore, keeps the archived entry as it was: found by its
// place, not its name. The source is held by another open that shares nothing.
TEST_F(UpdateAddTest, AnIgnoredReplacementUnderAnotherNameKeepsTheArchivedEntry) {
    const struct Case {
        const char* what;
        TZAOverwriteMode mode;
        const char* archivedName;  // what the first Add stores "readme.txt" as
        const char* newName;       // what the replacement's handler makes of it; null: nothing
    } cases[] = {
        {"the letter case differs", omAlways, "README.TXT", nullptr},
        {"the overwrite handler renames it", omPrompt, "readme.txt", "renamed.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes old = MakeData(3000, 10), other = MakeData(2000, 11);
        const std::string readme = File("readme.txt", old);
        File("other.txt", other);
        a_.Options.OverwriteMode = omAlways;
        a_.OnStoreFile = [&](TZABaseArchiver&, std::string& name, uint32_t&, std::string&,
                             const std::string&) {
            if (name == "readme.txt") name = c.archivedName;
        };
        a_.Open(kZAModeCreate);
        a_.Add("readme.txt");
        a_.Add("other.txt");
        a_.Close();
        a_.OnStoreFile = nullptr;

        WriteFileBytes(readme, MakeData(5000, 12));
        platform::TFileStream holder(readme,
                                     platform::fmOpenReadWrite | platform::fmShareExclusive);
        a_.Options.OverwriteMode = c.mode;
        a_.OnConfirmOverwrite = [&](TZABaseArchiver&, const std::string&, std::string& dest,
                                    bool& confirm) {
            confirm = true;
            if (c.newName) dest = c.newName;
        };
        int asked = 0;
        a_.OnProcessFileFailure = [&](TZABaseArchiver&, const std::string&, TZAProcessOperation op,
                                      int32_t native, int32_t, const std::string&,
                                      TZAAction& action) {
            ++asked;
            EXPECT_EQ(op, poUpdate);
            EXPECT_EQ(native, 33);
            action = fxaIgnore;
        };
        a_.Open();
        a_.Add("readme.txt");
        a_.Close();
        EXPECT_EQ(asked, 1);
        const auto contents = Contents();
        ASSERT_EQ(contents.size(), 2u);
        EXPECT_EQ(contents[0], std::make_pair(std::string(c.archivedName), old));
        EXPECT_EQ(contents[1], std::make_pair(std::string("other.txt"), other));
        a_.OnConfirmOverwrite = nullptr;
        a_.OnProcessFileFailure = nullptr;
    }
}

}  // namespace
}  // namespace parcelo::testing
