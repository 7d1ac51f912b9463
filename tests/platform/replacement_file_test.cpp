// Files written anew and put in place at once: the target is the old file or the new one,
// never a part, and nothing is left behind by a replacement that did not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacement_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::ReadFileText;
using parcelo::testing::TTempFolder;
using parcelo::testing::WriteFileText;

// Sorted so the comparisons do not depend on the order the directory lists its entries.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplacement, TheTargetIsTheOldFileUntilTheNewOneIsComplete) {
    // Runs once with no file at the target and once replacing an existing one; the same
    // replacement steps must work in both.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing a file" : "making a new file");
        TTempFolder dir;
        const std::string target = dir / "out.bin";
        if (existed) WriteFileText(target, "old");
        {
            TFileReplacement replacement(target);
            EXPECT_EQ(replacement.Target(), target);
            // The temporary file is expected in the target's own folder.
            EXPECT_EQ(ExtractFilePath(replacement.TempName()), dir.Path());
            // Original() is non-null only when a file was already at the target.
            EXPECT_EQ(replacement.Original() != nullptr, existed);
            WriteFileText(replacement.TempName(), "new content");
            // Writing the temporary file must neither create the target nor change the old content
            // before Commit.
            EXPECT_EQ(FileExists(target), existed);
            if (existed) {
                EXPECT_EQ(ReadFileText(target), "old");
            }
            replacement.Commit();
        }
        // Checked after the replacement has left scope: the target holds the new content and the
        // folder holds nothing but the target.
        EXPECT_EQ(ReadFileText(target), "new content");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.bin"})
            << "a temporary file stayed";
    }
}

// Destroying the replacement without Commit must remove the half-written temporary file and keep
// the old file intact.
TEST(FileReplacement, AReplacementNotCommittedLeavesEverythingAsItWas) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing a file" : "making a new file");
        TTempFolder dir;
        const std::string target = dir / "out.bin";
        if (existed) WriteFileText(target, "old");
        {
            TFileReplacement replacement(target);
            WriteFileText(replacement.TempName(), "half");
        }
        // An empty list when no file existed: the uncommitted replacement must not leave an empty
        // target either.
        EXPECT_EQ(Names(dir.Path()),
                  existed ? std::vector<std::string>{"out.bin"} : std::vector<std::string>{});
        if (existed) {
            EXPECT_EQ(ReadFileText(target), "old");
        }
    }
}

// A folder as target must make the constructor throw a create error whose message names the
// reason, with nothing added beside the folder.
TEST(FileReplacement, AFolderIsRefusedBeforeAnythingIsMade) {
    TTempFolder dir;
    ASSERT_TRUE(CreateFolders(dir / "sub"));
    try {
        TFileReplacement replacement(dir / "sub");
        FAIL() << "a folder was taken for a file";
    } catch (const EFileStreamError& e) {
        EXPECT_EQ(e.Kind, EFileStreamError::fkCreate);
        EXPECT_NE(std::string(e.what()).find("It is a folder, not a regular file"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"sub"});
}

// Checks exclusion in both directions: a write-denying writer blocks the constructor, and a live
// replacement blocks such writers while readers sharing everything still open the file.
TEST(FileReplacement, AnotherWriterKeepsItOutAndItKeepsOtherWritersOut) {
    TTempFolder dir;
    const std::string target = dir / "a.zip";
    WriteFileText(target, "archive");
    {
        TFileStream writer(target, fmOpenReadWrite | fmShareDenyWrite);
        // The writer is closed at the end of this block, so the replacement constructed next can
        // open the target.
        EXPECT_THROW(TFileReplacement{target}, EFileStreamError);
    }
    TFileReplacement replacement(target);
    EXPECT_THROW(TFileStream(target, fmOpenReadWrite | fmShareDenyWrite), EFileStreamError);
    EXPECT_NO_THROW(TFileStream(target, fmOpenRead | fmShareDenyNone)) << "readers still get in";
    WriteFileText(replacement.TempName(), "new");
    replacement.Commit();
    // After Commit the target is free again for a write-denying writer.
    EXPECT_NO_THROW(TFileStream(target, fmOpenReadWrite | fmShareDenyWrite));
    EXPECT_EQ(ReadFileText(target), "new");
}

}  // namespace
}  // namespace parcelo::platform
