// The platform file layer: file streams and their modes, files and folders by name, times,
// temporary files, full paths, search and machine facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/search.h"
#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::ReadFileText;
using parcelo::testing::TTempFolder;
using parcelo::testing::WriteFileText;

// Replaces every "/" of a relative path by the system's separator.
std::string Native(std::string path) {
    // PathDelimiter gives a single character, so each '/' is swapped in place and the string keeps
    // its length.
    std::replace(path.begin(), path.end(), '/', PathDelimiter());
    return path;
}

class FilesTest : public ::testing::Test {
  protected:
    // Each test gets its own fresh temporary folder as dir.
    TTempFolder dir;
};

TEST_F(FilesTest, CreateModeMakesOrEmptiesTheFile) {
    const std::string name = dir / "a.bin";
    WriteFileText(name, "0123456789");
    EXPECT_EQ(ReadFileText(name), "0123456789");
    {
        // fmCreate on an existing file empties it rather than failing.
        TFileStream f(name, fmCreate);
        EXPECT_EQ(f.Size(), 0);
    }
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(ReadFileText(name), "");
}

// The three modes of the archive component and the plain read mode of other callers.
TEST_F(FilesTest, OpenModesGiveTheirAccess) {
    const std::string name = dir / "m.bin";
    WriteFileText(name, "abc");
    struct Case {
        uint16_t mode;
        bool canWrite;
    } cases[] = {{fmOpenReadWrite | fmShareDenyWrite, true},
                 {fmOpenRead | fmShareDenyNone, false},
                 {fmOpenRead | fmShareDenyWrite, false},
                 {fmOpenWrite | fmShareExclusive, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TFileStream f(name, c.mode);
        EXPECT_EQ(f.Mode(), c.mode);
        EXPECT_EQ(f.Size(), 3);
        // Write returns the count of bytes written. In a read-only mode that count is 0, and no
        // exception is raised.
        EXPECT_EQ(f.Write("x", 1), c.canWrite ? 1u : 0u);
        // The write-only case opens without read access, so its read is not checked.
        if (c.mode != (fmOpenWrite | fmShareExclusive)) {
            char b[4] = {};
            f.Seek(0, TFileOrigin::Begin);
            // Asking for 4 bytes of the 3-byte file returns the 3 actually read.
            EXPECT_EQ(f.Read(b, 4), 3u);
        }
    }
    // Each writing case put 'x' at position 0 and the read-only cases wrote nothing, so only the
    // first byte of "abc" changed.
    EXPECT_EQ(ReadFileText(name), "xbc");
}

TEST_F(FilesTest, FailuresRaiseTheFileStreamErrorWithTheReason) {
    const std::string missing = dir / "missing.bin";
    try {
        TFileStream f(missing, fmOpenRead | fmShareDenyNone);
        FAIL() << "opened a missing file";
    } catch (const EFileStreamError& e) {
        // Kind tells an open failure from a create failure, and FileName keeps the name exactly as
        // given.
        EXPECT_EQ(e.Kind, EFileStreamError::fkOpen);
        EXPECT_EQ(e.FileName, missing);
        const std::string head = "Cannot open file \"" + missing + "\". ";
        EXPECT_EQ(std::string(e.what()).substr(0, head.size()), head);
        // Something must follow the quoted name: the reason the system gave.
        EXPECT_GT(std::string(e.what()).size(), head.size()) << "the system's reason is missing";
    }
    // A create does not make missing folders, so opening this name must fail with fkCreate.
    const std::string inMissingFolder = dir / Native("no/such/x.bin");
    try {
        TFileStream f(inMissingFolder, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFileStreamError& e) {
        EXPECT_EQ(e.Kind, EFileStreamError::fkCreate);
        const std::string head = "Cannot create file \"" + inMissingFolder + "\". ";
        EXPECT_EQ(std::string(e.what()).substr(0, head.size()), head);
    }
    // A folder is never a file stream, and a mode outside the documented forms is refused.
    EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead | fmShareDenyNone), EFileStreamError);
    WriteFileText(dir / "f", "1");
    for (uint16_t bad : {uint16_t(0x0003), uint16_t(0x0050), uint16_t(0x0102)})
        EXPECT_THROW(TFileStream(dir / "f", bad), EFileStreamError) << bad;
}

TEST_F(FilesTest, PositionsAre64Bit) {
    const std::string name = dir / "sparse.bin";
    // 5 shifted left by 30 is 5368709120, so far is 5368709127, above any position a 32-bit value
    // can hold.
    const int64_t far = (int64_t{5} << 30) + 7;  // beyond 4 GiB
    {
        TFileStream f(name, fmCreate);
        // Seeking past the end is allowed, and the write there extends the file to far + 1 bytes.
        EXPECT_EQ(f.Seek(far, TFileOrigin::Begin), far);
        EXPECT_EQ(f.Write("z", 1), 1u);
        EXPECT_EQ(f.Size(), far + 1);
        // One byte back from the end lands on the byte just written.
        EXPECT_EQ(f.Seek(-1, TFileOrigin::End), far);
        char c = 0;
        EXPECT_EQ(f.Read(&c, 1), 1u);
        EXPECT_EQ(c, 'z');
        // After that one-byte read the position is far + 1, so moving back by as much returns it
        // to 0.
        EXPECT_EQ(f.Seek(-(far + 1), TFileOrigin::Current), 0);
        f.Truncate(0);  // do not leave a 5 GiB file behind, however sparse
    }
}

TEST_F(FilesTest, SeekTruncateAndReadAtTheEnd) {
    TFileStream f(dir / "t.bin", fmCreate);
    EXPECT_EQ(f.Write("0123456789", 10), 10u);
    // The file holds 10 bytes, so 11 back from the end would be position -1, which is refused.
    EXPECT_THROW(f.Seek(-11, TFileOrigin::End), EStreamError);
    f.Seek(8, TFileOrigin::Begin);
    f.Truncate(4);  // position beyond the new end moves to it
    EXPECT_EQ(f.Position(), 4);
    EXPECT_EQ(f.Size(), 4);
    f.Seek(1, TFileOrigin::Begin);
    f.Truncate(6);  // extending keeps the position
    EXPECT_EQ(f.Position(), 1);
    EXPECT_EQ(f.Size(), 6);
    char b[16];
    // From position 1 of the 6-byte file, 5 bytes remain: "123" and the two zero bytes that the
    // extension from 4 to 6 added.
    EXPECT_EQ(f.Read(b, sizeof b), 5u);
    EXPECT_EQ(std::string(b, 5), std::string("123\0\0", 5));
    // At the end a read returns 0 and raises nothing.
    EXPECT_EQ(f.Read(b, sizeof b), 0u);
    EXPECT_THROW(f.Truncate(-1), EStreamError);
    EXPECT_NO_THROW(f.Flush());
}

TEST_F(FilesTest, ExistenceAndAttributes) {
    const std::string file = dir / "f.txt";
    const std::string folder = dir / "sub";
    WriteFileText(file, "x");
    ASSERT_TRUE(CreateFolders(folder));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_FALSE(FileExists(""));

    const uint32_t fileAttr = GetAttributes(file);
    EXPECT_EQ(fileAttr & (faDirectory | faReadOnly), 0u);
    // A fresh file carries neither the folder nor the read-only bit, yet its attributes are not
    // plain faNormal.
    EXPECT_NE(fileAttr, faNormal);
    EXPECT_NE(GetAttributes(folder) & faDirectory, 0u);
    EXPECT_EQ(GetAttributes(dir / "none"), kInvalidAttributes);

    ASSERT_TRUE(SetAttributes(file, faReadOnly | faArchive));
    EXPECT_NE(GetAttributes(file) & faReadOnly, 0u);
    // SetAttributes replaces the whole set, so giving faArchive alone clears the read-only bit set
    // before.
    ASSERT_TRUE(SetAttributes(file, faArchive));
    EXPECT_EQ(GetAttributes(file) & faReadOnly, 0u);
    EXPECT_FALSE(SetAttributes(dir / "none", faArchive));
}

// Times round-trip in local time, by name and through an open stream, in winter and summer.
TEST_F(FilesTest, LastWriteTimesRoundTripInLocalTime) {
    const std::string file = dir / "t.txt";
    WriteFileText(file, "x");
    const TLocalTime times[] = {{2001, 2, 3, 4, 5, 6, 0},
                                {2019, 7, 15, 23, 59, 58, 0},
                                {1980, 1, 1, 0, 0, 0, 0},
                                {2107, 12, 31, 23, 59, 58, 0}};
    for (const TLocalTime& t : times) {
        SCOPED_TRACE(t.Year);
        ASSERT_TRUE(SetLastWriteTime(file, t));
        const auto back = GetLastWriteTime(file);
        ASSERT_TRUE(back.has_value());
        // Every field must come back as set, which shows the conversion to the stored time and
        // back loses nothing.
        EXPECT_EQ(*back, t);
    }
    {
        TFileStream f(file, fmOpenReadWrite | fmShareDenyWrite);
        // The time is set through the open stream, and it is read only after the block has closed
        // that stream.
        ASSERT_TRUE(f.SetLastWriteTime(times[1]));
    }
    // value_or lets a missing time fail the comparison rather than stop the test.
    EXPECT_EQ(GetLastWriteTime(file).value_or(TLocalTime{}), times[1]);
    EXPECT_FALSE(GetLastWriteTime(dir / "none").has_value());
    EXPECT_FALSE(SetLastWriteTime(dir / "none", times[0]));
}

TEST_F(FilesTest, FoldersAreCreatedWithTheirParents) {
    const std::string deep = dir / Native("a/b/c/");
    // A trailing separator is accepted, and the missing parents a and b are made along with c.
    EXPECT_TRUE(CreateFolders(deep));
    EXPECT_TRUE(FolderExists(dir / Native("a/b/c")));
    EXPECT_TRUE(CreateFolders(deep)) << "an existing folder is success";
    WriteFileText(dir / "file", "x");
    EXPECT_FALSE(CreateFolders(dir / Native("file/below"))) << "a file is in the way";
    EXPECT_FALSE(CreateFolders(""));

    EXPECT_FALSE(RemoveFolder(dir / Native("a/b"))) << "not empty";
    EXPECT_TRUE(RemoveFolder(dir / Native("a/b/c")));
    EXPECT_FALSE(FolderExists(dir / Native("a/b/c")));
    EXPECT_FALSE(RemoveFile(dir / Native("a/b"))) << "a folder is not a file";
    EXPECT_TRUE(RemoveFile(dir / "file"));
    EXPECT_FALSE(FileExists(dir / "file"));
    EXPECT_FALSE(RemoveFile(dir / "file"));
}

TEST_F(FilesTest, CopyKeepsContentAndTimeAndNeverDestroysTheSource) {
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    WriteFileText(a, "payload");
    const TLocalTime t{2010, 10, 10, 10, 10, 10, 0};
    ASSERT_TRUE(SetLastWriteTime(a, t));
    // The third argument is true here, so an existing target would be refused. b does not exist
    // yet, so the copy goes ahead.
    ASSERT_TRUE(CopyFileTo(a, b, true));
    EXPECT_EQ(ReadFileText(b), "payload");
    // The copy carries the source's last write time along with its content.
    EXPECT_EQ(GetLastWriteTime(b).value_or(TLocalTime{}), t);
    WriteFileText(b, "old");
    EXPECT_FALSE(CopyFileTo(a, b, true)) << "failIfExists";
    EXPECT_EQ(ReadFileText(b), "old");
    EXPECT_TRUE(CopyFileTo(a, b, false));
    EXPECT_EQ(ReadFileText(b), "payload");
    // Copying onto itself is refused even with overwriting allowed.
    EXPECT_FALSE(CopyFileTo(a, a, false));
    EXPECT_EQ(ReadFileText(a), "payload") << "copying a file onto itself emptied it";
    EXPECT_FALSE(CopyFileTo(dir / "none", b, false));
    // A failed copy from a missing source leaves b untouched.
    EXPECT_EQ(ReadFileText(b), "payload");
}

TEST_F(FilesTest, MoveRenamesButNeverReplaces) {
    const std::string a = dir / "a.txt", b = dir / "b.txt", c = dir / "c.txt";
    WriteFileText(a, "A");
    WriteFileText(b, "B");
    // An existing target is refused and keeps its content.
    EXPECT_FALSE(MoveFileTo(a, b));
    EXPECT_EQ(ReadFileText(b), "B");
    EXPECT_TRUE(MoveFileTo(a, c));
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(ReadFileText(c), "A");
    ASSERT_TRUE(CreateFolders(dir / "f1"));
    // Folders are renamed the same way as files.
    EXPECT_TRUE(MoveFileTo(dir / "f1", dir / "f2"));
    EXPECT_TRUE(FolderExists(dir / "f2"));
}

TEST_F(FilesTest, TemporaryFilesAreUniqueEmptyAndPrefixed) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Each call makes a new empty file in the given folder and returns its full name.
        const std::string name = CreateTempFile(dir.Path(), "FC");
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(ExtractFilePath(name), dir.Path());
        EXPECT_EQ(ExtractFileName(name).substr(0, 2), "FC");
        EXPECT_TRUE(FileExists(name));
        EXPECT_EQ(ReadFileText(name), "");
        names.insert(name);
    }
    // A set of 20 names shows that no name was returned twice.
    EXPECT_EQ(names.size(), 20u);
    // A folder that does not exist yields an empty name rather than an error.
    EXPECT_TRUE(CreateTempFile(dir / "none", "FC").empty());

    const std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), PathDelimiter());
    EXPECT_TRUE(FolderExists(temp));
    // An empty folder argument puts the file in the folder TempFolder names.
    const std::string inTemp = CreateTempFile("", "FC");
    ASSERT_FALSE(inTemp.empty());
    // Both sides are expanded, so the resolved folders are compared, not their spellings.
    EXPECT_EQ(ExpandFullPath(ExtractFilePath(inTemp)), ExpandFullPath(temp));
    EXPECT_TRUE(RemoveFile(inTemp));
}

TEST_F(FilesTest, UniqueTemporaryFoldersAreNewAndEmpty) {
    const std::string a = CreateUniqueTempFolder();
    const std::string b = CreateUniqueTempFolder();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::string& folder : {a, b}) {
        EXPECT_EQ(folder.back(), PathDelimiter());
        EXPECT_TRUE(FolderExists(folder));
        // Dropping the trailing separator lets ExtractFileName and ExtractFilePath treat the
        // folder as a name in its parent.
        const std::string inside = folder.substr(0, folder.size() - 1);
        // The folder's name must begin with the 8 characters of "parcelo-".
        EXPECT_EQ(ExtractFileName(inside).substr(0, 8), "parcelo-");
        EXPECT_EQ(ExpandFullPath(ExtractFilePath(inside)), ExpandFullPath(TempFolder()));
        TFileSearch search;
        TSearchRec rec;
        int entries = 0;
        for (bool more = search.First(folder + "*", 0x3F, rec); more; more = search.Next(rec))
            entries += rec.Name != "." && rec.Name != "..";
        EXPECT_EQ(entries, 0) << folder;
        // RemoveFolder succeeds only on an empty folder, so this also confirms the folder was
        // empty.
        EXPECT_TRUE(RemoveFolder(folder));
    }
}

TEST_F(FilesTest, RegularFilesAreNeitherFoldersNorMissing) {
    WriteFileText(dir / "file.txt", "x");
    CreateFolders(dir / "folder");
    EXPECT_TRUE(IsRegularFile(dir / "file.txt"));
    EXPECT_FALSE(IsRegularFile(dir / "folder"));
    EXPECT_FALSE(IsRegularFile(dir / "missing.txt"));
    EXPECT_FALSE(IsRegularFile(""));
    // A device exists but is no file that could be packed.
    if (PathDelimiter() == '/') {
        EXPECT_FALSE(IsRegularFile("/dev/null"));
    }
}

// The first name that reaches the same file: another spelling of an existing file, or of a
// name not there yet, which only its path can reach.
TEST_F(FilesTest, FirstSameFileFindsTheFirstNameOfTheSameFile) {
    WriteFileText(dir / "a.txt", "a");
    WriteFileText(dir / "b.txt", "b");
    CreateFolders(dir / "sub");
    const std::string empty, a = dir / "a.txt", b = dir / "b.txt";
    const std::string aAgain = dir / Native("sub/../a.txt");
    const std::string newAgain = dir / Native("sub/../new.exe");
    const std::vector<const std::string*> others = {&empty, &b, &aAgain, &a, &newAgain};
    // others is searched in order: empty, b, aAgain, a, newAgain. aAgain is the third entry and
    // reaches a's file, so it is returned ahead of a itself at the fourth.
    EXPECT_EQ(FirstSameFile(a, others), &aAgain);
    // new.exe does not exist, so only its resolved path can match, and newAgain reaches that path
    // through sub/..
    EXPECT_EQ(FirstSameFile(dir / "new.exe", others), &newAgain);
    EXPECT_EQ(FirstSameFile(dir / "c.txt", others), nullptr);
    // An empty name matches nothing, even though others holds an empty string.
    EXPECT_EQ(FirstSameFile("", others), nullptr);
    EXPECT_TRUE(SameFile(b, dir / Native("sub/../b.txt")));
    EXPECT_FALSE(SameFile(a, b));
}

TEST(ProgramFile, NamesTheRunningProgramAndItsFolder) {
    const std::string self = ProgramFile();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(FileExists(self));
    EXPECT_NE(ExtractFileName(self).find("platform_tests"), std::string_view::npos) << self;
    // ProgramFolder is the path part of the program's name, so it keeps the trailing separator.
    EXPECT_EQ(ProgramFolder(), ExtractFilePath(self));
    EXPECT_EQ(ProgramFolder().back(), PathDelimiter());
}

TEST_F(FilesTest, FullPathsResolveDotsAndKeepTheTrailingSeparator) {
    const std::string base = ExpandFullPath(dir.Path());
    // The temporary folder's path is already full, which lets each relative case be appended to
    // base directly.
    ASSERT_EQ(base, dir.Path());
    const struct {
        const char* relative;
        const char* expanded;
    } cases[] = {
        {"x/./y/../z", "x/z"}, {"x/y/", "x/y/"},     {"x//y", "x/y"},     {"x/y/..", "x"},
        {"x/.", "x"},          {"./a.zip", "a.zip"}, {"x/../../", "../"}, {"", ""},
    };
    const std::string parent = ExpandFullPath(base + "..");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        std::string want = Native(c.expanded);
        // rfind at position 0 tests for a "../" prefix. For x/../../ the want is ../, which
        // becomes parent plus a separator plus nothing, so the trailing separator is kept.
        if (want.rfind(Native("../"), 0) == 0)
            want = parent + PathDelimiter() + want.substr(3);
        else
            want = base + want;
        // Cases that stay inside base are appended to it, so the empty case expands to base
        // itself.
        EXPECT_EQ(ExpandFullPath(base + Native(c.relative)), want);
    }
    EXPECT_EQ(ExpandFullPath(""), "");
    // A relative path is taken against the current folder.
    const std::string cwd = CurrentFolder();
    ASSERT_FALSE(cwd.empty());
    // A separator is added only when CurrentFolder does not already end in one, so both forms give
    // the same expected name.
    EXPECT_EQ(
        ExpandFullPath("n.zip"),
        cwd + (cwd.back() == PathDelimiter() ? "" : std::string(1, PathDelimiter())) + "n.zip");
}

TEST(PathParts, FileNameAndFolderParts) {
    const std::string d(1, PathDelimiter());
    EXPECT_EQ(ExtractFileName("a" + d + "b" + d + "c.zip"), "c.zip");
    // The folder part keeps its trailing separator.
    EXPECT_EQ(ExtractFilePath("a" + d + "b" + d + "c.zip"), "a" + d + "b" + d);
    EXPECT_EQ(ExtractFileName("c.zip"), "c.zip");
    EXPECT_EQ(ExtractFilePath("c.zip"), "");
    // A name ending in a separator has an empty file part.
    EXPECT_EQ(ExtractFileName("a" + d), "");
    EXPECT_EQ(ExtractFileName("a/b"), "b") << "'/' separates on every system";
}

// Names in the order found, to compare as sets.
std::set<std::string> Search(const std::string& pattern, uint32_t attr) {
    std::set<std::string> found;
    TFileSearch search;
    TSearchRec rec;
    for (bool ok = search.First(pattern, attr, rec); ok; ok = search.Next(rec)) {
        // A name reported twice fails here, because the set would otherwise hide the duplicate.
        EXPECT_TRUE(found.insert(rec.Name).second) << rec.Name << " twice";
    }
    return found;
}

TEST_F(FilesTest, SearchFiltersByMaskAndAttributes) {
    WriteFileText(dir / "a.txt", "12345");
    WriteFileText(dir / "b.TXT", "");
    WriteFileText(dir / "c.dat", "");
    WriteFileText(dir / "noext", "");
    ASSERT_TRUE(CreateFolders(dir / "sub.txt"));
    using Names = std::set<std::string>;
    const uint32_t kAll = 0x28BF;
    // Masks match case-insensitively, as b.TXT shows. The folder sub.txt is found only when
    // faDirectory is in the attributes.
    EXPECT_EQ(Search(dir / "*.txt", kAll & ~faDirectory), (Names{"a.txt", "b.TXT"}));
    EXPECT_EQ(Search(dir / "*.txt", kAll), (Names{"a.txt", "b.TXT", "sub.txt"}));
    // With attributes 0 regular files are still found, and '?' stands for a single character.
    EXPECT_EQ(Search(dir / "?.dat", 0), (Names{"c.dat"}));
    // "*.*" also matches noext, a name with no dot.
    EXPECT_EQ(Search(dir / "*.*", 0), (Names{"a.txt", "b.TXT", "c.dat", "noext"}));
    // faDirectory alone adds folders and the "." and ".." entries to the files.
    EXPECT_EQ(Search(dir / "*", faDirectory),
              (Names{".", "..", "a.txt", "b.TXT", "c.dat", "noext", "sub.txt"}));
    // A mask without wildcards still matches a name in another case.
    EXPECT_EQ(Search(dir / "NOEXT", 0), (Names{"noext"}));
    EXPECT_TRUE(Search(dir / "*.zip", kAll).empty());
    // A missing folder gives an empty result rather than an error.
    EXPECT_TRUE(Search(dir / Native("none/*.*"), kAll).empty());

    TFileSearch search;
    TSearchRec rec;
    ASSERT_TRUE(search.First(dir / "a.txt", 0, rec));
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr & faDirectory, 0u);
    // rec.Time holds the last write time of a.txt, which was written just now.
    EXPECT_GE(rec.Time.Year, 2020);
    EXPECT_FALSE(search.Next(rec));
    EXPECT_FALSE(search.Next(rec)) << "Next after the end stays at the end";
}

TEST(MachineFacts, MemoryAndDrives) {
    EXPECT_GT(AvailablePhysicalMemory(), 0u);
    EXPECT_GT(AvailableVirtualMemory(), 0u);
    EXPECT_FALSE(IsRemovableDrive(TempFolder()));
}

}  // namespace
}  // namespace parcelo::platform
