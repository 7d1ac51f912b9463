// A process killed in the middle of an update: what it leaves must still open with every
// entry the archive held before. POSIX only (fork and SIGKILL).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/archive/update/update_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {
namespace {

TEST(UpdateKillTest, AnArchiveCutOffWhileALargeFileIsAddedStillOpensWithItsOldEntries) {
    TTempFolder folder;
    const std::string archive = folder / "kill.zip";
    std::vector<Bytes> data;
    {
        TUpdateArchiver a;
        a.FileName = archive;
        a.Open(kZAModeCreate);
        std::vector<TNewEntry> entries;
        for (int i = 0; i < 3; ++i) {
            data.push_back(MakeData(20000 + 1000 * i, 20 + i));
            const std::string path = folder / ("old" + std::to_string(i) + ".txt");
            WriteFileBytes(path, data.back());
            entries.push_back({path, "old" + std::to_string(i) + ".txt"});
        }
        a.AddEntries(entries);
        a.Close();
    }
    // 24 MiB in blocks of 512 KiB (mode 1): the child stops halfway and waits to be killed.
    const std::string large = folder / "large.bin";
    WriteFileBytes(large, MakeData(24 << 20, 99, true));

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        TUpdateArchiver a;
        a.FileName = archive;
        a.OnOverallProgress = [&](TZABaseArchiver&, double progress, TZAProcessOperation,
                                  TZAProgressPhase phase, bool&) {
            if (phase == ppProcess && progress >= 50) {
                const char byte = 1;
                (void)!write(ready[1], &byte, 1);
                for (;;) pause();
            }
        };
        try {
            a.Open();
            a.AddEntries({{large, "large.bin", 1}});
        } catch (...) {
        }
        _exit(3);  // never reached when the kill comes in time
    }
    close(ready[1]);
    char byte = 0;
    const bool halfway = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(halfway);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The old directory was cut off and no new one written: the directory is rebuilt from
    // the local headers, and every old entry is there with its data.
    const TReadBack back = ReadArchive(archive);
    ASSERT_GE(back.Entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TDirItem entry = back.Entries[i];
        EXPECT_EQ(entry.StoredName, "old" + std::to_string(i) + ".txt");
        bool ok = false;
        EXPECT_EQ(UnpackEntry(archive, entry, back.DirStart, &ok), data[i]);
        EXPECT_TRUE(ok);
    }
    // And the component opens it and takes new entries.
    TUpdateArchiver a;
    a.FileName = archive;
    a.Open();
    EXPECT_GE(a.Dir().EntryCount(), 3);
    a.Close();
}

}  // namespace
}  // namespace parcelo::testing
