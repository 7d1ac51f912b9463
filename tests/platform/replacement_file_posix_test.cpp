// POSIX sides of file replacement: permissions kept, links followed, devices and FIFOs left
// alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_stream.h"
#include "platform/replacement_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::TTempFolder;
using parcelo::testing::WriteFileText;

// Uses lstat, so a symbolic link reports its own mode and not its target's; the link test relies
// on this to see that the name is still a link after Commit, and the refusal test to read the
// dangling link at all.
mode_t ModeOf(const std::string& name) {
    struct stat st;
    EXPECT_EQ(::lstat(name.c_str(), &st), 0);
    return st.st_mode;
}

// Counts the entries directly in the folder without descending; the refusal test uses it to detect
// any temporary file made beside the FIFO and the dangling link.
size_t Count(const std::string& folder) {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

TEST(FileReplacementPosix, TheNewFileKeepsTheOldOnesPermissions) {
    TTempFolder dir;
    const std::string target = dir / "setup.exe";
    WriteFileText(target, "old");
    // Permission bits 0751 are set on the old file; after Commit only the bits masked by 07777 are
    // compared, so the file-type bits in st_mode do not matter.
    ASSERT_EQ(::chmod(target.c_str(), 0751), 0);
    TFileReplacement replacement(target);
    WriteFileText(replacement.TempName(), "new");
    replacement.Commit();
    EXPECT_EQ(ModeOf(target) & 07777, 0751u);
}

TEST(FileReplacementPosix, ALinkToAFileIsFollowedAndStaysALink) {
    TTempFolder dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / "real"));
    const std::string real = dir / "real/a.zip";
    WriteFileText(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), (dir / "link.zip").c_str()), 0);
    // Opened through the link: Target() is expected to name the file the link points to, and rfind
    // with position 0 checks that the temporary name starts with that file's folder.
    TFileReplacement replacement(dir / "link.zip");
    EXPECT_EQ(replacement.Target(), real);
    EXPECT_EQ(replacement.TempName().rfind(dir / "real/", 0), 0u) << replacement.TempName();
    WriteFileText(replacement.TempName(), "new");
    replacement.Commit();
    // The link survives as a link, and the real file now holds the three bytes of "new".
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.zip")));
    EXPECT_EQ(std::filesystem::file_size(real), 3u);
}

TEST(FileReplacementPosix, DevicesFifosAndLinksToNothingAreRefusedUntouched) {
    TTempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "none").c_str(), (dir / "dangling").c_str()), 0);
    // A FIFO, a link to a missing name and a character device must each make the constructor throw
    // a create error while leaving the entry's mode as it was.
    for (const std::string& target : {dir / "fifo", dir / "dangling", std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        const mode_t before = ModeOf(target);
        try {
            TFileReplacement replacement(target);
            ADD_FAILURE() << "taken for a file";
        } catch (const EFileStreamError& e) {
            EXPECT_EQ(e.Kind, EFileStreamError::fkCreate);
        }
        EXPECT_EQ(ModeOf(target), before);
    }
    // /dev/null lies outside the folder, so two entries mean only the FIFO and the dangling link;
    // a third would be something the refused constructors left behind.
    EXPECT_EQ(Count(dir.Path()), 2u) << "something was made beside them";
}

}  // namespace
}  // namespace parcelo::platform
