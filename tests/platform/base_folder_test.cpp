// Files and folders below a base folder, reached without following links: reading and deleting
// through one handle, folders removed only when empty, and links (planted before, or swapped in
// between the check and the delete at every step) never leading outside the base.
#include "platform/base_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/make_link.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(TFileBelow& file) {
    std::string bytes;
    char buffer[7];  // small: several reads a file
    for (std::size_t n = 0; file.Read(buffer, sizeof buffer, n) && n > 0;) bytes.append(buffer, n);
    return bytes;
}

// An install folder "base" with "top.txt", "sub/inside2.txt" and an empty "sub/deep", and
// beside it "outside" holding the same names with the same bytes: what a link would reach.
class BaseFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = temp_ / "base";
        outside_ = temp_ / "outside";
        for (const std::string& root : {base_, outside_}) {
            ASSERT_TRUE(CreateFolders(Join(root, "sub/deep")));
            testing::WriteFileText(Join(root, "top.txt"), "top bytes");
            testing::WriteFileText(Join(root, "sub/inside2.txt"), "inside bytes");
        }
    }

    static std::string Join(const std::string& folder, std::string relative) {
        for (char& c : relative)
            if (c == '/') c = PathDelimiter();
        return folder + PathDelimiter() + relative;
    }
    std::string Base(const std::string& relative) const { return Join(base_, relative); }
    std::string Outside(const std::string& relative) const { return Join(outside_, relative); }

    // Renames `from` aside and puts a link to `target` in its place; empty when done, else why
    // not (the system refused the rename of a held folder, or makes no links).
    static std::string SwapForLink(const std::string& from, const std::string& target,
                                   bool folder) {
        std::error_code ec;
        fs::rename(from, from + ".moved", ec);
        if (ec) return "rename refused: " + ec.message();
        return testing::MakeLink(target, from, folder);
    }

    testing::TTempFolder temp_;
    std::string base_, outside_;
};

TEST_F(BaseFolderTest, ReadsAndDeletesThroughOneHandle) {
    TBaseFolder base;
    ASSERT_EQ(base.Open(base_ + PathDelimiter()), TBelow::kDone);
    for (const char* name : {"top.txt", "sub/inside2.txt", "sub\\inside2.txt"}) {
        SCOPED_TRACE(name);
        TFileBelow file;
        if (!FileExists(Base("sub/inside2.txt")))
            testing::WriteFileText(Base("sub/inside2.txt"), "inside bytes");
        ASSERT_EQ(base.OpenFile(name, file), TBelow::kDone);
        EXPECT_EQ(ReadAll(file), std::string(name) == "top.txt" ? "top bytes" : "inside bytes");
        EXPECT_EQ(file.Delete(), TBelow::kDone);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(FileExists(Base("top.txt")));
    EXPECT_FALSE(FileExists(Base("sub/inside2.txt")));
    EXPECT_TRUE(FileExists(Outside("sub/inside2.txt")));

    // A read-only file goes too.
    testing::WriteFileText(Base("ro.txt"), "ro");
    ASSERT_TRUE(SetAttributes(Base("ro.txt"), faReadOnly));
    TFileBelow file;
    ASSERT_EQ(base.OpenFile("ro.txt", file), TBelow::kDone);
    EXPECT_EQ(file.Delete(), TBelow::kDone);
    EXPECT_FALSE(FileExists(Base("ro.txt")));
}

TEST_F(BaseFolderTest, WhatIsNotAnOrdinaryFileBelowTheBaseIsRefused) {
    TBaseFolder base;
    ASSERT_EQ(base.Open(base_), TBelow::kDone);
    const struct {
        const char* name;
        TBelow result;
    } cases[] = {
        {"none.txt", TBelow::kMissing},
        {"none/x.txt", TBelow::kMissing},
        {"sub", TBelow::kNotPlain},
        {"sub/deep", TBelow::kNotPlain},
        {"top.txt/x", TBelow::kNotPlain},
        {"../outside/top.txt", TBelow::kNotPlain},
        {"sub/../top.txt", TBelow::kNotPlain},
        {"./top.txt", TBelow::kNotPlain},
        {"", TBelow::kNotPlain},
        {"sub//inside2.txt", TBelow::kNotPlain},
        {"/top.txt", TBelow::kNotPlain},
    };
    for (const auto& c : cases) {
        TFileBelow file;
        EXPECT_EQ(base.OpenFile(c.name, file), c.result) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
    }
    EXPECT_TRUE(FileExists(Outside("top.txt")));
}

TEST_F(BaseFolderTest, FoldersGoOnlyWhenEmptyAndTheBaseLast) {
    TBaseFolder base;
    ASSERT_EQ(base.Open(base_), TBelow::kDone);
    EXPECT_EQ(base.RemoveFolder("sub"), TBelow::kFailed);  // not empty
    EXPECT_EQ(base.RemoveFolder("none"), TBelow::kMissing);
    EXPECT_EQ(base.RemoveFolder("top.txt"), TBelow::kNotPlain);
    EXPECT_EQ(base.RemoveFolder(".."), TBelow::kNotPlain);
    EXPECT_EQ(base.RemoveFolder("sub/deep"), TBelow::kDone);
    EXPECT_FALSE(FolderExists(Base("sub/deep")));
    EXPECT_TRUE(FolderExists(Outside("sub/deep")));

    // Windows holds the base against renames: one holder at a time.
    base.Close();
    TBaseFolder again;
    ASSERT_EQ(again.Open(base_), TBelow::kDone);
    EXPECT_EQ(again.RemoveSelf(), TBelow::kFailed);  // files are still in it
    EXPECT_FALSE(again.IsOpen());
    ASSERT_TRUE(RemoveFile(Base("top.txt")));
    ASSERT_TRUE(RemoveFile(Base("sub/inside2.txt")));
    ASSERT_EQ(base.Open(base_), TBelow::kDone);
    EXPECT_EQ(base.RemoveFolder("sub"), TBelow::kDone);
    EXPECT_EQ(base.RemoveSelf(), TBelow::kDone);
    EXPECT_FALSE(FolderExists(base_));
    EXPECT_TRUE(FolderExists(outside_));
}

// Links planted before the run: never entered, whatever the step.
TEST_F(BaseFolderTest, PlantedLinksAreNeverEntered) {
    const std::string refused = SwapForLink(Base("sub"), outside_ + PathDelimiter() + "sub", true);
    if (!refused.empty()) GTEST_SKIP() << refused;
    ASSERT_EQ(testing::MakeLink(Outside("top.txt"), Base("link.txt"), false), "");

    TBaseFolder base;
    ASSERT_EQ(base.Open(base_), TBelow::kDone);
    for (const char* name : {"sub/inside2.txt", "link.txt", "sub"}) {
        TFileBelow file;
        EXPECT_EQ(base.OpenFile(name, file), TBelow::kNotPlain) << name;
    }
    EXPECT_EQ(base.RemoveFolder("sub/deep"), TBelow::kNotPlain);
    EXPECT_EQ(base.RemoveFolder("sub"), TBelow::kNotPlain);
    EXPECT_TRUE(FileExists(Outside("sub/inside2.txt")));
    EXPECT_TRUE(FileExists(Outside("top.txt")));
    EXPECT_TRUE(FolderExists(Outside("sub/deep")));

    // The base itself a link.
    const std::string linkedBase = temp_ / "linked";
    ASSERT_EQ(testing::MakeLink(outside_, linkedBase, true), "");
    TBaseFolder linked;
    EXPECT_EQ(linked.Open(linkedBase), TBelow::kNotPlain);
    EXPECT_FALSE(linked.IsOpen());
}

// The attacker's race: the file is opened and checked, then the file, a folder on the way or
// the base itself is swapped for a link to outside, then the delete runs. It reaches the file
// that was checked or nothing, never the same name outside.
TEST_F(BaseFolderTest, ALinkSwappedInAfterTheCheckNeverLeadsOutside) {
    struct Case {
        const char* what;
        std::function<std::string()> swap;
        std::string checkedFile;  // where the checked file is after the swap
    };
    const Case cases[] = {
        {"the file",
         [&] { return SwapForLink(Base("sub/inside2.txt"), Outside("sub/inside2.txt"), false); },
         Base("sub/inside2.txt.moved")},
        {"a folder on the way",
         [&] { return SwapForLink(Base("sub"), outside_ + PathDelimiter() + "sub", true); },
         Base("sub.moved/inside2.txt")},
        {"the base", [&] { return SwapForLink(base_, outside_, true); },
         Join(base_ + ".moved", "sub/inside2.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(base_, ec);
        fs::remove_all(base_ + ".moved", ec);
        SetUp();

        TBaseFolder base;
        ASSERT_EQ(base.Open(base_), TBelow::kDone);
        TFileBelow file;
        ASSERT_EQ(base.OpenFile("sub/inside2.txt", file), TBelow::kDone);
        ASSERT_EQ(ReadAll(file), "inside bytes");
        const std::string refused = c.swap();
        const TBelow deleted = file.Delete();
        EXPECT_TRUE(FileExists(Outside("sub/inside2.txt"))) << "reached outside";
        if (!refused.empty()) {
            // Windows holds the folders on the way and the file without delete sharing: the
            // swap itself is refused, and the delete takes the file checked.
            EXPECT_EQ(deleted, TBelow::kDone) << refused;
            EXPECT_FALSE(FileExists(Base("sub/inside2.txt"))) << refused;
            continue;
        }
        if (deleted == TBelow::kDone) {
            EXPECT_FALSE(FileExists(c.checkedFile));
        }

        // Emptied folders behind the link are not removed either.
        fs::remove(Outside("sub/inside2.txt"), ec);
        fs::remove(Outside("top.txt"), ec);
        base.RemoveFolder("sub/deep");
        base.RemoveFolder("sub");
        base.RemoveSelf();
        EXPECT_TRUE(FolderExists(Outside("sub/deep")));
        EXPECT_TRUE(FolderExists(outside_));
        testing::WriteFileText(Outside("sub/inside2.txt"), "inside bytes");
        testing::WriteFileText(Outside("top.txt"), "top bytes");
        fs::remove(base_, ec);  // the link
    }
}

}  // namespace
}  // namespace parcelo::platform
