// The forms of an install folder the refusal rules see, and the system's protected folders, on
// the real system: a folder not made yet is judged by where it will be made.
#include "common/shell/protected_folders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/scratch_folder.h"

namespace parcelo::shell {
namespace {

using record::TRefusal;
using testing::ScratchFolder;

bool Has(const std::vector<std::string>& forms, const std::string& form) {
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

std::string WindowsFolder() {
    char path[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    return std::string(path, n);
}

TEST(FolderFormsTest, ShortNamesAreLengthenedAlsoBelowTheNearestExistingFolder) {
    ScratchFolder scratch(L"parcelo-forms");
    const std::string longName = scratch.Ansi() + "\\Long Folder Name";
    ASSERT_TRUE(CreateDirectoryA(longName.c_str(), nullptr));
    char shortName[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameA(longName.c_str(), shortName, MAX_PATH), 0u);
    ASSERT_NE(std::string(shortName), longName) << "the system made no short name";
    struct Case {
        std::string folder;
        std::string lengthened;
    };
    const Case cases[] = {
        {std::string(shortName) + "\\", longName + "\\"},
        {std::string(shortName), longName},
        {std::string(shortName) + "\\New\\Deeper\\", longName + "\\New\\Deeper\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::vector<std::string> forms = FolderForms(c.folder);
        ASSERT_FALSE(forms.empty());
        EXPECT_EQ(forms.front(), c.folder);
        EXPECT_TRUE(Has(forms, c.lengthened));
    }
}

TEST(FolderFormsTest, APathNothingOfWhichExistsHasOnlyItsOwnForm) {
    EXPECT_EQ(FolderForms("Q:\\Nowhere\\At all\\"),
              std::vector<std::string>{"Q:\\Nowhere\\At all\\"});
}

TEST(FolderFormsTest, RootsAndSystemFoldersAreRefusedUserFoldersBelowThemAreNot) {
    const std::vector<record::TProtectedFolder> guarded = SystemProtectedFolders();
    ScratchFolder scratch(L"parcelo-forms");
    const std::string windows = WindowsFolder();
    struct Case {
        std::string folder;
        TRefusal refusal;
    };
    const Case cases[] = {
        {windows.substr(0, 3), TRefusal::kRoot},
        {windows + "\\", TRefusal::kProtected},
        {windows + "\\NewApp\\", TRefusal::kProtected},
        {scratch.Ansi() + "\\NewApp\\", TRefusal::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(record::RefuseFolderForms(FolderForms(c.folder), guarded), c.refusal);
    }
}

}  // namespace
}  // namespace parcelo::shell
