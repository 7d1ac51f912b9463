// Selection of entries: masks over stored names (bare names, folders, drives, '*.', case),
// the folder test without Recurse, the attribute test, the exclusion mask, masks of any length,
// and what FindFirstItem / FindNextItem describe.
#include "archive/select/item_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parcelo {
namespace {

// Builds an eight-entry directory in SetUp; Selected runs MarkItems and returns the stored names
// it marked, in directory order.
class ItemSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Add("parcelo.ini");
        Add("Setup.EXE");
        Add("readme");
        // 0x10 is the folder bit and 0x22 adds a bit beyond the default 0x20;
        // AttributesAndExclusions relies on both being left out by the attribute test.
        Add("docs/", 0x10);
        Add("docs/guide.txt");
        Add("docs/img/logo.bmp");
        Add("hidden.sys", 0x22);
        Add(std::string(1000, 'n') + ".txt");
    }
    void Add(const std::string& name, uint32_t attributes = 0x20) {
        TDirItem item;
        item.StoredName = name;
        item.ExternalAttributes = attributes;
        // 25 stored bytes of 100 give the CompressionRate of 75 that
        // FindFirstAndNextDescribeEachEntry expects.
        item.CompressedSize = 25;
        item.UncompressedSize = 100;
        // Grows the array by one and fills the new last slot, so entries keep the order SetUp adds
        // them in, and the indexes the tests check follow from it.
        const int32_t i = dir_.EntryCount();
        dir_.Resize(i + 1);
        dir_.SetEntry(i, item);
    }
    // The stored names MarkItems selects.
    std::vector<std::string> Selected(const std::string& mask, int32_t attr = 10431,
                                      const std::string& exclusion = "") {
        MarkItems(dir_, options_, mask, attr, exclusion);
        std::vector<std::string> names;
        for (int32_t i = 0; i < dir_.EntryCount(); ++i)
            if (dir_.EntryRef(i).Selected) names.push_back(dir_.EntryRef(i).StoredName);
        return names;
    }

    TZADirArray dir_;
    TZAOptions options_;
    const std::string long_ = std::string(1000, 'n') + ".txt";
    using V = std::vector<std::string>;
};

TEST_F(ItemSearchTest, Masks) {
    const V all = {"parcelo.ini",    "Setup.EXE",         "readme",     "docs/",
                   "docs/guide.txt", "docs/img/logo.bmp", "hidden.sys", long_};
    EXPECT_EQ(Selected("*.*"), all);
    EXPECT_EQ(Selected("*"), all);
    EXPECT_EQ(Selected("PARCELO.INI"), V{"parcelo.ini"});
    // Only names without a dot: the bare file and the folder entry.
    EXPECT_EQ(Selected("*."), (V{"readme", "docs/"}));
    EXPECT_EQ(Selected("docs/*"), (V{"docs/guide.txt", "docs/img/logo.bmp"}));
    // Backslashes in the mask match the forward slashes of the stored names.
    EXPECT_EQ(Selected("docs\\img\\*"), V{"docs/img/logo.bmp"});
    // Under the default store mode the drive is dropped from the mask and case is ignored, so it
    // reaches Setup.EXE.
    EXPECT_EQ(Selected("C:*.exe"), V{"Setup.EXE"});
    EXPECT_EQ(Selected("\\\\server\\share\\docs\\*.txt"), V{});  // the share leaves "/docs/*.txt"
    EXPECT_EQ(Selected("*.bmp"), V{"docs/img/logo.bmp"});        // by its name part
    EXPECT_EQ(Selected(""), V{});
    // Each '?' takes one of the thousand n's, and the upper-case extension still matches.
    EXPECT_EQ(Selected(std::string(1000, '?') + ".TXT"), V{long_});
}

TEST_F(ItemSearchTest, DriveStaysWithFullPathWithDrive) {
    options_.StorePath = spFullPathWithDrive;
    // With the drive kept, "C:" is part of the mask and no stored name starts with it.
    EXPECT_EQ(Selected("C:*.exe"), V{});
    EXPECT_EQ(MaskWithoutDrive("C:\\x\\*.txt"), "\\x\\*.txt");
    // A server and share are dropped as a drive is; with nothing after the share the result is
    // empty.
    EXPECT_EQ(MaskWithoutDrive("\\\\srv\\share\\x"), "\\x");
    EXPECT_EQ(MaskWithoutDrive("//srv/share"), "");
    EXPECT_EQ(MaskWithoutDrive("dir\\*.*"), "dir\\*.*");
}

TEST_F(ItemSearchTest, WithoutRecurseOnlyTheMasksFolder) {
    options_.Recurse = false;
    // Without Recurse only the top folder is searched: docs/ itself is there, docs/guide.txt and
    // docs/img/logo.bmp are not.
    EXPECT_EQ(Selected("*.*"),
              (V{"parcelo.ini", "Setup.EXE", "readme", "docs/", "hidden.sys", long_}));
    // The folder part matches ignoring case, and docs/img/logo.bmp stays out because it is one
    // folder deeper.
    EXPECT_EQ(Selected("DOCS/*.*"), V{"docs/guide.txt"});
}

TEST_F(ItemSearchTest, AttributesAndExclusions) {
    // Entries carrying a bit the attribute mask lacks are left out: docs/ with 0x10 and hidden.sys
    // with 0x22.
    EXPECT_EQ(Selected("*.*", 0x20), (V{"parcelo.ini", "Setup.EXE", "readme", "docs/guide.txt",
                                        "docs/img/logo.bmp", long_}));
    // The exclusion drops both .txt entries, the one inside docs included.
    EXPECT_EQ(Selected("*.*", 10431, "*.txt"), (V{"parcelo.ini", "Setup.EXE", "readme", "docs/",
                                                  "docs/img/logo.bmp", "hidden.sys"}));
}

TEST_F(ItemSearchTest, FindFirstAndNextDescribeEachEntry) {
    TZAArchiveItem item;
    std::vector<int32_t> found;
    // The loop ends on FindNextItem's false, yet item still describes the last match, which the
    // checks below read.
    for (bool more = FindFirstItem(dir_, options_, "docs/*", item, 10431, ""); more;
         more = FindNextItem(dir_, options_, item))
        found.push_back(item.Found);
    // Indexes as SetUp built the directory: docs/guide.txt is 4, docs/img/logo.bmp 5.
    EXPECT_EQ(found, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(item.FileName, "logo.bmp");
    EXPECT_EQ(item.StoredPath, "docs/img/");
    // (100 - 25) / 100, as a percentage.
    EXPECT_DOUBLE_EQ(item.CompressionRate, 75);
    EXPECT_EQ(item.Handle.Mask, "docs/*");
}

}  // namespace
}  // namespace parcelo
