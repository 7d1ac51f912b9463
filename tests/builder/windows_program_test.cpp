// Which files the builder takes for Windows programs (installer stubs, the uninstaller).
#include "builder/windows_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/builder/fake_program.h"

namespace parcelo::builder {
namespace {

TEST(WindowsProgramTest, OnlyAnExecutableImageCounts) {
    using testing::FakeProgram;
    // A copy of the default fake image with one byte of its PE signature changed, so that the
    // signature is the only thing wrong with it.
    std::string badSignature = FakeProgram();
    badSignature[65] = 'X';  // "PX\0\0"
    const struct {
        const char* what;
        std::string bytes;
        bool program;
    } cases[] = {
        {"a program", FakeProgram("code"), true},
        {"a program whose PE header lies further on",
         FakeProgram("code", testing::kProgramImage, 200), true},
        {"empty", "", false},
        {"one byte", "M", false},
        {"the MS-DOS mark alone", "MZ", false},
        {"text", "installer stub bytes, but no program at all: " + std::string(100, 'x'), false},
        {"an MS-DOS header pointing past the end", FakeProgram({}, testing::kProgramImage, 4096),
         false},
        {"no PE signature", badSignature, false},
        {"a DLL", FakeProgram({}, testing::kDllImage), false},
        {"not marked executable", FakeProgram({}, 0x0100), false},
    };
    testing::TTempFolder folder;
    for (const auto& c : cases) {
        // Every case reuses the same path inside one temporary folder.
        const std::string path = folder / "stub.pcls";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before they are checked; trunc keeps a shorter case from inheriting the tail of the case
        // before it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // The case's description is printed on failure.
        EXPECT_EQ(IsWindowsProgram(path), c.program) << c.what;
    }
    // Neither a path that does not exist nor a directory counts as a program.
    EXPECT_FALSE(IsWindowsProgram(folder / "missing.pcls"));
    EXPECT_FALSE(IsWindowsProgram(folder.Path()));  // a folder
}

}  // namespace
}  // namespace parcelo::builder
