// The road back of an install: a failure at any step (a file, the uninstaller's move, a
// shortcut, a registry value) and a cancel at any file leave the install folder, the Start
// menu, the Windows folder and the registry exactly as they were, an earlier version's files
// byte for byte; the copies set aside go once an install has succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "installer/runtime/install_texts.h"
#include "installer/runtime/uninstall_entry.h"
#include "tests/installer/installer_fixture.h"

namespace parcelo::installer {
namespace {

using testing::ReadFileBytes;
using testing::TSetupSpec;
using testing::WriteFileBytes;

// The first version and a second one that replaces two of its files, drops one and brings one.
TSetupSpec Version1() {
    TSetupSpec spec = DemoSpec();
    spec.uninstaller = "uninstaller one";
    return spec;
}
TSetupSpec Version2() {
    TSetupSpec spec;
    spec.files = {{"prog.exe", "program two"},
                  {"readme.txt", "read me again"},
                  {"new.txt", std::string(3000, 'n')}};
    spec.uninstaller = "uninstaller two";
    return spec;
}

// A window that asks the install to stop when it reaches the `cancelAt`-th file (1 = first).
class TCancellingWindow : public testing::TFakeInstallWindow {
  public:
    TInstaller* installer = nullptr;
    int cancelAt = 0;
    int files = 0;
    void SetStatus(const std::string& value) override {
        TFakeInstallWindow::SetStatus(value);
        if (value.rfind(L(kUnpackingPrefix), 0) == 0 && value != last_) {
            last_ = value;
            if (++files == cancelAt && installer->CanCancel()) installer->Cancel();
        }
    }
    void Reset(int at) {
        cancelAt = at;
        files = 0;
        last_.clear();
    }

  private:
    std::string last_;
};

class InstallRollbackTest : public InstallerTest {
  protected:
    // Everything an install may touch: the files (path -> bytes, a folder as "<folder>") under
    // the fixture's folder but for the setup program and its sources, and the registry.
    struct Snapshot {
        std::map<std::string, std::string> files;
        std::map<std::string, std::map<std::string, std::string>> registry;
        bool operator==(const Snapshot& other) const {
            return files == other.files && registry == other.registry;
        }
    };
    Snapshot Take() const {
        Snapshot shot;
        for (const auto& root : {InstallFolder(), programs_, windows_}) {
            if (!platform::FolderExists(root)) continue;
            for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
                const std::string path = item.path().string();
                shot.files[path] = item.is_directory() ? "<folder>" : ReadFileBytes(path);
            }
        }
        shot.files["<install folder exists>"] = platform::FolderExists(InstallFolder()) ? "1" : "0";
        for (const auto& [key, values] : system_.keys)
            for (const auto& [name, value] : values)
                shot.registry[key][name] = value.text + "#" + std::to_string(value.number) + "#" +
                                           std::to_string(static_cast<int>(value.type));
        return shot;
    }
    void ExpectSame(const Snapshot& before) {
        const Snapshot after = Take();
        EXPECT_TRUE(after.files == before.files);
        for (const auto& [path, bytes] : after.files)
            EXPECT_EQ(before.files.count(path), 1u) << "left behind: " << path;
        for (const auto& [path, bytes] : before.files)
            EXPECT_EQ(after.files.count(path), 1u) << "lost: " << path;
        EXPECT_TRUE(after.registry == before.registry);
    }
    // Version 1 installed, then version 2 started up and ready to install into the same folder.
    void InstallVersion1ThenStartVersion2() {
        Install(Version1(), InstallFolder());
        StartUp(Version2());
        window_.folder = InstallFolder();
        ASSERT_TRUE(installer_.CheckInstall());
    }
    void ExpectVersion2Installed() {
        EXPECT_EQ(ReadFileBytes(InstallFolder() + "prog.exe"), "program two");
        EXPECT_EQ(ReadFileBytes(InstallFolder() + "new.txt"), std::string(3000, 'n'));
        EXPECT_EQ(ReadFileBytes(windows_ + kSep + "unistallDemo.exe"), "uninstaller two");
        // No copy set aside is left once the install stands.
        for (const auto& root : {InstallFolder(), programs_, windows_})
            for (const auto& item : std::filesystem::recursive_directory_iterator(root))
                EXPECT_EQ(item.path().string().find(kSetAsideSuffix), std::string::npos)
                    << item.path().string();
    }
};

TEST_F(InstallRollbackTest, FailureAtEveryChangeLeavesTheEarlierVersionAsItWas) {
    InstallVersion1ThenStartVersion2();
    // Every shortcut, the move of the uninstaller and every registry value, one after another.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("failure at change " + std::to_string(n));
        const Snapshot before = Take();
        system_.changes = 0;
        system_.failAt = n;
        try {
            installer_.Install();
        } catch (const platform::Exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind(L(kInstallFailed), 0), 0u) << error.what();
            ExpectSame(before);
            EXPECT_EQ(installer_.ExitCode(), kExitFailed);
            EXPECT_EQ(window_.status, L(kInstallNotDone));
            EXPECT_FALSE(window_.busy);
            continue;
        }
        EXPECT_GT(n, 12);  // a move, three shortcuts and twelve values at least
        system_.failAt = 0;
        break;
    }
    ExpectVersion2Installed();
}

TEST_F(InstallRollbackTest, FirstInstallThatFailsLeavesNoFolderGroupOrKey) {
    StartUp(DemoSpec());
    window_.folder = InstallFolder() + "deep" + kSep + "Demo";
    ASSERT_TRUE(installer_.CheckInstall());
    const Snapshot before = Take();
    for (int n : {1, 3, 6, 16}) {
        SCOPED_TRACE(n);
        system_.changes = 0;
        system_.failAt = n;
        EXPECT_ANY_THROW(installer_.Install());
        ExpectSame(before);
        EXPECT_FALSE(platform::FolderExists(InstallFolder()));
        EXPECT_FALSE(platform::FolderExists(Group()));
        EXPECT_TRUE(system_.keys.empty());
    }
}

TEST_F(InstallRollbackTest, CancelAtEveryFileLeavesTheEarlierVersionAsItWas) {
    TCancellingWindow window;
    TInstaller installer(unpacker_, window, system_);
    window.installer = &installer;
    Install(Version1(), InstallFolder());
    system_.executable = testing::MakeSetup(folder_, Version2());
    installer.StartUp();
    window.folder = InstallFolder();
    ASSERT_TRUE(installer.CheckInstall());
    // The profile, the uninstaller, new.txt, prog.exe, readme.txt.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("cancel at file " + std::to_string(n));
        const Snapshot before = Take();
        window.Reset(n);
        try {
            installer.Install();
            ADD_FAILURE() << "not cancelled";
        } catch (const EInstallCancelled& error) {
            EXPECT_EQ(error.what(), L(kInstallCancelled));
        }
        ExpectSame(before);
        EXPECT_EQ(installer.ExitCode(), kExitFailed);
        EXPECT_EQ(window.status, L(kInstallNotDone));
        EXPECT_LT(window.progress, 100);
    }
    // Once the install stands, a cancel comes too late and changes nothing.
    window.Reset(0);
    installer.Install();
    EXPECT_FALSE(installer.CanCancel());
    installer.Cancel();
    ExpectVersion2Installed();
}

TEST_F(InstallRollbackTest, AbortAtAFileLeavesTheEarlierVersionAsItWas) {
    InstallVersion1ThenStartVersion2();
    // A folder in the way of the new file makes its extraction fail.
    platform::CreateFolders(InstallFolder() + "new.txt");
    const Snapshot before = Take();
    window_.answers = {fxaAbort};
    EXPECT_THROW(installer_.Install(), EInstallAborted);
    ExpectSame(before);
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "prog.exe"), "program one");
    EXPECT_EQ(ReadFileBytes(windows_ + kSep + "unistallDemo.exe"), "uninstaller one");
}

TEST_F(InstallRollbackTest, AnEarlierEntrysValuesComeBackAndNewOnesGo) {
    InstallVersion1ThenStartVersion2();
    const std::string key = UninstallKey("Demo");
    system_.keys[key]["Comments"] = TRegistryValue{"Comments", TRegistryType::kString, "mine", 0};
    system_.keys[key].erase("NoRepair");
    const Snapshot before = Take();
    system_.changes = 0;
    system_.failAt = 15;  // the move, two shortcuts, then the twelfth and last value
    EXPECT_ANY_THROW(installer_.Install());
    ExpectSame(before);
    EXPECT_EQ(system_.keys[key].count("NoRepair"), 0u);
    EXPECT_EQ(system_.keys[key]["InstalledFiles"].text,
              record::FormatInstallRecord({{"prog.exe", 11, Crc("program one")},
                                           {"readme.txt", 7, Crc("read me")},
                                           {"tool.exe", 5000, Crc(std::string(5000, 't'))}}));
}

}  // namespace
}  // namespace parcelo::installer
