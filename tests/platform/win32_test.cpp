// What only Windows has: hidden files and drives.

#include <gtest/gtest.h>

#include <string>

#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/search.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::TTempFolder;

// Three empty files are created, each stream closed at the end of its own block; two then get the
// hidden and the system attribute.
TEST(Win32Files, HiddenAndSystemEntriesNeedTheirBits) {
    TTempFolder dir;
    { TFileStream f(dir / "h.txt", fmCreate); }
    { TFileStream f(dir / "s.txt", fmCreate); }
    { TFileStream f(dir / "p.txt", fmCreate); }
    ASSERT_TRUE(SetAttributes(dir / "h.txt", faHidden));
    ASSERT_TRUE(SetAttributes(dir / "s.txt", faSysFile));
    // Joins the found names, each followed by a blank, in the order the search returns them; the
    // expected strings assume alphabetical order.
    auto names = [&](uint32_t attr) {
        std::string found;
        TFileSearch search;
        TSearchRec rec;
        for (bool ok = search.First(dir / "*.txt", attr, rec); ok; ok = search.Next(rec))
            found += rec.Name + " ";
        return found;
    };
    // With no attribute bits only the plain file is listed, faHidden adds the hidden one, and the
    // wider mask is expected to list the system file too.
    EXPECT_EQ(names(0), "p.txt ");
    EXPECT_EQ(names(faHidden), "h.txt p.txt ");
    EXPECT_EQ(names(0x28BF), "h.txt p.txt s.txt ");
}

TEST(Win32Paths, DrivesAndSeparators) {
    // A drive letter with no separator still ends the path part, and both slashes count as
    // separators.
    EXPECT_EQ(ExtractFileName("C:name.zip"), "name.zip");
    EXPECT_EQ(ExtractFilePath("C:\\dir/name.zip"), "C:\\dir/");
    // ".." past the root stays at the root, so C:\a\..\..\b gives C:\b, and forward slashes become
    // backslashes while the trailing one is kept.
    EXPECT_EQ(ExpandFullPath("C:\\a\\..\\..\\b/c\\"), "C:\\b\\c\\");
    // The server and share of a UNC path form its root, so ".." removes only x.
    EXPECT_EQ(ExpandFullPath("\\\\server\\share\\x\\..\\y"), "\\\\server\\share\\y");
    // Only drive letters A and B count as removable, in either case and with or without a
    // separator; C and UNC paths do not.
    EXPECT_TRUE(IsRemovableDrive("a:\\setup.zip"));
    EXPECT_TRUE(IsRemovableDrive("B:x"));
    EXPECT_FALSE(IsRemovableDrive("C:\\setup.zip"));
    EXPECT_FALSE(IsRemovableDrive("\\\\server\\share\\setup.zip"));
}

}  // namespace
}  // namespace parcelo::platform
