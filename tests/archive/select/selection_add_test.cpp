// Add on real folders: which files and folders become entries, under which names, with which
// fields, and what happens to an entry of the same name already in the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive/format/dos_time.h"
#include "archive/format/zip_format.h"
#include "archive/select/file_mask.h"
#include "archive/select/file_selection.h"
#include "archive/select/path_rules.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/search.h"
#include "tests/archive/select/selection_fixture.h"
#include "tests/support/make_link.h"

namespace parcelo {
namespace {

using parcelo::testing::SelectionTest;
using List = std::vector<std::string>;

// Every attribute bit but the folder bit: searches then list files only, and subfolders are
// reached through Recurse alone.
constexpr int32_t kFilesOnly = kZAAnyFile & ~static_cast<int32_t>(platform::faDirectory);

// Dereferences the conversion unchecked, so it is given only times the DOS format can hold; the
// tests also use even seconds, since DOS time keeps two-second steps, so stored and expected
// values compare exactly.
TDosDateTime DosOf(const TLocalTime& t) { return *ToDosDateTime(t); }

TEST_F(SelectionTest, FullPathOfOneFileUnderNoPathAddsThatFileAlone) {
    // Ten bytes of content, which SourceSizeFound must report.
    const std::string file = File("a.txt", "0123456789");
    File("sub/a.txt");
    File("sub/b.txt");
    const TLocalTime stamp{2021, 3, 4, 5, 6, 8, 0};
    ASSERT_TRUE(platform::SetLastWriteTime(file, stamp));
    // With spNoPath and Recurse, a full path names only that file: the two files under sub are not
    // looked for, even the one with the same name.
    a_.Options.StorePath = spNoPath;
    a_.Options.Recurse = true;
    a_.Add(file, kZAAnyFile);

    EXPECT_EQ(a_.Commits, 1);
    ASSERT_EQ(Names(), List{"a.txt"});
    // The selection fills the header fields it knows and leaves the rest for the update: CRC all
    // ones, sizes and offset zero; method 8 is deflate.
    const TDirItem& e = a_.Committed[0];
    EXPECT_EQ(e.Signature, zip::kCentralHeaderSignature);
    EXPECT_EQ(e.VersionMadeBy, 0x0014);
    EXPECT_EQ(e.VersionNeeded, 0x0014);
    EXPECT_EQ(e.Flags, 0);
    EXPECT_EQ(e.Method, 8);
    EXPECT_EQ(e.PendingMode, 1);
    EXPECT_EQ(e.ModTime, DosOf(stamp).Time);
    EXPECT_EQ(e.ModDate, DosOf(stamp).Date);
    EXPECT_EQ(uint32_t{e.Crc32}, 0xFFFFFFFFu);
    EXPECT_EQ(uint32_t{e.CompressedSize}, 0u);
    EXPECT_EQ(uint32_t{e.UncompressedSize}, 0u);
    EXPECT_EQ(uint32_t{e.LocalHeaderOffset}, 0u);
    // Five bytes, the length of "a.txt".
    EXPECT_EQ(e.NameLength, 5);
    EXPECT_EQ(e.CommentLength, 0);
    EXPECT_EQ(e.EntryComment, "");
    EXPECT_EQ(uint32_t{e.ExternalAttributes}, platform::GetAttributes(file));
    EXPECT_TRUE(e.Marked);
    EXPECT_EQ(e.SourceFileName, file);
    EXPECT_EQ(e.SourceSizeFound, 10);  // what the system said of it, kept for the update
    EXPECT_EQ(e.PendingPassword, "");
    EXPECT_EQ(e.PendingOperation, poAdd);
}

TEST_F(SelectionTest, VersionsPasswordAndModeOfNewEntries) {
    File("a.txt");
    // OEM and ANSI names give different made-by versions, a password sets the flags value 1 (the
    // encrypted bit), and mode 0 stores with method 0 instead of deflate.
    const struct {
        bool oem;
        const char* password;
        int mode;
        uint16_t version, flags, method;
    } cases[] = {
        {true, "", 9, 0x0014, 0, 8},
        {false, "", 9, 0x0B14, 0, 8},
        {true, "secret", 1, 0x0014, 1, 8},
        {true, "", 0, 0x0014, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.password + " " + std::to_string(c.mode));
        a_.Options.OEMFileNames = c.oem;
        a_.Password = c.password;
        a_.SetCompressionMode(c.mode);
        // One archive serves all cases: each Add of a.txt replaces the entry, so Committed[0]
        // carries the latest settings.
        a_.Add("a.txt");
        ASSERT_EQ(Names(), List{"a.txt"});
        const TDirItem& e = a_.Committed[0];
        EXPECT_EQ(e.VersionMadeBy, c.version);
        EXPECT_EQ(e.VersionNeeded, c.version);
        EXPECT_EQ(e.Flags, c.flags);
        EXPECT_EQ(e.Method, c.method);
        EXPECT_EQ(e.PendingMode, c.mode);
        EXPECT_EQ(e.PendingPassword, c.password);
    }
}

// kZAAnyFile includes the folder bit, so even without Recurse the subfolders match "*.*" as
// entries and are then searched themselves.
TEST_F(SelectionTest, StarDotStarWithTheFolderBitAddsFoldersAndContentWithoutRecurse) {
    File("a.txt", "abc");
    File("sub/b.txt");
    File("sub/deep/c.txt");
    a_.Options.Recurse = false;
    a_.Add("*.*", kZAAnyFile);
    // A folder's files, then its folders, each folder complete before the next.
    EXPECT_EQ(Names(), (List{"a.txt", "sub/", "sub/b.txt", "sub/deep/", "sub/deep/c.txt"}));
    EXPECT_EQ(Entry("a.txt").SourceSizeFound, 3);  // as the search listed it
    for (const char* name : {"sub/", "sub/deep/"}) {
        SCOPED_TRACE(name);
        const TDirItem& e = Entry(name);
        // Folder entries are stored, with no data and no CRC, and have no size from the search,
        // hence -1 below.
        EXPECT_EQ(e.Flags, zip::kFlagFolder);
        EXPECT_EQ(e.Method, 0);
        EXPECT_EQ(e.PendingMode, 0);
        EXPECT_EQ(uint32_t{e.Crc32}, 0u);
        EXPECT_EQ(uint32_t{e.ExternalAttributes}, zip::kAttrFolder);
        // Stored names use '/', source names the system's delimiter; a folder's source keeps its
        // trailing delimiter.
        std::string source = data_ + name;
        std::replace(source.begin(), source.end(), '/', platform::PathDelimiter());
        EXPECT_EQ(e.SourceFileName, source);
        EXPECT_EQ(e.SourceSizeFound, -1);
        EXPECT_TRUE(e.Marked);
    }
}

TEST_F(SelectionTest, WithoutTheFolderBitOnlyRecurseReachesSubfolders) {
    File("a.txt");
    File("sub/b.txt");
    a_.Options.Recurse = false;
    a_.Add("*.*", kFilesOnly);
    // Without Recurse and without the folder bit, sub is neither an entry nor searched.
    EXPECT_EQ(Names(), List{"a.txt"});
    a_.Options.Recurse = true;
    a_.Add("*.*", kFilesOnly);
    EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/b.txt"}));
}

TEST_F(SelectionTest, RecurseWithAMaskFindsItInEverySubfolder) {
    File("a.txt");
    File("a.dat");
    File("one/b.txt");
    File("one/two/c.txt");
    File("one/two/c.dat");
    a_.Options.Recurse = true;
    // The mask is tried in every folder, so the .dat files stay out at each level.
    a_.Add("*.txt", kFilesOnly);
    EXPECT_EQ(SortedNames(), (List{"a.txt", "one/b.txt", "one/two/c.txt"}));
}

// Folder links back to a parent (d/s1 -> ., d/s2 -> ..) would lead the search round without
// end: a folder already searched is not entered again, whatever the path that reaches it.
TEST_F(SelectionTest, AFolderReachedAgainThroughALinkIsNotEnteredTwice) {
    File("top.txt");
    File("d/a.txt");
    const std::string d = data_ + "d";
    // MakeLink answers an empty text on success and the reason otherwise; the second link is tried
    // only when the first was made, and a failure of either skips the test.
    std::string refused = testing::MakeLink(d, d + platform::PathDelimiter() + "s1", true);
    // data_ ends with a delimiter; cutting it off gives the data folder itself as the second
    // link's target.
    if (refused.empty())
        refused = testing::MakeLink(data_.substr(0, data_.size() - 1),
                                    d + platform::PathDelimiter() + "s2", true);
    if (!refused.empty()) GTEST_SKIP() << "no folder links here: " << refused;
    a_.Options.Recurse = true;
    a_.Add("*.txt", kFilesOnly);
    // Each text file appears once, although s1 and s2 lead back into folders already searched.
    EXPECT_EQ(SortedNames(), (List{"d/a.txt", "top.txt"}));
    a_.Add("*.*", kZAAnyFile);
    // The link folders add no entries of their own; only d/ does.
    EXPECT_EQ(SortedNames(), (List{"d/", "d/a.txt", "top.txt"}));
}

TEST_F(SelectionTest, AMaskWithAFolderPartRecursesBelowThatFolderOnlyWithAWildcard) {
    File("one/b.txt");
    File("one/two/c.txt");
    File("other/d.txt");
    a_.Options.Recurse = true;
    // With Recurse, a wildcard mask under one reaches one/two but never other.
    a_.Add(std::string("one") + platform::PathDelimiter() + "*.txt", kFilesOnly);
    EXPECT_EQ(SortedNames(), (List{"one/b.txt", "one/two/c.txt"}));
    // Without a wildcard the name is not looked for in subfolders.
    File("one/two/b.txt");
    // one/two/b.txt stays out; the list is unchanged because one/b.txt was archived already.
    a_.Add(std::string("one") + platform::PathDelimiter() + "b.txt", kFilesOnly);
    EXPECT_EQ(SortedNames(), (List{"one/b.txt", "one/two/c.txt"}));
}

TEST_F(SelectionTest, RelativeExclusionMaskHoldsInEverySubfolder) {
    File("x.tmp");
    File("y.txt");
    File("sub/z.tmp");
    File("sub/w.txt");
    File("sub/deep/v.TMP");
    a_.Options.Recurse = true;
    // The relative exclusion is tried against names in every folder, ignoring case (v.TMP), and
    // does not drop the folders themselves.
    a_.Add("*.*", kZAAnyFile, "*.tmp");
    EXPECT_EQ(SortedNames(), (List{"sub/", "sub/deep/", "sub/w.txt", "y.txt"}));
}

TEST_F(SelectionTest, FolderExcludedByFullPathKeepsItsWholeTreeOut) {
    File("a.txt");
    File("sub/b.txt");
    File("sub/deep/c.txt");
    File("other/d.txt");
    const std::string sub = data_ + "sub";
    // The folder's path alone, with a trailing delimiter, and with "*.*" after it: the first two
    // keep sub and everything below it out.
    for (const std::string& exclusion :
         {sub, sub + platform::PathDelimiter(), sub + platform::PathDelimiter() + "*.*"}) {
        SCOPED_TRACE(exclusion);
        // "sub/*.*" names what is inside the folder: the folder's own entry stays.
        const bool keepsFolder = exclusion.back() == '*';
        for (int32_t attr : {kZAAnyFile, kFilesOnly}) {
            a_.Options.Recurse = true;
            a_.Add("*.*", attr, exclusion);
            // Without the folder bit no folder entries appear, so of other only its file remains.
            List expected = attr == kZAAnyFile ? List{"a.txt", "other/", "other/d.txt"}
                                               : List{"a.txt", "other/d.txt"};
            if (keepsFolder && attr == kZAAnyFile) expected.push_back("sub/");
            EXPECT_EQ(SortedNames(), expected);
            // Closed and reopened in create mode so each run starts from an empty archive.
            a_.Close();
            a_.Open(kZAModeCreate);
        }
    }
}

// The archive inside the folder that is added is left out by its identity, whatever name
// reaches it; another file of the same size still goes in. Links where the system makes them.
TEST_F(SelectionTest, TheArchiveItselfIsNeverAddedWhateverNameReachesIt) {
    // The archive is created inside the folder being added, so "*.*" lists it.
    a_.Close();
    a_.FileName = data_ + "own.zip";
    a_.Open(kZAModeCreate);
    const std::string own = a_.FileName;
    File("a.txt");
    // The same size as the archive, to show that size alone does not decide what stays out.
    File("twin.bin", std::string(std::filesystem::file_size(own), 't'));
    const char d = platform::PathDelimiter();
    // Names that reach the archive: its own path, a path through sub and back up, then a hard and
    // a symbolic link where the system makes them.
    List names = {own, Folder("sub") + ".." + d + "own.zip"};
    std::error_code ec;
    std::filesystem::create_hard_link(own, data_ + "hard.zip", ec);
    if (!ec) names.push_back(data_ + "hard.zip");
    if (testing::MakeLink(own, data_ + "soft.zip", false).empty())
        names.push_back(data_ + "soft.zip");
    // Where the delimiter is a backslash, letter case does not tell file names apart, so the
    // upper-cased path names the archive too.
    if (d == '\\') names.push_back(platform::AnsiUpper(own));

    a_.Options.Recurse = true;
    a_.Add("*.*", kZAAnyFile);
    // Only the archive is missing from the tree; twin.bin goes in.
    EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/", "twin.bin"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each name is tried through both Add and AddFile.
        a_.Add(name, kZAAnyFile);
        a_.AddFile(name);
        EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/", "twin.bin"}));
    }
    // In one batch the archive is asked about once, and still kept out of every Add.
    a_.BeginUpdate();
    for (const std::string& name : names) a_.AddFile(name);
    a_.AddFile(data_ + "twin.bin");
    for (const std::string& name : names) a_.Add(name, kZAAnyFile);
    a_.EndUpdate();
    EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/", "twin.bin"}));
}

// The current folder, changed for one test and restored afterwards.
class CurrentFolderScope {
  public:
    // Changes the process's current folder; the destructor puts the previous one back even when an
    // ASSERT ends the test early.
    explicit CurrentFolderScope(const std::string& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolderScope() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST_F(SelectionTest, ARelativeArchiveNameCountsFromTheCurrentFolder) {
    // The archive "own.zip" opened relative to the current folder (the data's "sub"), with
    // BaseDir elsewhere (the data folder): the whole tree is added, the archive is not.
    const std::string sub = Folder("sub");
    File("a.txt");
    File("sub/b.txt");
    CurrentFolderScope cwd(sub);
    a_.Close();
    a_.FileName = "own.zip";
    a_.Open(kZAModeCreate);
    // The relative name was resolved against sub, not against BaseDir.
    ASSERT_TRUE(platform::FileExists(sub + "own.zip"));
    a_.Options.Recurse = true;
    a_.Add("*.*", kZAAnyFile);
    EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/", "sub/b.txt"}));
    // Reaching the archive through a path relative to BaseDir still adds nothing.
    a_.Add(std::string("sub") + platform::PathDelimiter() + "own.zip", kZAAnyFile);
    EXPECT_EQ(SortedNames(), (List{"a.txt", "sub/", "sub/b.txt"}));
    a_.Close();
}

TEST_F(SelectionTest, NoCompressionMasksStoreMatchingFiles) {
    File("a.txt");
    File("b.png");
    File("sub/c.PNG");
    a_.SetCompressionMode(9);
    // Files matching a no-compression mask, in any letter case, get mode 0 and method 0 (stored);
    // the others keep mode 9 and deflate.
    a_.NoCompressionMasks = {"*.png"};
    a_.Options.Recurse = true;
    a_.Add("*.*", kFilesOnly);
    ASSERT_EQ(SortedNames(), (List{"a.txt", "b.png", "sub/c.PNG"}));
    EXPECT_EQ(Entry("a.txt").PendingMode, 9);
    EXPECT_EQ(Entry("a.txt").Method, 8);
    for (const char* name : {"b.png", "sub/c.PNG"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Entry(name).PendingMode, 0);
        EXPECT_EQ(Entry(name).Method, 0);
    }
}

TEST_F(SelectionTest, OnStoreFileRenamesAndSetsAttributesAndComment) {
    const std::string file = File("sub/b.txt");
    std::vector<std::string> seen, originals;
    // The handler sees the stored name with backslashes and the source's full path as original;
    // whatever name it puts back is stored with forward slashes.
    a_.OnStoreFile = [&](TZABaseArchiver&, std::string& name, uint32_t& attr, std::string& comment,
                         const std::string& original) {
        seen.push_back(name);
        originals.push_back(original);
        // rfind gives npos when there is no backslash, and npos + 1 wraps to 0, keeping the whole
        // name; here "sub\b.txt" becomes "renamed\b.txt".
        name = "renamed\\" + name.substr(name.rfind('\\') + 1);
        attr = 0x21;
        comment = "note";
    };
    a_.Options.Recurse = true;
    a_.Add("*.txt", kFilesOnly);
    EXPECT_EQ(seen, List{"sub\\b.txt"});
    EXPECT_EQ(originals, List{file});
    ASSERT_EQ(Names(), List{"renamed/b.txt"});
    const TDirItem& e = a_.Committed[0];
    // Thirteen bytes, the length of "renamed/b.txt".
    EXPECT_EQ(e.NameLength, 13);
    EXPECT_EQ(uint32_t{e.ExternalAttributes}, 0x21u);
    EXPECT_EQ(e.EntryComment, "note");
    EXPECT_EQ(e.CommentLength, 4);
    int32_t index = -1;
    // The name lookup knows the new name and finds it ignoring case.
    EXPECT_TRUE(a_.Dir().FindByName("RENAMED/B.TXT", index));
    EXPECT_EQ(index, 0);
}

// "A.TXT" meets the archived "a.txt" under case-blind lookup, so b.txt becomes that entry's update
// and the handler's spelling is stored.
TEST_F(SelectionTest, OnStoreFileRenamingOntoAnArchivedNameReplacesThatEntry) {
    File("a.txt");
    File("b.txt");
    a_.Add("a.txt");
    a_.OnStoreFile = [](TZABaseArchiver&, std::string& name, uint32_t&, std::string&,
                        const std::string&) { name = "A.TXT"; };
    a_.Add("b.txt");
    ASSERT_EQ(Names(), List{"A.TXT"});
    EXPECT_EQ(a_.Committed[0].SourceFileName, data_ + "b.txt");
    EXPECT_EQ(a_.Committed[0].PendingOperation, poUpdate);
}

TEST_F(SelectionTest, OnStoreFileRenamingAwayFromAnArchivedNameAddsANewEntry) {
    // The file's own name is in the archive; the handler stores it under another one. The
    // new entry is named once, under the handler's name, and the archived one stays as it is.
    File("a.txt");
    a_.Add("a.txt");
    a_.OnStoreFile = [](TZABaseArchiver&, std::string& name, uint32_t&, std::string&,
                        const std::string&) { name = "copy\\" + name; };
    a_.Add("a.txt");
    ASSERT_EQ(Names(), (List{"a.txt", "copy/a.txt"}));
    // The archived entry stays unmarked; only the new one is queued, as an add.
    EXPECT_FALSE(a_.Committed[0].Marked);
    EXPECT_TRUE(a_.Committed[1].Marked);
    EXPECT_EQ(a_.Committed[1].PendingOperation, poAdd);
    for (const char* name : {"a.txt", "copy/a.txt"}) {
        int32_t index = -1;
        EXPECT_TRUE(a_.Dir().FindByName(name, index)) << name;
    }
}

// Name and comment lengths are 16-bit header fields: 70000 is capped at 0xFFFF rather than
// wrapping to 4464 (70000 - 65536), and both texts are kept whole.
TEST_F(SelectionTest, NamesTooLongForTheHeaderKeepTheirTextAndDoNotWrapTheLength) {
    File("a.txt");
    const std::string longName(70000, 'n');
    a_.OnStoreFile = [&](TZABaseArchiver&, std::string& name, uint32_t&, std::string& comment,
                         const std::string&) {
        name = longName;
        comment = std::string(70000, 'c');
    };
    a_.Add("a.txt");
    ASSERT_EQ(Names(), List{longName});
    EXPECT_EQ(a_.Committed[0].NameLength, 0xFFFF);
    EXPECT_EQ(a_.Committed[0].EntryComment.size(), 70000u);
    EXPECT_EQ(a_.Committed[0].CommentLength, 0xFFFF);
}

TEST_F(SelectionTest, OnConfirmProcessFileVetoesFiles) {
    File("a.txt");
    File("b.txt");
    File("sub/b.txt");
    std::vector<std::string> asked;
    // Each file found is put to the handler by its full source path with confirm already true;
    // answering false for b.txt keeps both files of that name out.
    a_.OnConfirmProcessFile = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation op,
                                  bool& confirm) {
        EXPECT_TRUE(confirm);
        EXPECT_EQ(op, poAdd);
        asked.push_back(name);
        // What the listing told of the file is at hand while the handler runs.
        const platform::TSearchRec* found = a_.FoundEntry();
        // FoundEntry points at the search record only while the handler runs; after Add it is null
        // again.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, platform::ExtractFileName(name));
        EXPECT_EQ(found->Size, 4);
        EXPECT_FALSE(found->Special);
        confirm = platform::ExtractFileName(name) != "b.txt";
    };
    a_.Options.Recurse = true;
    a_.Add("*.txt", kFilesOnly);
    EXPECT_EQ(a_.FoundEntry(), nullptr);
    EXPECT_EQ(Names(), List{"a.txt"});
    // The order of the questions is not checked, only which files were asked about.
    std::sort(asked.begin(), asked.end());
    const std::string sep(1, platform::PathDelimiter());
    EXPECT_EQ(asked, (List{data_ + "a.txt", data_ + "b.txt", data_ + "sub" + sep + "b.txt"}));
}

// A folder reaches the handler with its trailing separator; refusing its entry leaves the search
// into it untouched, even without Recurse.
TEST_F(SelectionTest, AVetoedFolderStillHasItsContentSearched) {
    // Confirm only decides about the entry itself; the folder was not excluded.
    File("sub/b.txt");
    a_.OnConfirmProcessFile = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation,
                                  bool& confirm) { confirm = !IsPathSeparator(name.back()); };
    a_.Options.Recurse = false;
    a_.Add("*.*", kZAAnyFile);
    EXPECT_EQ(Names(), List{"sub/b.txt"});
}

// Under spNoPath both a.txt files get one stored name; the one in sub, listed after the top
// folder's files, is the entry that remains.
TEST_F(SelectionTest, TwoFilesOfOneNameUnderNoPath) {
    File("x.txt");
    File("a.txt");
    File("sub/a.txt");
    a_.Options.StorePath = spNoPath;
    a_.Options.Recurse = true;
    a_.Add("*.txt", kFilesOnly);
    ASSERT_EQ(SortedNames(), (List{"a.txt", "x.txt"}));
    const std::string sep(1, platform::PathDelimiter());
    EXPECT_EQ(Entry("a.txt").SourceFileName, data_ + "sub" + sep + "a.txt");
}

// Overwrite decisions against an archived "a.txt" whose time is the file's time moved by
// `archivedShift` days.
struct OverwriteCase {
    TZAOverwriteMode mode;
    int archivedShift;  // -1 archived older than the file, 0 equal, +1 newer
    // Whether the second Add queues the archived entry as an update.
    bool replaced;
};

// Joins the selection fixture with one overwrite case per instance.
class OverwriteTest : public SelectionTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteTest, ReplacesInPlaceOrKeeps) {
    const OverwriteCase c = GetParam();
    const std::string a = File("a.txt");
    File("b.txt");
    const TLocalTime fileTime{2020, 6, 15, 12, 0, 0, 0};
    ASSERT_TRUE(platform::SetLastWriteTime(a, fileTime));
    // The first Add puts both files in; their order is not fixed, so the index of a.txt is looked
    // up.
    a_.Add("*.txt", kFilesOnly);
    ASSERT_EQ(Names().size(), 2u);
    const int32_t index = a_.Committed[0].StoredName == "a.txt" ? 0 : 1;
    TLocalTime archivedTime = fileTime;
    // Day 15 moved by one stays inside June, so the shifted time is still valid.
    archivedTime.Day += c.archivedShift;
    TDirItem& archived = a_.Dir().EntryRef(index);
    archived.ModTime = DosOf(archivedTime).Time;
    archived.ModDate = DosOf(archivedTime).Date;
    // Old source, extra field and comment, so a replacement shows by all of them being reset.
    archived.SourceFileName = "old source";
    archived.ExtraFields.push_back({0x5455, 1, {1}});
    archived.EntryComment = "old";
    archived.CommentLength = 3;

    a_.Options.OverwriteMode = c.mode;
    // Only a.txt is added again; b.txt is not touched and stays unmarked.
    a_.Add("a.txt", kFilesOnly);
    ASSERT_EQ(a_.Committed.size(), 2u);
    const TDirItem& e = a_.Committed[index];
    EXPECT_EQ(e.StoredName, "a.txt");
    EXPECT_FALSE(a_.Committed[1 - index].Marked);
    if (c.replaced) {
        EXPECT_TRUE(e.Marked);
        EXPECT_EQ(e.PendingOperation, poUpdate);
        EXPECT_EQ(e.SourceFileName, a);
        EXPECT_EQ(e.ModDate, DosOf(fileTime).Date);
        // A replaced entry drops the old extra fields and comment and takes the file's source and
        // date.
        EXPECT_TRUE(e.ExtraFields.empty());
        EXPECT_EQ(e.EntryComment, "");
        EXPECT_EQ(e.CommentLength, 0);
    } else {
        EXPECT_FALSE(e.Marked);
        EXPECT_EQ(e.SourceFileName, "old source");
        EXPECT_EQ(e.ModDate, DosOf(archivedTime).Date);
        EXPECT_EQ(e.EntryComment, "old");
    }
}

// omAlways replaces whatever the times, omNever never, omIfNewer only when the archived copy is
// older than the file, omIfOlder only when it is newer; equal times replace under omAlways alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, OverwriteTest,
    ::testing::Values(OverwriteCase{omAlways, 0, true}, OverwriteCase{omAlways, 1, true},
                      OverwriteCase{omNever, -1, false}, OverwriteCase{omNever, 0, false},
                      OverwriteCase{omIfNewer, -1, true}, OverwriteCase{omIfNewer, 0, false},
                      OverwriteCase{omIfNewer, 1, false}, OverwriteCase{omIfOlder, -1, false},
                      OverwriteCase{omIfOlder, 0, false}, OverwriteCase{omIfOlder, 1, true}));

// With the date in the high half and the time in the low half of one value, any difference of date
// outweighs any difference of time of day.
TEST_F(SelectionTest, OverwriteCompareIsOneNumberWithTheDateHigh) {
    // The file: 2020-06-15 01:00. An earlier date with a later time of day is older, a later
    // date with an earlier time of day newer.
    const std::string a = File("a.txt");
    ASSERT_TRUE(platform::SetLastWriteTime(a, {2020, 6, 15, 1, 0, 0, 0}));
    const struct {
        TLocalTime archived;
        TZAOverwriteMode mode;
        bool replaced;
    } cases[] = {{{2020, 6, 14, 23, 0, 0, 0}, omIfNewer, true},
                 {{2020, 6, 14, 23, 0, 0, 0}, omIfOlder, false},
                 {{2020, 6, 16, 0, 30, 0, 0}, omIfNewer, false},
                 {{2020, 6, 16, 0, 30, 0, 0}, omIfOlder, true}};
    // Puts a.txt in once; each case rewrites the archived time before adding again, so a
    // replacement in one case does not carry into the next.
    a_.Add("a.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archived.Day * 10 + c.mode);
        TDirItem& archived = a_.Dir().EntryRef(0);
        archived.ModTime = DosOf(c.archived).Time;
        archived.ModDate = DosOf(c.archived).Date;
        a_.Options.OverwriteMode = c.mode;
        a_.Add("a.txt");
        EXPECT_EQ(a_.Committed[0].Marked, c.replaced);
    }
}

TEST_F(SelectionTest, PromptAsksTheHandlerWhichMayRenameTheReplacedEntry) {
    const std::string a = File("a.txt");
    a_.Add("a.txt");
    a_.Options.OverwriteMode = omPrompt;
    struct {
        bool confirm;
        const char* dest;
        const char* name;
        bool marked;
    } cases[] = {{false, nullptr, "a.txt", false},
                 {true, nullptr, "a.txt", true},
                 {true, "new\\b.txt", "new/b.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source, dest;
        a_.OnConfirmOverwrite = [&](TZABaseArchiver&, const std::string& s, std::string& d,
                                    bool& confirm) {
            source = s;
            dest = d;
            if (c.dest) d = c.dest;
            confirm = c.confirm;
        };
        a_.Add("a.txt");
        EXPECT_EQ(source, a);
        EXPECT_EQ(dest, "a.txt");
        ASSERT_EQ(Names(), List{c.name});
        EXPECT_EQ(a_.Committed[0].Marked, c.marked);
        // The length follows the name finally stored, 9 for "new/b.txt".
        EXPECT_EQ(a_.Committed[0].NameLength, std::string(c.name).size());
        int32_t index = -1;
        EXPECT_TRUE(a_.Dir().FindByName(c.name, index));
        // Renamed back within an update so the next case again finds a.txt archived.
        if (c.dest) {
            // Renamed back for the next case.
            a_.BeginUpdate();
            a_.Dir().RenameEntry(0, "a.txt");
            a_.EndUpdate();
        }
    }
}

TEST_F(SelectionTest, PromptWithoutAHandlerAsksTheOverwriteQuestion) {
    File("a.txt");
    File("b.txt");
    a_.Add("*.txt", kFilesOnly);
    const struct {
        platform::TOverwriteAnswer answer;
        int marked;
        TZAOverwriteMode after;
    } cases[] = {{platform::TOverwriteAnswer::Yes, 2, omPrompt},
                 {platform::TOverwriteAnswer::No, 0, omPrompt},
                 {platform::TOverwriteAnswer::Closed, 0, omPrompt},
                 {platform::TOverwriteAnswer::YesToAll, 2, omAlways},
                 {platform::TOverwriteAnswer::NoToAll, 0, omNever}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Reset each time because the "to all" answers change the mode.
        a_.Options.OverwriteMode = omPrompt;
        std::vector<std::string> questions;
        a_.Dialogs.ConfirmOverwrite = [&](const std::string& text) {
            questions.push_back(text);
            return c.answer;
        };
        // Both files are archived already, so each single answer is asked for twice.
        a_.Add("*.txt", kFilesOnly);
        // Yes / No to All answer for the rest of the Add: one question only.
        const size_t expectedQuestions = c.answer == platform::TOverwriteAnswer::YesToAll ||
                                                 c.answer == platform::TOverwriteAnswer::NoToAll
                                             ? 1
                                             : 2;
        EXPECT_EQ(questions.size(), expectedQuestions);
        EXPECT_EQ(std::count_if(a_.Committed.begin(), a_.Committed.end(),
                                [](const TDirItem& e) { return e.Marked; }),
                  c.marked);
        // Yes to All leaves omAlways and No to All omNever behind for later Adds; the single
        // answers and a closed dialog leave omPrompt.
        EXPECT_EQ(a_.Options.OverwriteMode, c.after);
    }
}

TEST_F(SelectionTest, OverwriteQuestionNamesDestinationThenSource) {
    const std::string a = File("a.txt");
    a_.Add("a.txt");
    a_.Options.OverwriteMode = omPrompt;
    std::string question;
    a_.Dialogs.ConfirmOverwrite = [&](const std::string& text) {
        question = text;
        return platform::TOverwriteAnswer::No;
    };
    a_.Add("a.txt");
    EXPECT_EQ(question, "Overwrite file \"a.txt\" with \"" + a + "\"");
}

TEST_F(SelectionTest, TheUpdateEngineWritesWhatSelectionRecorded) {
    File("a.txt", "hello, archive");
    File("empty.txt", "");
    File("sub/b.txt", std::string(100000, 'b'));
    // With RecordOnly off the update engine writes the archive, which a second archiver then opens
    // and extracts.
    a_.RecordOnly = false;
    a_.SetCompressionMode(9);
    a_.Add("*.*", kZAAnyFile);
    a_.Close();

    parcelo::testing::TSelectionArchiver reader("Unpacker");
    reader.FileName = a_.FileName;
    reader.Open();
    std::vector<std::string> names;
    for (int32_t i = 0; i < reader.Dir().EntryCount(); ++i)
        names.push_back(reader.Dir().EntryRef(i).StoredName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (List{"a.txt", "empty.txt", "sub/", "sub/b.txt"}));
    const std::string out = root_ / "out";
    reader.BaseDir = out;
    reader.Extract("*.*");
    const std::string sep(1, platform::PathDelimiter());
    // 14 is the length of "hello, archive".
    EXPECT_EQ(std::filesystem::file_size(out + sep + "a.txt"), 14u);
    EXPECT_EQ(std::filesystem::file_size(out + sep + "sub" + sep + "b.txt"), 100000u);
    // An empty file still comes out as a file.
    EXPECT_TRUE(platform::FileExists(out + sep + "empty.txt"));
}

TEST_F(SelectionTest, CyrillicNamesAreStoredAsTheSystemNamesThem) {
    // "Привет.txt" and "ПРИВЕТ" in the system's ANSI form (code page 1251 on Windows, UTF-8 on
    // POSIX), made from their OEM 866 bytes.
    const std::string name = platform::OemToAnsi("\x8F\xE0\xA8\xA2\xA5\xE2") + ".txt";
    const std::string upper = platform::OemToAnsi("\x8F\x90\x88\x82\x85\x92");
    File(name);
    File("a.txt");
    a_.Add("*.txt", kFilesOnly);
    ASSERT_EQ(SortedNames(), (List{"a.txt", name}));
    // NameLength counts bytes, which exceeds the letter count where the ANSI text is UTF-8.
    EXPECT_EQ(Entry(name).NameLength, name.size());
    // Mask letters beyond a-z compare exactly: the upper-case mask keeps the file.
    a_.Close();
    a_.Open(kZAModeCreate);
    // The upper-case form as exclusion does not keep the file out, since letters beyond a-z
    // compare exactly.
    a_.Add("*.txt", kFilesOnly, upper + ".txt");
    EXPECT_EQ(SortedNames(), (List{"a.txt", name}));
    // Excluding by the exact name leaves the entry already archived in place.
    a_.Add("*.txt", kFilesOnly, name);
    EXPECT_EQ(SortedNames(), (List{"a.txt", name}));  // already there; nothing new
    a_.Close();
    a_.Open(kZAModeCreate);
    // In a fresh archive the same exclusion keeps the file out.
    a_.Add("*.txt", kFilesOnly, name);
    EXPECT_EQ(Names(), List{"a.txt"});
}

TEST_F(SelectionTest, MovingRecordsMoveEntries) {
    // Add never moves; the selection records what a move asks for.
    const std::string file = File("a.txt");
    File("b.txt");
    std::vector<TZAProcessOperation> asked;
    // Records each operation the handler is asked about and leaves confirm as given.
    a_.OnConfirmProcessFile = [&](TZABaseArchiver&, const std::string&, TZAProcessOperation op,
                                  bool&) { asked.push_back(op); };
    a_.Add("b.txt");
    a_.BeginUpdate();
    // Used directly, inside an update the test opens, and with its last setting true, the
    // selection records poMove on the entry it replaces and on the one it adds.
    TZAFileSelection selection({a_, a_.Dir(), data_, {}, kFilesOnly, true});
    selection.SearchFiles(data_, data_, "*.txt", data_, false);
    EXPECT_EQ(a_.Dir().EntryRef(0).PendingOperation, poMove);  // the replaced b.txt
    EXPECT_EQ(a_.Dir().EntryRef(1).PendingOperation, poMove);  // the new a.txt
    EXPECT_EQ(a_.Dir().EntryRef(1).SourceFileName, file);
    a_.EndUpdate();
    // One poAdd from the earlier Add, then one poMove for each file.
    EXPECT_EQ(asked, (std::vector<TZAProcessOperation>{poAdd, poMove, poMove}));
}

// ---- Faults mended ----

TEST_F(SelectionTest, LongStoredNamesAreKeptWhole) {
    const std::string folder(100, 'f');
    // Three folders of 100 bytes and a name of 60, joined by three slashes: 363 bytes, beyond 256.
    const std::string relative = folder + "/" + folder + "/" + folder + "/" + std::string(60, 'n');
    File(relative);
    a_.Options.Recurse = true;
    a_.Add("*.*", kFilesOnly);
    ASSERT_EQ(Names(), List{relative});
    EXPECT_EQ(a_.Committed[0].NameLength, relative.size());
    EXPECT_GT(relative.size(), 256u);
}

TEST_F(SelectionTest, AddFileTakesItsNameAsAFileNeverAsAMask) {
    // On POSIX '*' and '?' are legal in file names, so the cases holding them run there only.
    const bool posix = !DrivePathStyle();
    const std::string d(1, platform::PathDelimiter());
    const std::string plain = File("plain/a.txt", "plain");
    File("plain/sub/a.txt");
    const std::string dir = Folder("plain/dir");
    struct Case {
        const char* what;
        std::string name;
        List names;
        std::string source;  // of the one entry
    };
    std::vector<Case> cases = {
        {"a full path", plain, {"a.txt"}, plain},
        {"a name relative to BaseDir", "plain" + d + "a.txt", {"a.txt"}, plain},
        {"a folder adds nothing", dir, {}, ""},
        {"nor does it without its separator", data_ + "plain" + d + "dir", {}, ""},
        {"a missing file adds nothing", data_ + "plain" + d + "none.txt", {}, ""},
        {"a mask names no file", data_ + "plain" + d + "*.txt", {}, ""},
        {"the archive itself stays out", a_.FileName, {}, ""},
    };
    if (posix) {  // names Windows cannot have
        // A real folder whose name holds a star, next to one the star would match: only the listed
        // file goes in, not its sub nor rel-ease.
        const std::string listed = File("rel*ease/app.exe", "listed");
        File("rel*ease/sub/app.exe", "below");
        File("rel-ease/app.exe", "matched by the mask");
        cases.push_back({"a wildcard in a folder", listed, {"app.exe"}, listed});
        // Likewise axb.txt would match "a?b.txt" as a mask but is not taken.
        const std::string wild = File("mask/a?b.txt");
        File("mask/axb.txt");
        cases.push_back({"a wildcard in the name", wild, {"a?b.txt"}, wild});
        File("case/App.exe");
        // POSIX names differ by case, so app.exe does not find App.exe.
        cases.push_back({"letter case is the name's", data_ + "case/app.exe", {}, ""});
        const std::string hidden = File("plain/.hidden");
        cases.push_back({"a hidden file", hidden, {".hidden"}, hidden});
    }
    a_.Options.StorePath = spNoPath;
    a_.Options.Recurse = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty archive and an empty Committed list, so an empty result
        // is this case's own.
        a_.Close();
        a_.Open(kZAModeCreate);
        a_.Committed.clear();
        a_.AddFile(c.name);
        // AddFile leaves no update open, whatever the outcome.
        EXPECT_EQ(a_.UpdateCount(), 0);
        ASSERT_EQ(Names(), c.names);
        if (!c.source.empty()) {
            EXPECT_EQ(a_.Committed[0].SourceFileName, c.source);
        }
    }
}

// A caller that has just asked about its file hands the answer over: the entry is made from
// it, and the system is not asked again (a time changed since does not show).
TEST_F(SelectionTest, AddFileTakesTheFactsItsCallerFound) {
    const std::string file = File("a.txt", "0123456789");
    const TLocalTime checked{2020, 1, 2, 3, 4, 6, 0}, later{2022, 5, 6, 7, 8, 10, 0};
    ASSERT_TRUE(platform::SetLastWriteTime(file, checked));
    // The record is taken before the time is changed again, so the entry shows which time it was
    // built from.
    platform::TSearchRec found;
    ASSERT_TRUE(platform::FindEntry(file, found));
    ASSERT_TRUE(platform::SetLastWriteTime(file, later));
    a_.Options.StorePath = spNoPath;

    // Given the record, AddFile builds the entry from it: the earlier time and ten bytes.
    a_.AddFile(file, &found);
    ASSERT_EQ(Names(), List{"a.txt"});
    EXPECT_EQ(a_.Committed[0].ModTime, DosOf(checked).Time);
    EXPECT_EQ(a_.Committed[0].ModDate, DosOf(checked).Date);
    EXPECT_EQ(a_.Committed[0].SourceSizeFound, 10);

    a_.AddFile(file);  // asked now: the later time
    ASSERT_EQ(Names(), List{"a.txt"});
    EXPECT_EQ(a_.Committed[0].ModDate, DosOf(later).Date);
}

// An empty mask matches nothing, recursing or not, and leaves no update open.
TEST_F(SelectionTest, AnEmptyMaskSelectsNothing) {
    File("a.txt");
    File("sub/b.txt");
    for (bool recurse : {false, true}) {
        a_.Options.Recurse = recurse;
        a_.Add("", kZAAnyFile);
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(a_.UpdateCount(), 0);
    }
}

TEST_F(SelectionTest, AStoredNameClearedByTheHandlerAddsNothing) {
    File("a.txt");
    File("b.txt");
    a_.OnStoreFile = [](TZABaseArchiver&, std::string& name, uint32_t&, std::string&,
                        const std::string&) {
        // Clearing the name drops the file, and no empty entry is left in the directory.
        if (name == "a.txt") name.clear();
    };
    a_.Add("*.txt", kFilesOnly);
    EXPECT_EQ(Names(), List{"b.txt"});
    EXPECT_EQ(a_.Dir().EntryCount(), 1);
}

TEST_F(SelectionTest, AFileWithoutAStoredNameIsNotAppended) {
    // A root has no name to store; the entry would be appended and never filled.
    const std::string root = DrivePathStyle() ? platform::CurrentFolder().substr(0, 3) : "/";
    // The root is "/" on POSIX and otherwise the first three characters of the current folder, its
    // drive root.
    a_.BeginUpdate();
    TZAFileSelection selection({a_, a_.Dir(), data_, {}, kZAAnyFile, false});
    for (TZAStorePathMode mode : {spNoPath, spRelativePath, spFullPath, spFullPathWithDrive}) {
        SCOPED_TRACE(mode);
        a_.Options.StorePath = mode;
        // AddFileEntry answers -1 for the root in every store mode and appends nothing.
        EXPECT_EQ(selection.AddFileEntry(root, data_), -1);
        EXPECT_EQ(a_.Dir().EntryCount(), 0);
    }
    a_.EndUpdate();
}

TEST_F(SelectionTest, AMaskThatMatchesNothingAddsNothing) {
    File("a.txt");
    a_.Options.Recurse = true;
    // An extension no file has, a missing file and a missing folder.
    for (const std::string& mask : {std::string("*.none"), data_ + "missing.txt",
                                    data_ + "nofolder" + platform::PathDelimiter() + "*.*"}) {
        SCOPED_TRACE(mask);
        a_.Add(mask, kZAAnyFile);
        EXPECT_TRUE(Names().empty());
    }
}

TEST_F(SelectionTest, AMaskWithTooManyStarsAbandonsTheBatch) {
    File("a.txt");
    a_.Add("a.txt");
    std::string mask;
    // Thirty-one "*x" runs, one more than a mask may hold.
    for (int i = 0; i < 31; ++i) mask += "*x";
    // The exclusion fails to compile, and the exception leaves Add.
    EXPECT_THROW(a_.Add("*.txt", kZAAnyFile, mask), EMaskException);
    // The batch is abandoned: no update stays open and the archived a.txt is still the only entry.
    EXPECT_EQ(a_.UpdateCount(), 0);
    EXPECT_EQ(a_.Dir().EntryCount(), 1);
}

}  // namespace
}  // namespace parcelo
