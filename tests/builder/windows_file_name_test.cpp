// Names a setup program can install: the rule as a table of names.
#include "builder/windows_file_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace parcelo::builder {
namespace {

TEST(WindowsFileName, NamesWindowsCanCreateAndTheStubsAccept) {
    const struct {
        std::string_view name;
        bool fine;
    } cases[] = {
        {"readme.txt", true},
        {"Программа.exe", true},  // UTF-8 on POSIX: every byte above 0x7F
        {"a b.c d", true},
        {".hidden", true},
        {"CONSOLE.txt", true},  // only the whole base name is a device
        {"COM10", true},
        {"LPT", true},
        {"nul_file", true},
        {"a..b", true},
        {"[1]; {2} #3 $4 %5 &6 '7 +8 ,9 =0 @ ^ ` ~", true},
        {"", false},
        {"a:b.txt", false},
        {"a<b", false},
        {"a>b", false},
        {"say \"hi\"", false},
        {"a|b", false},
        {"what?", false},
        {"*.txt", false},
        {"a\\b.txt", false},
        {"a/b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"\x1F", false},
        {"trailing.", false},
        {"trailing ", false},
        {"...", false},
        {"CON", false},
        {"con", false},
        {"PRN.txt", false},
        {"Aux.tar.gz", false},
        {"NUL .txt", false},
        {"COM1", false},
        {"com9.log", false},
        {"COM0", false},
        {"LPT1", false},
        {"lpt9.txt", false},
        {"CONIN$", false},
        {"conout$.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWindowsFileName(c.name), c.fine) << c.name;
}

}  // namespace
}  // namespace parcelo::builder
