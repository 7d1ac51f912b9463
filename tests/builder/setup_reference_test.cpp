// Create Setup keeps writing the bytes it always wrote: a setup program built from fixed inputs
// (names, contents and times) is compared byte for byte with the reference kept in
// tests/builder/data, made by the assembly that added one file per update. Any change of
// layout, order, compression or field values shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/assembly/setup_assembly.h"
#include "common/text/local_text.h"
#include "platform/files.h"
#include "tests/builder/setup_reader.h"
#include "tests/support/temp_folder.h"

namespace parcelo::builder {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Bytes of `size` from a fixed generator; `period` > 0 repeats the first `period` of them.
std::string GeneratedBytes(size_t size, uint32_t seed, size_t period = 0) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        if (period > 0 && i >= period) {
            bytes[i] = bytes[i - period];
            continue;
        }
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Runs the current folder into `folder` for one scope: the listed files are named without a
// folder, so the packed profile holds the same lines wherever the test runs.
class TCurrentFolder {
  public:
    explicit TCurrentFolder(const std::string& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~TCurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

class TQuietWindow : public ISetupWindow {
  public:
    void StartProgress(int) override {}
    void ProcessMessages() override {}
    TZAAction AskFailure(const std::string&) override { return fxaAbort; }
};

// The fixed inputs in `folder` (final separator), built into `setupPath` with `jobs`
// compression jobs.
void BuildReference(const std::string& folder, const std::string& setupPath, int jobs) {
    struct File {
        const char* name;  // UTF-8
        std::string bytes;
        platform::TLocalTime time;
    };
    const File files[] = {
        {"readme.txt", std::string(40, 'r') + "\r\nread me first\r\n", {2020, 1, 2, 3, 4, 6}},
        {"empty.dat", "", {2019, 5, 6, 7, 8, 10}},
        {"one.bin", "1", {2021, 3, 4, 5, 6, 8}},
        {"Программа.exe", GeneratedBytes(5000, 7), {2021, 3, 4, 5, 6, 9}},         // incompressible
        {"blocks.bin", GeneratedBytes(3400000, 11, 61), {2018, 7, 8, 9, 10, 12}},  // 3 blocks
    };
    TSetupJob job;
    job.profile.name = LocalText("Демо");
    job.profile.withUninstaller = true;
    job.profile.descriptionLines = {LocalText("Первая строка"), "second line"};
    for (const File& file : files) {
        const std::string name = LocalText(file.name);
        WriteFileBytes(folder + name, file.bytes);
        ASSERT_TRUE(platform::SetLastWriteTime(folder + name, file.time));
        job.profile.files.push_back(name);
    }
    WriteFileBytes(folder + "plainstub.pcls", "MZ reference stub\n");
    job.uninstallerFile = folder + kUninstallerFileName;
    WriteFileBytes(job.uninstallerFile, "uninstaller program");
    ASSERT_TRUE(platform::SetLastWriteTime(job.uninstallerFile, {2017, 1, 1, 12, 0, 0}));
    job.setupPath = setupPath;
    job.stubFile = folder + "plainstub.pcls";
    job.baseDir = folder;

    TCurrentFolder current(folder);
    TZipArchiver archiver("Archiver");
    ApplySetupArchiverSettings(archiver);
    archiver.SetCompressionJobs(jobs);
    TQuietWindow window;
    TSetupAssembly(archiver, window).Run(job);
}

TEST(SetupReferenceTest, BuildGivesTheReferenceBytesWithAnyNumberOfJobs) {
    const std::string reference =
        ReadFileBytes(std::string(PARCELO_TEST_DATA_DIR) + "reference_setup.bin");
    ASSERT_FALSE(reference.empty()) << "reference file missing";
    for (int jobs : {1, 2, 8}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        testing::TTempFolder temp;
        BuildReference(temp.Path(), temp / "Setup.exe", jobs);
        const std::string built = ReadFileBytes(temp / "Setup.exe");
        size_t same = 0;
        while (same < built.size() && same < reference.size() && built[same] == reference[same])
            ++same;
        EXPECT_EQ(built.size(), reference.size());
        EXPECT_EQ(same, reference.size()) << "first difference at byte " << same;
    }
}

}  // namespace
}  // namespace parcelo::builder
