// After RestrictDllSearchToSystem a DLL beside the program no longer loads by name.
#include <gtest/gtest.h>

#include "common/shell/shell_services.h"

namespace parcelo::shell {
namespace {

TEST(RestrictDllSearchToSystem, DllBesideTheProgramNoLongerLoads) {
    // The probe is there and loadable when asked for explicitly.
    HMODULE beside =
        LoadLibraryExW(L"planted_probe.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    ASSERT_NE(beside, nullptr) << "planted_probe.dll missing beside the test program";
    FreeLibrary(beside);

    RestrictDllSearchToSystem();
    HMODULE planted = LoadLibraryW(L"planted_probe.dll");
    EXPECT_EQ(planted, nullptr);
    if (planted != nullptr) FreeLibrary(planted);
    // System DLLs still load.
    HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr);
    if (system != nullptr) FreeLibrary(system);
}

}  // namespace
}  // namespace parcelo::shell
