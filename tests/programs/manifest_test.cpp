// The manifest each shipped program carries (its RT_MANIFEST resource, read from the built
// file as data): the rights it asks for, every Windows from Vista to 10 and 11 named, per-monitor
// DPI awareness and, for the builder and parcelo-cli, paths longer than MAX_PATH.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The supported-system ids Windows knows, oldest first.
constexpr const char* kSupportedOs[] = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
};

struct Program {
    const char* path;  // as the build names it (forward slashes, Linux side)
    const char* level;
    bool longPaths;
};

const Program kPrograms[] = {
    {PARCELO_BUILDER_EXE, "asInvoker", true},
    {PARCELO_CLI_EXE, "asInvoker", true},
    {PARCELO_PLAINSTUB, "requireAdministrator", false},
    {PARCELO_WIZARDSTUB, "requireAdministrator", false},
    {PARCELO_SKINSTUB, "requireAdministrator", false},
    {PARCELO_UNINSTALLER, "requireAdministrator", false},
};

std::wstring WinePath(const char* path) {
    std::wstring wide = L"Z:";
    for (const char* p = path; *p; ++p) wide += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return wide;
}

// The text of the program's process manifest (resource 1 of type RT_MANIFEST); empty when it
// has none.
std::string ManifestOf(const char* path) {
    HMODULE module = LoadLibraryExW(WinePath(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST)) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (bytes) text.assign(bytes, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

// The text of the element `name` (its first occurrence), or "(none)".
std::string ElementText(const std::string& manifest, const std::string& name) {
    const size_t open = manifest.find("<" + name + " ");
    if (open == std::string::npos) return "(none)";
    const size_t start = manifest.find('>', open) + 1;
    return manifest.substr(start, manifest.find("</" + name + ">", start) - start);
}

// The value of the first attribute `attribute` after `element`'s opening, or "(none)".
std::string AttributeOf(const std::string& manifest, const std::string& element,
                        const std::string& attribute) {
    const size_t open = manifest.find("<" + element + " ");
    if (open == std::string::npos) return "(none)";
    const size_t at = manifest.find(attribute + "=\"", open);
    if (at == std::string::npos || at > manifest.find('>', open)) return "(none)";
    const size_t start = at + attribute.size() + 2;
    return manifest.substr(start, manifest.find('"', start) - start);
}

class ManifestTest : public testing::TestWithParam<Program> {};

TEST_P(ManifestTest, NamesRightsSystemsDpiAndPaths) {
    const Program& program = GetParam();
    const std::string manifest = ManifestOf(program.path);
    ASSERT_FALSE(manifest.empty()) << program.path << " carries no manifest";

    EXPECT_EQ(AttributeOf(manifest, "requestedExecutionLevel", "level"), program.level);
    EXPECT_EQ(AttributeOf(manifest, "requestedExecutionLevel", "uiAccess"), "false");

    std::string systems;
    for (size_t at = manifest.find("<supportedOS "); at != std::string::npos;
         at = manifest.find("<supportedOS ", at + 1))
        systems += AttributeOf(manifest.substr(at), "supportedOS", "Id") + " ";
    std::string expected;
    for (const char* id : kSupportedOs) expected += std::string(id) + " ";
    EXPECT_EQ(systems, expected);

    EXPECT_EQ(ElementText(manifest, "dpiAware"), "true/pm");
    EXPECT_EQ(ElementText(manifest, "dpiAwareness"), "PerMonitorV2,PerMonitor");
    EXPECT_EQ(ElementText(manifest, "longPathAware"), program.longPaths ? "true" : "(none)");
}

std::string ProgramName(const testing::TestParamInfo<Program>& info) {
    std::string name = info.param.path;
    name = name.substr(name.rfind('/') + 1);
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ManifestTest, testing::ValuesIn(kPrograms), ProgramName);

}  // namespace
