// Path rules of the adding side in the POSIX path style: "/" is the root and the only
// separator, there are no drives.
#include <gtest/gtest.h>

#include <string>

#include "archive/select/path_mask.h"
#include "archive/select/path_rules.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/archive/select/selection_rules_cases.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using namespace parcelo::testing;

// R: an existing folder with a trailing "/"; R0: the same without it.
class PosixRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        r_ = dir_.Path();
        r0_ = r_.substr(0, r_.size() - 1);
        platform::CreateFolders(r_ + "d/");
    }
    TTempFolder dir_;
    std::string r_, r0_;
};

TEST_F(PosixRulesTest, ResolveFullPath) {
    const std::string cwd = platform::CurrentFolder() + "/";
    ExpectFullPaths({
        {"", "", "", cwd},   // nothing given: the current folder
        {r0_, "", "", r0_},  // from the root: as given
        {"", "", r_, r_},    // the default stands in
        {"", "", r0_, r_},   // ... and gets its separator
        {r_, "a.txt", "", r_ + "a.txt"},
        {r0_, "a.txt", "", r_ + "a.txt"},
        {"", "a.txt", r0_, r_ + "a.txt"},
        {r_, "d/../a.txt", "", r_ + "a.txt"},    // expanded
        {r_, "/etc/x.conf", "", "/etc/x.conf"},  // from the root: as given
        {r_, "/etc/../x", "", "/etc/../x"},
        {"nosuch-folder-xyz", "", "", "nosuch-folder-xyz"},  // missing: as given
        {".", "", "", cwd},
        {"", "", "/", "/"},
        {r_, "a\\b.txt", "", r_ + "a\\b.txt"},  // "\" is part of a name
    });
}

TEST_F(PosixRulesTest, ResolveSearchMask) {
    ExpectSearchPaths(
        {
            {"", "", false},
            {"*.txt", r_ + "*.txt", true},
            {"d/*.txt", r_ + "d/*.txt", true},
            {"./x.txt", r_ + "x.txt", false},
            {"/abs/*.c", "/abs/*.c", false},
            {"/", "/", false},
            {"//srv/x", "//srv/x", false},
            {"../up/*.c", "../up/*.c", false},
            {"a/../b", "a/../b", false},
            {"a..b", r_ + "a..b", true},
            {"a\\b", r_ + "a\\b", true},
            {"..\\x", r_ + "..\\x", true},
            {"c:x", r_ + "c:x", true},  // ":" is part of a name
        },
        r0_);
    // The folder itself may be relative to the working base folder.
    EXPECT_EQ(ResolveSearchMask("*.txt", "", r_).Path, r_ + "*.txt");
}

TEST_F(PosixRulesTest, MakeStoredName) {
    const std::string full = r_.substr(1);  // R without its leading "/"
    ExpectStoredNames(
        {
            {r_ + "d/x.txt", "x.txt", "d/x.txt", full + "d/x.txt", full + "d/x.txt"},
            {"d/x.txt", "x.txt", "d/x.txt", full + "d/x.txt", full + "d/x.txt"},  // from the base
            {"/o/y.txt", "y.txt", "o/y.txt", "o/y.txt", "o/y.txt"},  // outside: full path
            {r_ + "d/", "d", "d", full + "d", full + "d"},           // a folder loses its "/"
            {r_ + "d/x.", "x", "d/x", full + "d/x", full + "d/x"},   // one trailing "." goes
            {r_ + "d/../x.txt", "x.txt", "x.txt", full + "x.txt", full + "x.txt"},
            {"/a/./b/../c.txt", "c.txt", "a/c.txt", "a/c.txt", "a/c.txt"},
            {"//srv/share/f.txt", "f.txt", "srv/share/f.txt", "srv/share/f.txt", "srv/share/f.txt"},
            {r_ + "d/a\\b.txt", "a/b.txt", "d/a/b.txt", full + "d/a/b.txt", full + "d/a/b.txt"},
            {r_ + "c:x", "c:x", "c:x", full + "c:x", full + "c:x"},
            {"/", "", "", "", ""},  // the root has no name
            {r_, std::string(platform::ExtractFileName(r0_)), full.substr(0, full.size() - 1),
             full.substr(0, full.size() - 1), full.substr(0, full.size() - 1)},  // the base itself
        },
        r_);
}

TEST_F(PosixRulesTest, MakeStoredNameResolvesDotsOfTheBaseFolder) {
    EXPECT_EQ(MakeStoredName(r_ + "d/x.txt", r_ + "e/../d/", spRelativePath, ""), "x.txt");
    EXPECT_EQ(MakeStoredName("x.txt", r_ + "e/../d", spRelativePath, ""), "x.txt");
    EXPECT_EQ(MakeStoredName("x.txt", "", spFullPath, r_ + "./d/"), r_.substr(1) + "d/x.txt");
}

TEST_F(PosixRulesTest, MakeStoredNameKeepsLongNamesWhole) {
    std::string relative;
    for (int i = 0; i < 40; ++i) relative += std::string(50, static_cast<char>('a' + i % 26)) + "/";
    relative += "end.txt";
    EXPECT_EQ(MakeStoredName(r_ + relative, r_, spRelativePath, ""), relative);
    EXPECT_EQ(MakeStoredName(relative, r_, spFullPath, ""), r_.substr(1) + relative);
}

TEST_F(PosixRulesTest, RelativePath) {
    ExpectRelativePaths({
        {"/b/", "/b/d/x.txt", "d/x.txt"},
        {"/b/", "/o/y.txt", "../o/y.txt"},
        {"/B/c/", "/b/C/x", "x"},  // folders compared ignoring case
        {"/b/c/", "/b/x", "../x"},
        {"/b/", "/b/", ""},
        {"/b/base.txt", "/b/x", "x"},  // only the base's folder part counts
        // Below the base as given, but not in the form the result takes: empty folders go.
        {"/b/", "/b/d//x.txt", "d/x.txt"},
        {"/b/", "/b//x", "x"},
        {"/b//", "/b//d/x", "d/x"},
        {"/b/", "/b/d/", "d/"},
    });
}

TEST_F(PosixRulesTest, MatchPathMask) {
    const TZAMaskBase base{r_, r_};
    ExpectPathMasks(
        {
            {r_ + "a.tmp", "*.tmp", false, true},
            {r_ + "d/e/a.TMP", "*.tmp", false, true},  // relative: every subfolder
            {r_ + "a.txt", "*.tmp", false, false},
            {r_ + "x", "*.*", false, true},  // "*.*" everything, dotless too
            {r_ + "d", "*.*", true, true},
            {r_ + "x", "", false, false},  // an empty mask nothing
            {r_ + "d", "", true, false},
            {r_ + "d", r_ + "d", true, true},  // a folder by its full path
            {r_ + "d", r0_ + "/d/", true, true},
            {r_ + "d/e", r_ + "d", true, false},
            {r_ + "d/x.txt", r_ + "d", false, false},
            {r_ + "d/e/x.txt", r_ + "d/*.*", false, true},  // a whole tree
            {r_ + "d/x.txt", r_ + "d/*.*", false, true},
            {r_ + "o/x.txt", r_ + "d/*.*", false, false},
            {r_ + "D/X.txt", r_ + "d/x.TXT", false, true},  // ASCII letters ignore case
            {r_ + "d/x.txt", r_ + "d/?.txt", false, true},
            {r_ + "d/xy.txt", r_ + "d/?.txt", false, false},
            {r_ + "d/x.txt", "./d/x.txt", false, true},  // from the working base folder
            {r_ + "d/x.txt", "d/*.txt", false, true},
        },
        base);
}

}  // namespace
}  // namespace parcelo
