// The installer runtime's test fixture: a setup program made by Create Setup, a fake window
// and a fake system whose Start menu and Windows folder lie in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/local_text.h"
#include "installer/runtime/installer.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/unpacker.h"
#include "platform/search.h"
#include "tests/installer/fake_install.h"
#include "tests/installer/setup_maker.h"

namespace parcelo::installer {

inline const std::string kSep(1, platform::PathDelimiter());

// A program text in the system's ANSI code page.
inline std::string L(const char* utf8) { return builder::LocalText(utf8); }

// Names in `folder` (files and folders, in the system's ANSI code page), sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    platform::TFileSearch search;
    platform::TSearchRec rec;
    for (bool found = search.First(WithFinalSeparator(folder) + "*", kZAAnyFile, rec); found;
         found = search.Next(rec))
        if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name);
    std::sort(names.begin(), names.end());
    return names;
}

inline uint32_t Crc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Two programs and a text, with the uninstaller.
inline testing::TSetupSpec DemoSpec() {
    testing::TSetupSpec spec;
    spec.files = {{"prog.exe", "program one"},
                  {"tool.exe", std::string(5000, 't')},
                  {"readme.txt", "read me"}};
    return spec;
}

class InstallerTest : public ::testing::Test {
  protected:
    InstallerTest() : installer_(unpacker_, window_, system_) {
        ApplyUnpackerSettings(unpacker_);
        system_.tempRoot = folder_ / "temp" + kSep;
        platform::CreateFolders(system_.tempRoot);
        programs_ = folder_ / "programs";
        windows_ = folder_ / "windows";
        platform::CreateFolders(programs_);
        platform::CreateFolders(windows_);
        system_.shellFolders["Programs"] = programs_;
        system_.shellFolders["Fonts"] = windows_ + kSep + "Fonts";
        system_.knownFolders[TKnownFolder::kSystemDrive] = "C:\\";
    }

    // Makes the setup program of `spec` the running one and runs start-up.
    void StartUp(const testing::TSetupSpec& spec) {
        system_.executable = testing::MakeSetup(folder_, spec);
        installer_.StartUp();
    }
    // Start-up, then the install into `folder` (the folder text as typed).
    TInstallResult Install(const testing::TSetupSpec& spec, const std::string& folder) {
        StartUp(spec);
        window_.folder = folder;
        EXPECT_TRUE(installer_.CheckInstall());
        return installer_.Install();
    }
    std::string InstallFolder() const { return folder_ / "app" + kSep; }
    std::string Group(const std::string& name = "Demo") const { return programs_ + kSep + name; }

    // The names of the registry values written, in order.
    std::vector<std::string> RegistryNames() const {
        std::vector<std::string> names;
        for (const auto& written : system_.registry) names.push_back(written.value.name);
        return names;
    }
    const TRegistryValue* Value(const std::string& name) const {
        for (const auto& written : system_.registry)
            if (written.value.name == name) return &written.value;
        return nullptr;
    }

    testing::TTempFolder folder_;
    TZipArchiver unpacker_{kUnpackerName};
    testing::TFakeInstallWindow window_;
    testing::TFakeInstallSystem system_;
    TInstaller installer_;
    std::string programs_, windows_;
};

}  // namespace parcelo::installer
