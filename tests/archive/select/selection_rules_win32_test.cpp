// Path rules of the adding side in the Windows path style: drives, UNC names, "\" and "/".
#include <gtest/gtest.h>

#include <string>

#include "archive/select/path_mask.h"
#include "archive/select/path_rules.h"
#include "platform/paths.h"
#include "tests/archive/select/selection_rules_cases.h"

namespace parcelo {
namespace {

using namespace parcelo::testing;

// The current folder with a trailing "\", and its drive ("C:").
std::string Cwd() { return WithTrailingSeparator(platform::CurrentFolder()); }
std::string CurrentDrive() { return platform::CurrentFolder().substr(0, 2); }

TEST(WindowsRules, ResolveFullPath) {
    ExpectFullPaths({
        {"C:\\b", "x.txt", "", "C:\\b\\x.txt"},
        {"C:\\b\\", "x.txt", "", "C:\\b\\x.txt"},
        {"C:/b", "x.txt", "", "C:\\b\\x.txt"},    // expansion turns "/" into "\"
        {"", "x.txt", "C:\\b", "C:\\b\\x.txt"},   // the default stands in
        {"C:\\b", "D:\\y.txt", "", "D:\\y.txt"},  // a drive: as given
        {"C:\\b", "D:..\\y.txt", "", "D:..\\y.txt"},
        {"C:\\b", "\\y.txt", "", CurrentDrive() + "\\y.txt"},  // from the current drive's root
        {"C:\\b", "..\\y.txt", "", "C:\\y.txt"},
        {"C:\\b", "d\\.\\e\\..\\y.txt", "", "C:\\b\\d\\y.txt"},
        {"C:\\b", "", "", "C:\\b"},  // a drive: the folder as given
        {"C:\\", "", "", "C:\\"},
        {"C:", "", "", platform::ExpandFullPath("C:")},  // the drive's current folder
        {"C:sub", "", "", platform::ExpandFullPath("C:sub")},
        {"", "", "", Cwd()},    // nothing given: the current folder
        {"\\", "", "", Cwd()},  // ... and so does the bare root
        {"nosuch-folder-xyz", "", "", "nosuch-folder-xyz"},
        {"\\\\server\\share\\d", "f.txt", "", "\\\\server\\share\\d\\f.txt"},
    });
}

TEST(WindowsRules, ResolveSearchMask) {
    ExpectSearchPaths(
        {
            {"", "", false},
            {"\\", "C:\\b", false},  // the folder itself
            {"/", "C:\\b", false},
            {"\\\\srv\\sh\\*.txt", "\\\\srv\\sh\\*.txt", false},  // UNC
            {"//srv/sh/*.txt", "//srv/sh/*.txt", false},
            {"\\x\\*.txt", "C:\\b\\x\\*.txt", false},  // one separator: below the folder
            {".\\x.txt", "C:\\b\\x.txt", false},
            {"./x.txt", "C:\\b\\x.txt", false},
            {"D:\\*.txt", "D:\\*.txt", false},
            {"D:*.txt", "D:*.txt", false},
            {"..\\x\\*.txt", "..\\x\\*.txt", false},  // from the process's current folder
            {"a/../b", "a/../b", false},
            {"*.txt", "C:\\b\\*.txt", true},
            {"d\\*.txt", "C:\\b\\d\\*.txt", true},
            {"a..b", "C:\\b\\a..b", true},
        },
        "C:\\b");
}

TEST(WindowsRules, MakeStoredName) {
    ExpectStoredNames(
        {
            {"C:\\b\\d\\x.txt", "x.txt", "d/x.txt", "b/d/x.txt", "C:/b/d/x.txt"},
            {"d\\x.txt", "x.txt", "d/x.txt", "b/d/x.txt", "C:/b/d/x.txt"},
            {"c:\\B\\d\\x.txt", "x.txt", "d/x.txt", "B/d/x.txt", "c:/B/d/x.txt"},
            {"C:\\o\\y.txt", "y.txt", "o/y.txt", "o/y.txt", "C:/o/y.txt"},
            {"D:\\b\\y.txt", "y.txt", "b/y.txt", "b/y.txt", "D:/b/y.txt"},  // another drive
            {"C:\\b\\d\\", "d", "d", "b/d", "C:/b/d"},
            {"C:\\b\\d\\x.", "x", "d/x", "b/d/x", "C:/b/d/x"},
            {"C:\\b\\d\\..\\x.txt", "x.txt", "x.txt", "b/x.txt", "C:/b/x.txt"},
            {"C:\\b\\..\\..\\x.txt", "x.txt", "x.txt", "x.txt", "C:/x.txt"},
            {"\\\\server\\share\\d\\f.txt", "f.txt", "share/d/f.txt", "share/d/f.txt",
             "//server/share/d/f.txt"},
            {"C:\\", "", "", "", ""},  // a drive root has no name
            {"C:", "", "", "", ""},
            {"C:\\b\\x:", "", "", "b/x:", ""},  // a name ending in ":" has no name part
        },
        "C:\\b\\");
}

TEST(WindowsRules, MakeStoredNameResolvesDotsOfTheBaseFolder) {
    EXPECT_EQ(MakeStoredName("C:\\c\\x.txt", "C:\\b\\..\\c", spRelativePath, ""), "x.txt");
    EXPECT_EQ(MakeStoredName("x.txt", "C:\\b\\..\\c\\", spRelativePath, ""), "x.txt");
    EXPECT_EQ(MakeStoredName("x.txt", "C:\\b\\.\\c", spFullPath, ""), "b/c/x.txt");
}

TEST(WindowsRules, RelativePath) {
    ExpectRelativePaths({
        {"C:\\b\\", "C:\\b\\d\\x.txt", "d\\x.txt"},
        {"C:\\b\\", "C:\\o\\y.txt", "..\\o\\y.txt"},
        {"C:\\B\\", "c:\\b\\x", "x"},
        {"C:\\b\\", "D:\\b\\x", "D:\\b\\x"},  // another drive keeps its full path
        {"\\\\srv\\sh\\b\\", "\\\\SRV\\sh\\b\\x", "x"},
        {"\\\\srv\\sh\\b\\", "\\\\srv\\other\\b\\x", "\\\\srv\\other\\b\\x"},
        {"C:/b/", "C:\\b\\d/x", "d\\x"},
        {"C:\\b\\", "C:\\b\\d/x", "d\\x"},  // below the base as given: separators still made one
        {"C:\\b\\", "C:\\b\\d\\\\x", "d\\x"},
    });
}

TEST(WindowsRules, MatchPathMask) {
    const TZAMaskBase base{"C:\\b\\", "C:\\b\\"};
    ExpectPathMasks(
        {
            {"C:\\b\\sub\\a.tmp", "*.tmp", false, true},
            {"C:\\b\\a.txt", "*.tmp", false, false},
            {"C:\\b\\sub", "C:\\b\\sub", true, true},
            {"C:\\b\\sub\\", "C:\\b\\sub", true, true},
            {"C:\\b\\sub", "c:/B/SUB", true, false},  // "/" and "\" differ inside one mask text
            {"C:\\b\\sub\\deep\\x.txt", "C:\\b\\sub\\*.*", false, true},
            {"C:\\b\\other\\x.txt", "C:\\b\\sub\\*.*", false, false},
            {"c:\\B\\a.zip", "C:\\b\\a.zip", false, true},
            {"\\\\srv\\sh\\a.zip", "\\\\srv\\sh\\a.zip", false, true},
            {"\\\\srv\\sh\\a.zip", "\\\\srv\\sh\\b.zip", false, false},
            {"C:\\b\\d\\x.txt", ".\\d\\x.txt", false, true},
            {"C:\\b\\d\\x.txt", "\\d\\x.txt", false, true},  // one separator: below the base
            {"D:\\b\\x.tmp", "*.tmp", false, true},
        },
        base);
}

}  // namespace
}  // namespace parcelo
