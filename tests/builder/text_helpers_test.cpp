// ReplaceAll, the size text and the names derived for file rows and dialogs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "builder/file_row.h"
#include "common/assembly/replace_all.h"
#include "builder/size_text.h"

namespace parcelo::builder {
namespace {

// One row of the ReplaceAll table: ReplaceAll(source, pattern, replacement) must give expected.
struct ReplaceCase {
    const char* source;
    const char* pattern;
    const char* replacement;
    const char* expected;
};

// Matches are found from the left without overlap, and inserted text is never searched again:
// "aaa" with "aa"→"x" gives "xa", and doubling each "a" of "aaaa" gives eight. An empty pattern
// leaves the source alone. The last row shows that a match inside a folder name counts too, so
// "exec" becomes "pclc".
TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
    const ReplaceCase cases[] = {
        {"abcabc", "b", "", "acac"},  // empty replacement removes
        {"aaa", "aa", "x", "xa"},     // non-overlapping, from the left
        {"abc", "b", "bb", "abbc"},   // replacement never searched again
        {"aaaa", "a", "aa", "aaaaaaaa"},
        {"ABC", "b", "x", "ABC"},  // case-sensitive
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},  // empty pattern matches nothing
        {"abc", "abc", "", ""},
        {"abc", "abcd", "x", "abc"},
        {"Моя программа", " ", "", "Мояпрограмма"},
        {"x.pcls.pcls", ".pcls", "", "x"},
        {"C:\\out\\Setup1.exe", "exe", "", "C:\\out\\Setup1."},
        {"D:\\SETUP.EXE", "exe", "pcl", "D:\\SETUP.EXE"},
        {"D:\\exec\\Setupx.exe", "exe", "pcl", "D:\\pclc\\Setupx.pcl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.source, c.pattern, c.replacement), c.expected)
            << c.source << " / " << c.pattern << " / " << c.replacement;
}

TEST(ReplaceAll, KeepsEmbeddedNulBytes) {
    using namespace std::string_literals;
    // The s-suffixed std::string literals keep their NUL bytes, which a plain char pointer would
    // cut off at the first one.
    EXPECT_EQ(ReplaceAll("a\0b\0c"s, "\0"s, "-"), "a-b-c");
}

struct SizeCase {
    std::int64_t bytes;
    const char* expected;
};

// The expected texts give the units. Kilobytes are bytes / 1024, so 128 → 0.125 → "0.13".
// Megabytes are used only above 1000 kilobytes, and one is 1024000 bytes, so 2000000 → 1.953 →
// "1.95". 1023999 rounds up to "1000.00 Кб" but stays in kilobytes. Negative sizes stay in
// kilobytes at any size, and -1 shows as "0.00".
TEST(FormatSizeText, KilobytesUpToAThousandThenMegabytes) {
    const SizeCase cases[] = {
        {-1, "0.00 Кб"},  // a file that was not found: no "-0.00"
        {0, "0.00 Кб"},
        {5, "0.00 Кб"},
        {128, "0.13 Кб"},  // 0.125: halves round away from zero
        {1536, "1.50 Кб"},
        {999999, "976.56 Кб"},
        {1023999, "1000.00 Кб"},
        {1024000, "1000.00 Кб"},  // exactly 1000 is not greater
        {1024001, "1.00 Мб"},
        {2000000, "1.95 Мб"},
        {1024000 * 1000, "1000.00 Мб"},
        {std::numeric_limits<std::int64_t>::max(), "9007199254740.99 Мб"},
        {-10240, "-10.00 Кб"},
        {std::numeric_limits<std::int64_t>::min(), "-9007199254740992.00 Кб"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSizeText(c.bytes, '.'), c.expected) << c.bytes;
}

TEST(FormatSizeText, UsesTheGivenSeparator) {
    EXPECT_EQ(FormatSizeText(1536, ','), "1,50 Кб");
    EXPECT_EQ(FormatSizeText(2000000, ','), "1,95 Мб");
}

struct SplitCase {
    const char* path;
    const char* name;
    const char* folder;
};

// The name is everything after the last '\' or ':', and the folder is everything up to and
// including it; the last check of each case holds that the two joined give the path back.
TEST(SplitFilePath, CutsAfterTheLastBackslashOrColon) {
    const SplitCase cases[] = {
        {"C:\\a\\x.exe", "x.exe", "C:\\a\\"},
        {"D:\\y.txt", "y.txt", "D:\\"},
        {"D:y.txt", "y.txt", "D:"},
        {"\\\\srv\\share\\f.dll", "f.dll", "\\\\srv\\share\\"},
        {"C:\\dir\\", "", "C:\\dir\\"},
        {"name.txt", "name.txt", ""},
        {"", "", ""},
        {"C:\\a/b.txt", "a/b.txt", "C:\\"},  // only '\' and ':' separate
    };
    for (const auto& c : cases) {
        FileColumns columns = SplitFilePath(c.path);
        EXPECT_EQ(columns.name, c.name) << c.path;
        EXPECT_EQ(columns.folder, c.folder) << c.path;
        EXPECT_EQ(columns.folder + columns.name, c.path);
    }
}

// "Setup" followed by the program name with every blank removed, wherever it stands.
TEST(ProposedSetupName, DropsEveryBlank) {
    EXPECT_EQ(ProposedSetupName("Моя программа"), "SetupМояпрограмма");
    EXPECT_EQ(ProposedSetupName(" a  b "), "Setupab");
    EXPECT_EQ(ProposedSetupName(""), "Setup");
}

// Only a final ".pcls", in any letter case, is dropped, and only once; a name without the dot, or
// ending in ".pcl" or ".pclsx", is shown whole.
TEST(StubDisplayName, DropsOnlyOneFinalExtensionInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"Alpha.pcls", "Alpha"},   {"beta.pcls", "beta"},
        {"x.pcls.pcls", "x.pcls"}, {"Alpha.PCLS", "Alpha"},
        {"a.Pcls", "a"},           {".pcls", ""},
        {"pcls", "pcls"},          {"a.pcl", "a.pcl"},
        {"a.pclsx", "a.pclsx"},    {"my.pcls.exe", "my.pcls.exe"},
    };
    for (const auto& [file, shown] : cases) EXPECT_EQ(StubDisplayName(file), shown) << file;
}

}  // namespace
}  // namespace parcelo::builder
