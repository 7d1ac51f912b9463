// Add on real folders, the Windows-only forms: hidden files, drive-relative masks and short
// names.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/archive/select/selection_fixture.h"

namespace parcelo {
namespace {

using parcelo::testing::SelectionTest;
using List = std::vector<std::string>;

constexpr int32_t kNoHidden = kZAAnyFile & ~static_cast<int32_t>(platform::faHidden);

TEST_F(SelectionTest, AHiddenFileIsAddedByItsFullPathWhateverTheAttributeSet) {
    const std::string hidden = File("h.txt");
    File("v.txt");
    ASSERT_TRUE(platform::SetAttributes(hidden, platform::faHidden | platform::faArchive));
    a_.Add("*.txt", kNoHidden);
    EXPECT_EQ(Names(), List{"v.txt"});
    a_.Add(hidden, kNoHidden);
    ASSERT_EQ(Names(), (List{"v.txt", "h.txt"}));
    EXPECT_EQ(a_.Committed[1].ExternalAttributes & platform::faHidden, platform::faHidden);
    a_.Add("*.txt", kZAAnyFile);
    EXPECT_TRUE(a_.Committed[1].Marked);  // hidden files pass with the hidden bit
}

TEST_F(SelectionTest, ADriveRelativeMaskIsListedOnceAndNamesTheRightFiles) {
    // "X:*.txt" stays the same in every subfolder: it is listed once, and its files are found
    // in the drive's current folder, not in its root.
    File("a.txt");
    File("sub/b.txt");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(data_);
    const std::string drive = data_.substr(0, 2);
    a_.Options.Recurse = true;
    a_.Add(drive + "*.txt", kZAAnyFile);
    std::filesystem::current_path(previous);
    ASSERT_EQ(Names(), List{"a.txt"});
    EXPECT_EQ(a_.Committed[0].SourceFileName, data_ + "a.txt");
}

// The short (8.3) name of the archive reaches the archive itself: left out like its long name.
TEST_F(SelectionTest, TheArchiveUnderItsShortNameIsNeverAdded) {
    a_.Close();
    a_.FileName = data_ + "own archive with a long name.zip";
    a_.Open(kZAModeCreate);
    File("a.txt");
    char shortName[MAX_PATH];
    const DWORD length = GetShortPathNameA(a_.FileName.c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || a_.FileName == shortName)
        GTEST_SKIP() << "no short names on this volume";
    a_.Add("*.*", kZAAnyFile);
    EXPECT_EQ(Names(), List{"a.txt"});
    a_.Add(shortName, kZAAnyFile);
    a_.AddFile(shortName);
    EXPECT_EQ(Names(), List{"a.txt"});
}

}  // namespace
}  // namespace parcelo
