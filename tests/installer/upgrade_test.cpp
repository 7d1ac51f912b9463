// A second install of a program into its earlier install's folder: the earlier files the new
// version does not bring go when unchanged and stay (told) when changed, a changed file the new
// version replaces is kept beside it, the record, the icon value and the shortcuts follow the
// new version, two programs in one folder keep their own files, and the window proposes the
// folder the program is installed in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/runtime/earlier_install.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/uninstall_entry.h"
#include "tests/installer/installer_fixture.h"

namespace parcelo::installer {
namespace {

using record::TDiskKind;
using testing::ReadFileBytes;
using testing::TSetupSpec;
using testing::WriteFileBytes;

// Each case records one earlier file of size 10 and CRC-32 0x1234 and observes it on disk; an
// empty result means the file lands in none of the three lists. A file the new version brings is
// only copied when it is still a file and has changed, while a file only the earlier version had
// is removed when unchanged and kept in every other case except when it is gone.
TEST(PlanUpgradeTest, DecisionsForEachKindOfEarlierFile) {
    struct Case {
        const char* what;
        bool incoming;       // the new version brings it
        TDiskKind kind;      // what is on disk now
        bool asRecorded;     // size and CRC-32 as recorded
        const char* result;  // "", "remove", "keep" or "copy"
    };
    const Case cases[] = {
        {"in both, unchanged", true, TDiskKind::kFile, true, ""},
        {"in both, changed", true, TDiskKind::kFile, false, "copy"},
        {"in both, gone", true, TDiskKind::kMissing, false, ""},
        {"in both, now a folder", true, TDiskKind::kNotAFile, false, ""},
        {"only earlier, unchanged", false, TDiskKind::kFile, true, "remove"},
        {"only earlier, changed", false, TDiskKind::kFile, false, "keep"},
        {"only earlier, gone", false, TDiskKind::kMissing, false, ""},
        {"only earlier, unreadable", false, TDiskKind::kUnreadable, false, "keep"},
        {"only earlier, now a folder", false, TDiskKind::kNotAFile, false, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record spells the name "Sub\\File.txt" but the observation spells it
        // "sub\\file.txt", so the "only earlier, unchanged" case expecting "remove" shows that
        // observed names are also matched to recorded ones ignoring case.
        const std::vector<record::TInstalledFile> earlier{{"Sub\\File.txt", 10, 0x1234}};
        std::vector<std::string> incoming{"other.txt"};
        if (c.incoming) incoming.push_back("sub\\file.TXT");  // names compared ignoring case
        // A changed file here differs only in size (11 against the recorded 10) with the same
        // CRC-32; the case after the loop covers a difference in CRC-32 alone.
        record::TObservedFile seen{"sub\\file.txt", c.kind, c.asRecorded ? 10u : 11u, 0x1234};
        const TUpgradePlan plan = PlanUpgrade(earlier, incoming, {seen});
        const std::string expected = c.result;
        // All three sizes are checked in every case, so one expected result also rules out the
        // other two lists.
        EXPECT_EQ(plan.remove.size(), expected == "remove" ? 1u : 0u);
        EXPECT_EQ(plan.keep.size(), expected == "keep" ? 1u : 0u);
        EXPECT_EQ(plan.saveCopy.size(), expected == "copy" ? 1u : 0u);
    }
    // A CRC-32 that differs alone makes a file changed; a name not observed is missing.
    EXPECT_EQ(PlanUpgrade({{"a", 1, 1}}, {}, {{"a", TDiskKind::kFile, 1, 2}}).keep.size(), 1u);
    EXPECT_TRUE(PlanUpgrade({{"a", 1, 1}}, {}, {}).remove.empty());
}

TEST(PlanUpgradeTest, FolderComparison) {
    // A trailing separator, forward against back slashes and letter case do not make two folders
    // differ.
    EXPECT_TRUE(SameFolder("C:\\Apps\\Demo\\", "c:/apps/DEMO"));
    // A folder whose name merely starts with the other's name is still another folder.
    EXPECT_FALSE(SameFolder("C:\\Apps\\Demo\\", "C:\\Apps\\Demo2\\"));
}

class UpgradeTest : public InstallerTest {
  protected:
    // After DemoSpec: tool.exe is gone, prog.exe and readme.txt are replaced, new.txt comes.
    static TSetupSpec Version2() {
        TSetupSpec spec;
        spec.files = {{"prog.exe", "program two"}, {"readme.txt", "read me 2"}, {"new.txt", "n"}};
        return spec;
    }
    // Reads the installed-files value that the last install wrote under Demo's uninstall key in
    // the fixture's in-memory registry.
    record::TInstallRecord Record() {
        return record::ParseInstallRecord(
            system_.keys[UninstallKey("Demo")][record::kInstalledFilesValue].text);
    }
};

// Version one adds notes.txt to DemoSpec. Then readme.txt and notes.txt are edited and mine.txt is
// added. Version two drops tool.exe and notes.txt and replaces readme.txt.
TEST_F(UpgradeTest, EarlierFilesGoWhenUnchangedAndStayWhenChanged) {
    TSetupSpec v1 = DemoSpec();
    v1.files["notes.txt"] = "notes";
    Install(v1, InstallFolder());
    WriteFileBytes(InstallFolder() + "readme.txt", "my own readme");
    WriteFileBytes(InstallFolder() + "notes.txt", "my own notes");
    WriteFileBytes(InstallFolder() + "mine.txt", "not the program's");

    // Traced: tool.exe is unchanged and not brought again, so it is removed; notes.txt is changed
    // and not brought, so it is kept; readme.txt is changed and brought, so the edited bytes are
    // saved as readme.txt.bak before being replaced; mine.txt is not in the record, so it is never
    // looked at.
    const TInstallResult result = Install(Version2(), InstallFolder());
    EXPECT_EQ(Listing(InstallFolder()),
              (std::vector<std::string>{"mine.txt", "new.txt", "notes.txt", "prog.exe",
                                        "readme.txt", "readme.txt.bak"}));
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "read me 2");
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt.bak"), "my own readme");
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "notes.txt"), "my own notes");
    EXPECT_EQ(result.removedFiles, (std::vector<std::string>{"tool.exe"}));
    EXPECT_EQ(result.keptFiles, (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(result.savedCopies, (std::vector<std::string>{"readme.txt.bak"}));

    // The record is what is installed now; the shortcut of the program that went, went.
    std::vector<std::string> names;
    // Sorted because the test does not depend on the record's order. The kept notes.txt is absent
    // from the expected list, because the record holds only what this version installed.
    for (const auto& file : Record().files) names.push_back(file.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.txt", "prog.exe", "readme.txt"}));
    // Only the shortcut for prog.exe and the uninstall shortcut remain; tool.exe's shortcut went
    // with the file.
    EXPECT_EQ(Listing(Group()), (std::vector<std::string>{"prog.exe.lnk", L("Удаление Demo.lnk")}));

    TMessageKind kind;
    // The message is the name plus the installed suffix, then the saved-copies note with its
    // names, then the kept-files note with its names, each block separated by a blank line. It
    // stays an information message.
    EXPECT_EQ(installer_.EndingMessage(result, kind),
              "Demo" + L(kInstalledSuffix) + "\n\n" + L(kSavedCopiesNote) + "\nreadme.txt.bak" +
                  "\n\n" + L(kKeptFilesNote) + "\nnotes.txt");
    EXPECT_EQ(kind, TMessageKind::kInformation);
}

TEST_F(UpgradeTest, ACopyKeptTakesAFreeName) {
    Install(DemoSpec(), InstallFolder());
    WriteFileBytes(InstallFolder() + "readme.txt", "changed");
    // With readme.txt.bak already taken, the saved copy moves on to the next numbered name, and
    // the existing copy is left untouched.
    WriteFileBytes(InstallFolder() + "readme.txt.bak", "an older copy");
    const TInstallResult result = Install(DemoSpec(), InstallFolder());
    EXPECT_EQ(result.savedCopies, (std::vector<std::string>{"readme.txt.bak2"}));
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt.bak2"), "changed");
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt.bak"), "an older copy");
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "read me");
}

TEST_F(UpgradeTest, AnEmptiedFolderOfTheEarlierVersionGoes) {
    TSetupSpec v1 = DemoSpec();
    v1.files.erase("readme.txt");
    Install(v1, InstallFolder());
    // The record as a version with a file in a folder would have written it.
    platform::CreateFolders(InstallFolder() + "docs");
    WriteFileBytes(InstallFolder() + "docs" + kSep + "guide.txt", "guide");
    // A reference, so that the rewritten record goes back into the fixture's registry before the
    // next install reads it.
    auto& value = system_.keys[UninstallKey("Demo")][record::kInstalledFilesValue];
    auto files = record::ParseInstallRecord(value.text).files;
    // The size 5 and the CRC of the real bytes make docs\\guide.txt read as unchanged, so the
    // upgrade removes it and the then-empty docs folder goes as well.
    files.push_back({"docs\\guide.txt", 5, Crc("guide")});
    value.text = record::FormatInstallRecord(files);
    const TInstallResult result = Install(DemoSpec(), InstallFolder());
    EXPECT_EQ(result.removedFiles, (std::vector<std::string>{"docs\\guide.txt"}));
    EXPECT_FALSE(platform::FolderExists(InstallFolder() + "docs"));
}

TEST_F(UpgradeTest, WithoutAProgramFileTheIconValueGoes) {
    Install(DemoSpec(), InstallFolder());
    ASSERT_EQ(system_.keys[UninstallKey("Demo")].count(kDisplayIconValue), 1u);
    // Version three carries no .exe file, so both programs are removed as unchanged and the icon
    // value is dropped.
    TSetupSpec v3;
    v3.files = {{"readme.txt", "read me"}};
    Install(v3, InstallFolder());
    EXPECT_EQ(system_.keys[UninstallKey("Demo")].count(kDisplayIconValue), 0u);
    EXPECT_EQ(Listing(InstallFolder()), (std::vector<std::string>{"readme.txt"}));
    EXPECT_EQ(Listing(Group()), (std::vector<std::string>{L("Удаление Demo.lnk")}));
}

TEST_F(UpgradeTest, TwoProgramsInOneFolderKeepTheirOwnFiles) {
    TSetupSpec other;
    other.name = "Other";
    other.files = {{"other.exe", "other"}, {"shared.txt", "other's"}};
    Install(other, InstallFolder());
    // A copy taken by value, so the comparisons below would catch any change the two Demo installs
    // make to Other's key.
    const auto otherKey = system_.keys[UninstallKey("Other")];
    Install(DemoSpec(), InstallFolder());
    TSetupSpec v2 = DemoSpec();
    v2.files = {{"prog.exe", "program two"}};
    // Demo's upgrade removes only files in Demo's own record, so Other's files in the same folder
    // stay, even though tool.exe goes.
    Install(v2, InstallFolder());
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "other.exe"), "other");
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "shared.txt"), "other's");
    EXPECT_FALSE(platform::FileExists(InstallFolder() + "tool.exe"));
    EXPECT_EQ(system_.keys[UninstallKey("Other")].size(), otherKey.size());
    EXPECT_EQ(system_.keys[UninstallKey("Other")][record::kInstalledFilesValue].text,
              otherKey.at(record::kInstalledFilesValue).text);
}

TEST_F(UpgradeTest, AnEarlierInstallElsewhereIsLeftAlone) {
    Install(DemoSpec(), InstallFolder());
    const std::string elsewhere = folder_ / "elsewhere" + kSep;
    TSetupSpec v2 = DemoSpec();
    v2.files.erase("tool.exe");
    // The earlier install's folder is not the same as the new target, so nothing is planned
    // against it and its tool.exe stays.
    const TInstallResult result = Install(v2, elsewhere);
    EXPECT_TRUE(result.removedFiles.empty());
    EXPECT_TRUE(platform::FileExists(InstallFolder() + "tool.exe"));
}

TEST_F(UpgradeTest, TheInstalledFolderIsProposedAndTheCommandLineFolderWins) {
    const std::string folder = folder_ / "chosen" + kSep;
    Install(DemoSpec(), folder);
    // Start-up proposes the recorded install folder, shown without its trailing separator.
    StartUp(DemoSpec());
    EXPECT_EQ(window_.folder, folder_ / "chosen");
    // A /D= folder on the command line takes precedence over the recorded one.
    system_.commandLine = "Setup.exe /D=" + folder_ / "given";
    StartUp(DemoSpec());
    EXPECT_EQ(window_.folder, folder_ / "given");
}

}  // namespace
}  // namespace parcelo::installer
