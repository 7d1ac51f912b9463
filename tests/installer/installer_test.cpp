// The installer runtime with a fake window and a fake system: start-up (name, caption,
// description, proposed folder, failures, the private temporary folder) and the install
// (folders, the uninstaller and its move, shortcuts, the uninstall entry and the install record,
// the answers to the failure question, the cursor).
#include "installer/runtime/installer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/runtime/folder_text.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/uninstall_entry.h"
#include "platform/exception.h"
#include "tests/installer/installer_fixture.h"

namespace parcelo::installer {
namespace {

using testing::ReadFileBytes;
using testing::TSetupSpec;
using testing::WriteFileBytes;

// ---- Start-up ----

TEST_F(InstallerTest, StartUpShowsNameCaptionDescriptionAndProposedFolder) {
    // A Start menu on C: makes C: the drive of the proposed folder under Program Files, with the
    // program's name appended.
    system_.shellFolders["Programs"] = "C:\\Users\\u\\Start Menu\\Programs";
    TSetupSpec spec;
    spec.name = L("Моя программа");
    spec.description = L("Первая строкаВторая");
    StartUp(spec);
    EXPECT_TRUE(installer_.Ready());
    EXPECT_EQ(window_.name, L("Моя программа"));
    EXPECT_EQ(window_.caption, "Setup: " + L("Моя программа"));
    EXPECT_EQ(window_.description, L("Первая строкаВторая"));
    EXPECT_EQ(window_.folder, "C:\\Program Files" + kSep + L("Моя программа"));
    // Start-up leaves the progress at zero and the status at the unpacking text.
    EXPECT_EQ(window_.progress, 0);
    EXPECT_EQ(window_.status, L("Распаковка файлов..."));
}

// The drive comes from the Start menu folder only when that folder starts with a drive letter. A
// network or relative value takes the system drive, and a missing or empty value takes the drive
// of the system's own Programs folder.
TEST_F(InstallerTest, ProposedFolderTakesTheStartMenuDriveOrElseTheSystemDrive) {
    struct Case {
        const char* what;
        std::optional<std::string> programs;
        std::string expected;  // before "Program Files"
    };
    const Case cases[] = {
        {"Start menu on C:", "C:\\Documents\\Start Menu\\Programs", "C:\\"},
        {"Start menu on D:", "D:\\Profiles\\u\\Programs", "D:\\"},
        {"network Start menu", "\\\\srv\\profiles\\u\\Programs", "E:\\"},
        {"relative value", "Programs", "E:\\"},
        // Missing: the system's own Start menu, here on F:.
        {"value missing", std::nullopt, "F:\\"},
        {"value empty", "", "F:\\"},
    };
    // A different drive for each source, so each case shows which one was chosen: E: for the
    // system drive, F: for the system's Programs folder.
    system_.knownFolders[TKnownFolder::kSystemDrive] = "E:\\";
    system_.knownFolders[TKnownFolder::kPrograms] = "F:\\Known\\Programs";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts up again, so the proposed folder is worked out afresh from this value.
        system_.shellFolders["Programs"] = c.programs;
        StartUp(TSetupSpec{});
        EXPECT_EQ(window_.folder, c.expected + "Program Files" + kSep + "Demo");
    }
}

// An empty name leaves the bare caption prefix, and the proposed folder is Program Files with its
// final separator.
TEST_F(InstallerTest, EmptyNameGivesBareCaptionAndProgramFilesFolder) {
    system_.shellFolders["Programs"] = "C:\\Start\\Programs";
    TSetupSpec spec;
    spec.name = "";
    StartUp(spec);
    EXPECT_EQ(window_.caption, "Setup: ");
    EXPECT_EQ(window_.folder, "C:\\Program Files" + kSep);
    // Such a name cannot name a Start-menu group or a registry key: no install from it.
    window_.folder = InstallFolder();
    EXPECT_FALSE(installer_.CheckInstall());
    // The refusal is exactly one warning, and CheckInstall returns false rather than throwing.
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].kind, TMessageKind::kWarning);
}

// Whatever start-up puts under `tempRoot` is gone once it returns.
TEST_F(InstallerTest, StartUpLeavesNothingInTheTemporaryFolder) {
    StartUp(TSetupSpec{});
    EXPECT_TRUE(Listing(system_.tempRoot).empty());
}

// Both broken setups must throw from StartUp, leave Ready false and leave no temporary files.
// CheckInstall must then refuse with the start-up failure text.
TEST_F(InstallerTest, FailedStartUpsLeaveNothingBehindAndDisableTheInstall) {
    struct Case {
        const char* what;
        std::string setupBytes;  // empty: a setup whose archive lacks "parcelo.ini"
    };
    // An archive without "parcelo.ini": the files of a real setup, minus the profile.
    const std::string noProfile = folder_ / "noprofile.zip";
    {
        // A one-file archive packed relative to the temporary folder, so its only entry is
        // prog.exe and it has no profile.
        const std::string file = folder_ / "prog.exe";
        WriteFileBytes(file, "program");
        TZipArchiver archiver("Archiver");
        archiver.FileName = noProfile;
        archiver.Open(kZAModeCreate);
        archiver.BaseDir = std::string(folder_.Path());
        archiver.Add(file);
        archiver.Close();
    }
    const Case cases[] = {
        {"no archive at all", "MZ just a program"},
        {"an archive without parcelo.ini", "MZ stub" + ReadFileBytes(noProfile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system_.executable = folder_ / "broken.exe";
        WriteFileBytes(system_.executable, c.setupBytes);
        // A fresh window per case, so the name and the message count checked below belong to this
        // start-up only.
        window_ = testing::TFakeInstallWindow{};
        EXPECT_ANY_THROW(installer_.StartUp());
        EXPECT_FALSE(installer_.Ready());
        EXPECT_TRUE(Listing(system_.tempRoot).empty());
        // The design-time texts stay, and nothing may be installed from them.
        EXPECT_EQ(window_.name, "Установка");
        EXPECT_FALSE(installer_.CheckInstall());
        ASSERT_EQ(window_.messages.size(), 1u);
        // After a failed start-up, CheckInstall shows the start-up failure text instead of
        // checking the folder.
        EXPECT_EQ(window_.messages[0].text, L(kStartUpFailed));
    }
}

// A stand-in of the same length for the `index`th extra name, packed under it and put back into
// the archive's bytes afterwards (headers and directory alike): neither the engine nor Windows
// would write a file named "app.exe." or "nul.txt" to pack.
std::string StandIn(size_t index, const std::string& name) {
    // Example: index 0 and "nul.txt" repeat "Q0Z" over seven characters, giving "Q0ZQ0ZQ". Slashes
    // are kept, so "lib./x.dll" with index 1 becomes "Q1ZQ/ZQ1ZQ" and its folder part stays a
    // folder.
    const std::string pattern = "Q" + std::to_string(index) + "Z";
    std::string standIn = name;
    for (size_t at = 0; at < name.size(); ++at)
        if (name[at] != '/') standIn[at] = pattern[at % pattern.size()];
    return standIn;
}

// The index counts the entries of `extra` in the same order as SetupWithEntries does. Both walk
// the same std::map, so each name meets the same pattern twice.
std::string WithNamesPutBack(std::string bytes, const std::map<std::string, std::string>& extra) {
    size_t index = 0;
    for (const auto& entry : extra) {
        const std::string packed = StandIn(index++, entry.first);
        // Every occurrence is replaced, because a ZIP names each entry both in its local header
        // and in the central directory. The equal lengths keep every offset and size valid. The
        // search resumes just after the name written.
        for (size_t at = bytes.find(packed); at != std::string::npos;
             at = bytes.find(packed, at + packed.size()))
            bytes.replace(at, packed.size(), entry.first);
    }
    return bytes;
}

// The setup program of `spec` with the files `extra` (stored name -> content) added to its
// archive: names Create Setup itself would refuse to pack.
std::string SetupWithEntries(const testing::TTempFolder& folder, const TSetupSpec& spec,
                             const std::map<std::string, std::string>& extra) {
    // The setup is made normally first, then its archive is unpacked into `sources` so the extra
    // files can be added beside the real ones.
    const std::string made = testing::MakeSetup(folder, spec, "made.exe");
    const std::string sources = folder / "entries";
    platform::CreateFolders(sources);
    TZipArchiver archiver("Archiver");
    archiver.FileName = made;
    archiver.OpenReadOnly();
    archiver.BaseDir = sources;
    archiver.Extract("*.*", kZAAnyFile, "");
    archiver.Close();
    size_t index = 0;
    for (const auto& [name, content] : extra) {
        // Each extra file is written under its pattern name; CreateFolders first makes any folder
        // part left by a kept slash.
        const std::string path = sources + kSep + StandIn(index++, name);
        platform::CreateFolders(std::string(platform::ExtractFilePath(path)));
        WriteFileBytes(path, content);
    }
    const std::string zip = folder / "entries.zip";
    archiver.FileName = zip;
    archiver.Open(kZAModeCreate);
    archiver.BaseDir = sources;
    // Everything is packed afresh into a new zip whose names are still the pattern names until
    // they are put back.
    archiver.Add(sources + kSep + "*.*");
    archiver.Close();
    const std::string setup = folder / "hostile.exe";
    // The MZ prefix is put in front, and the real names go back into the bytes, giving an archive
    // that holds names which could not have been written to disk to pack.
    WriteFileBytes(setup, "MZ stub" + WithNamesPutBack(ReadFileBytes(zip), extra));
    return setup;
}

// Each bad name sits beside a good entry. Start-up must reject the whole setup with the bad-name
// text around that name and set the wrong-use exit code. The temporary root must stay empty.
TEST_F(InstallerTest, EntryNamesWindowsWouldChangeRefuseTheSetupBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"final point: Windows writes app.exe", "app.exe."},
        {"final blank: Windows writes app.exe", "app.exe "},
        {"folder ending in a point", "lib./x.dll"},
        {"device name", "nul.txt"},
        {"character Windows forbids", "a?b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own per case, so one case's made files and entries do not mix with the
        // next.
        testing::TTempFolder made;
        system_.executable =
            SetupWithEntries(made, DemoSpec(), {{"app.exe", "good"}, {c.name, "evil"}});
        window_ = testing::TFakeInstallWindow{};
        try {
            installer_.StartUp();
            ADD_FAILURE() << "start-up accepted " << c.name;
        } catch (const platform::Exception& error) {
            // The message quotes the entry name exactly as stored in the archive.
            EXPECT_EQ(std::string(error.what()), L(kBadEntryName) + c.name + L(kBadEntryNameEnd));
        }
        EXPECT_FALSE(installer_.Ready());
        EXPECT_EQ(installer_.ExitCode(), kExitWrongUse);
        EXPECT_TRUE(Listing(system_.tempRoot).empty());
        EXPECT_FALSE(installer_.CheckInstall());
    }
}

TEST_F(InstallerTest, StartUpTakesOnlyTheTopLevelProfile) {
    // A program may ship a "parcelo.ini" of its own in a folder: start-up leaves it packed, and
    // the install writes it as one of the program's files.
    system_.executable =
        SetupWithEntries(folder_, DemoSpec(), {{"conf/parcelo.ini", "the program's own"}});
    installer_.StartUp();
    EXPECT_TRUE(installer_.Ready());
    // The name shown comes from the top-level profile; the nested file is not read at start-up.
    EXPECT_EQ(window_.name, "Demo");
    EXPECT_TRUE(Listing(system_.tempRoot).empty());
    window_.folder = InstallFolder();
    ASSERT_TRUE(installer_.CheckInstall());
    installer_.Install();
    // The nested file lands under conf in the install folder with its bytes unchanged.
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "conf" + kSep + "parcelo.ini"), "the program's own");
}

// With no temporary root, start-up has nowhere to unpack and throws platform::Exception.
TEST_F(InstallerTest, StartUpWithoutTemporaryFolderIsAnError) {
    system_.executable = testing::MakeSetup(folder_, TSetupSpec{});
    system_.tempRoot.clear();
    EXPECT_THROW(installer_.StartUp(), platform::Exception);
    EXPECT_FALSE(installer_.Ready());
}

// ---- Folders ----

TEST_F(InstallerTest, WindowsFolderComesFromFontsOrElseFromTheSystem) {
    // The Windows folder is the parent of the Fonts folder when that folder's last name is Fonts
    // in any case, with or without a final separator. Otherwise it is the system's Windows folder
    // with a separator added.
    struct Case {
        const char* what;
        std::optional<std::string> fonts;
        std::string expected;
    };
    system_.knownFolders[TKnownFolder::kWindows] = "C:\\Windows";
    const Case cases[] = {
        {"fonts folder", "D:\\WINNT\\Fonts", "D:\\WINNT\\"},
        {"fonts folder with separator", "D:\\WINNT\\FONTS\\", "D:\\WINNT\\"},
        {"value missing", std::nullopt, "C:\\Windows" + kSep},
        {"value empty", "", "C:\\Windows" + kSep},
        {"not a fonts folder", "D:\\Shared\\Type", "C:\\Windows" + kSep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system_.shellFolders["Fonts"] = c.fonts;
        // WindowsFolder reads the fake system directly, so no start-up is needed.
        EXPECT_EQ(WindowsFolder(system_), c.expected);
    }
}

TEST_F(InstallerTest, ProgramsFolderFallsBackToTheSystemsStartMenu) {
    system_.knownFolders[TKnownFolder::kPrograms] = "C:\\Known\\Programs";
    system_.shellFolders["Programs"] = std::nullopt;
    // The system's Programs folder gets a separator appended; a Start menu value that is there is
    // returned as it stands, its final separator included.
    EXPECT_EQ(ProgramsFolder(system_), "C:\\Known\\Programs" + kSep);
    system_.shellFolders["Programs"] = "D:\\Menu\\Programs\\";
    EXPECT_EQ(ProgramsFolder(system_), "D:\\Menu\\Programs\\");
}

// A folder text typed into the box, and what checking it must give.
struct FolderCase {
    // Put into the folder box just as typed.
    std::string text;
    std::string message;  // the warning shown; empty: accepted
    std::string shown;    // the box afterwards; empty: the text without its blanks
};

// Runs CheckInstall on each case in turn within one start-up. The messages are cleared first, so
// exactly one warning or none is counted for that case.
class FolderCheckTest : public InstallerTest {
  protected:
    // The array size is a template parameter so a plain array of cases can be passed as it is.
    template <std::size_t N>
    void CheckFolders(const FolderCase (&cases)[N]) {
        for (const FolderCase& c : cases) {
            SCOPED_TRACE(c.text);
            window_.folder = c.text;
            window_.messages.clear();
            EXPECT_EQ(installer_.CheckInstall(), c.message.empty());
            // The box shows the trimmed text, or the resolved folder where a case gives one.
            EXPECT_EQ(window_.folder, c.shown.empty() ? TrimFolderText(c.text) : c.shown);
            if (c.message.empty()) {
                EXPECT_TRUE(window_.messages.empty());
            } else {
                ASSERT_EQ(window_.messages.size(), 1u);
                EXPECT_EQ(window_.messages[0].text, c.message);
                EXPECT_EQ(window_.messages[0].kind, TMessageKind::kWarning);
            }
        }
    }
};

// Relative texts and folder names ending in a blank or a point are refused. "." and ".." parts and
// doubled separators are resolved before the length check, so it is the resolved folder that must
// fit.
TEST_F(FolderCheckTest, FolderTextIsRefusedBeforeAnythingIsWritten) {
    StartUp(TSetupSpec{});  // its longest name: "unistallDemo.exe", 16 characters
    const std::string base = InstallFolder();
    // Exactly as long as a path of the install may be, and one character more.
    const std::string longest = base + std::string(kMaxInstalledPath - 17 - base.size(), 'a');
    // The next-to-last text is five characters longer than `longest` (x, a separator, two points,
    // a separator). It resolves to `longest`, so it is accepted and shown as `longest`.
    const FolderCase cases[] = {
        {"", L(kFolderNeeded), ""},
        {"   ", L(kFolderNeeded), ""},
        {"Apps", L(kFolderNeeded), ""},
        {"Apps\\Demo", L(kFolderNeeded), ""},
        {base + "Demo \\x", L(kFolderNameEndsBadly) + "Demo " + L("»."), ""},
        {base + "Demo.", L(kFolderNameEndsBadly) + "Demo." + L("»."), ""},
        {base + "Demo..\\", L(kFolderNameEndsBadly) + "Demo.." + L("»."), ""},
        // What the files would really go into is checked, shown and recorded.
        {base + "x" + kSep + ".." + kSep + "." + kSep + "Demo", "", base + "Demo"},
        {base + "x" + kSep + kSep + "Demo" + kSep, "", base + "x" + kSep + "Demo" + kSep},
        {longest, "", ""},
        {longest + "a", L(kFolderTooLong), ""},
        {base + "x" + kSep + ".." + kSep + std::string(longest.size() - base.size(), 'a'), "",
         longest},
        {base + "Demo", "", ""},
    };
    CheckFolders(cases);
    // No case creates the install folder: the check only reads.
    EXPECT_FALSE(platform::FolderExists(base));
}

#ifdef _WIN32
// A folder the uninstaller would refuse to work in is refused before anything is written:
// installed there, the program could never be removed again.
TEST_F(FolderCheckTest, FoldersTheUninstallerRefusesAreRefused) {
    StartUp(TSetupSpec{});
    const std::string base = InstallFolder();
    system_.protectedFolders = {{"C:\\Windows", true}, {base + "Profile", false}};
    // "Short" is another name of the Windows folder, "Link" leads into it.
    system_.otherForms[base + "Short\\"] = {"C:\\Windows\\"};
    system_.otherForms[base + "Link\\Demo\\"] = {"C:\\Windows\\System32\\Demo\\"};
    // The expected warning: the reason, the folder as shown, then the request to pick another.
    auto refused = [](const char* why, const std::string& shown) {
        return L(why) + shown + L(kFolderPickAnother);
    };
    // Drive and share roots are refused, and a forward slash is shown as a backslash. A parent of
    // a protected folder is refused. The other forms of a folder are checked as well as the typed
    // one.
    const FolderCase cases[] = {
        {"C:\\", refused(kFolderIsRoot, "C:\\"), ""},
        {"c:/", refused(kFolderIsRoot, "c:\\"), "c:\\"},
        {"D:\\Apps\\..", refused(kFolderIsRoot, "D:\\"), "D:\\"},
        {"\\\\server\\share", refused(kFolderIsRoot, "\\\\server\\share"), ""},
        {"\\\\server\\share\\Demo", "", ""},
        {"C:\\Windows", refused(kFolderIsProtected, "C:\\Windows"), ""},
        {"C:\\WINDOWS\\Demo\\", refused(kFolderIsProtected, "C:\\WINDOWS\\Demo\\"), ""},
        {base + "Profile", refused(kFolderIsProtected, base + "Profile"), ""},
        {base, refused(kFolderIsProtected, base), ""},  // above a protected folder
        {base + "Profile\\Demo", "", ""},
        {base + "Short", refused(kFolderIsProtected, base + "Short"), ""},
        {base + "Link\\Demo\\", refused(kFolderIsProtected, base + "Link\\Demo\\"), ""},
        {base + "a|b", refused(kFolderNotUsable, base + "a|b"), ""},
        {base + "Demo", "", ""},
    };
    CheckFolders(cases);
    EXPECT_FALSE(platform::FolderExists(base));
}
#endif

TEST_F(InstallerTest, BlanksAroundTheFolderTextAreDropped) {
    // Blanks before and after are dropped, and the folder name itself stays Demo.
    const TInstallResult result = Install(DemoSpec(), "  " + InstallFolder() + "Demo  ");
    EXPECT_EQ(window_.folder, InstallFolder() + "Demo");
    // The result and the registry carry the folder with its final separator; the box carries it
    // without one.
    EXPECT_EQ(result.installFolder, InstallFolder() + "Demo" + kSep);
    // Only the Demo folder is made under the install folder.
    EXPECT_EQ(Listing(InstallFolder()), std::vector<std::string>{"Demo"});
    ASSERT_NE(Value("InstallLocation"), nullptr);
    EXPECT_EQ(Value("InstallLocation")->text, InstallFolder() + "Demo" + kSep);
}

// ---- The install ----

TEST_F(InstallerTest, FolderTextWithAndWithoutFinalSeparatorInstallsAlike) {
    // Both spellings must give the same result folder, file list, registry value and current
    // folder.
    for (const bool withSeparator : {false, true}) {
        SCOPED_TRACE(withSeparator);
        // The written-value list is emptied so Value finds this round's InstallLocation, not the
        // one from the round before.
        system_.registry.clear();
        std::string text = InstallFolder();
        if (!withSeparator) text.pop_back();
        const TInstallResult result = Install(DemoSpec(), text);
        EXPECT_EQ(result.installFolder, InstallFolder());
        EXPECT_EQ(Listing(InstallFolder()),
                  (std::vector<std::string>{"prog.exe", "readme.txt", "tool.exe"}));
        ASSERT_NE(Value("InstallLocation"), nullptr);
        EXPECT_EQ(Value("InstallLocation")->text, InstallFolder());
        // The last change of current folder made by the install is into the install folder.
        EXPECT_EQ(system_.currentFolders.back(), InstallFolder());
        // Removed so the second round installs into a folder that does not exist yet.
        std::filesystem::remove_all(InstallFolder());
    }
}

TEST_F(InstallerTest, InstallWithUninstallerMovesItAndMakesTheGroup) {
    const TInstallResult result = Install(DemoSpec(), InstallFolder());
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "prog.exe"), "program one");
    // The profile is read at start-up but never written to the install folder.
    EXPECT_FALSE(platform::FileExists(InstallFolder() + "parcelo.ini"));
    // The uninstaller is extracted into the install folder and moved out into the Windows folder,
    // so no copy is left behind.
    EXPECT_FALSE(platform::FileExists(InstallFolder() + "unistallDemo.exe"));
    const std::string moved = windows_ + kSep + "unistallDemo.exe";
    EXPECT_EQ(ReadFileBytes(moved), "uninstaller bytes");
    EXPECT_TRUE(result.uninstallerMoved);
    EXPECT_EQ(result.uninstallerPath, moved);
    // Program files are the .exe files of the install folder, so readme.txt is not among them.
    EXPECT_EQ(result.programFiles, (std::vector<std::string>{"prog.exe", "tool.exe"}));

    const std::string removal = L("Удаление Demo.lnk");
    EXPECT_EQ(Listing(Group()),
              (std::vector<std::string>{"prog.exe.lnk", "tool.exe.lnk", removal}));
    // The fake shortcut holds the target and the working folder joined by |. Program shortcuts
    // work in the install folder, and the removal shortcut in the Windows folder.
    EXPECT_EQ(ReadFileBytes(Group() + kSep + "prog.exe.lnk"),
              InstallFolder() + "prog.exe|" + InstallFolder());
    EXPECT_EQ(ReadFileBytes(Group() + kSep + removal), moved + "|" + windows_ + kSep);

    // The last status is the registration text, after a status for each unpacked file.
    EXPECT_EQ(window_.statuses.back(), L("Регистрация компонентов..."));
    EXPECT_NE(
        std::find(window_.statuses.begin(), window_.statuses.end(), L("Распаковка: ") + "tool.exe"),
        window_.statuses.end());
    // A finished install shows full progress and disables the folder box.
    EXPECT_EQ(window_.progress, 100);
    EXPECT_FALSE(window_.folderEnabled);
    EXPECT_TRUE(window_.busy);  // the stub's ending gives the normal cursor back
    EXPECT_EQ(system_.slept, 999);
    TMessageKind kind;
    // A clean install gives an information message made of the name and the success text.
    EXPECT_EQ(installer_.EndingMessage(result, kind), "Demo" + L(" успешно установлена!"));
    EXPECT_EQ(kind, TMessageKind::kInformation);
}

TEST_F(InstallerTest, UninstallEntryHasEveryValueInOrderAndForm) {
    system_.executable = testing::MakeSetup(folder_, DemoSpec());
    // The setup program's write time is the distribution date, shown as day.month.year.
    platform::SetLastWriteTime(system_.executable, platform::TLocalTime{2023, 11, 5, 14, 7, 9, 0});
    // The first program file's version is the program's; the second one's is not asked for.
    system_.fileVersions[InstallFolder() + "prog.exe"] = "2.5.0.17";
    system_.fileVersions[InstallFolder() + "tool.exe"] = "9.9.9.9";
    installer_.StartUp();
    window_.folder = InstallFolder();
    installer_.Install();

    // Fourteen values, in exactly this order, all under the program's Uninstall key.
    EXPECT_EQ(RegistryNames(),
              (std::vector<std::string>{
                  "DisplayName", "UninstallString", "InstallDate", "InstallLocation", "DistrDate",
                  "Publisher", "QuietUninstallString", "InstalledFiles", "DisplayIcon",
                  "DisplayVersion", "URLInfoAbout", "EstimatedSize", "NoModify", "NoRepair"}));
    for (const auto& written : system_.registry)
        EXPECT_EQ(written.key, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo");
    const std::string uninstaller = windows_ + kSep + "unistallDemo.exe";
    EXPECT_EQ(Value("DisplayName")->text, "Demo");
    // The uninstaller path is quoted; the quiet form adds /S after the quotes.
    EXPECT_EQ(Value("UninstallString")->text, "\"" + uninstaller + "\"");
    EXPECT_EQ(Value("QuietUninstallString")->text, "\"" + uninstaller + "\" /S");
    EXPECT_EQ(Value("InstallDate")->text, "20240201");
    EXPECT_EQ(Value("InstallLocation")->text, InstallFolder());
    EXPECT_EQ(Value("DistrDate")->text, "05.11.2023");
    EXPECT_EQ(Value("Publisher")->text, "parcelo.example");
    EXPECT_EQ(Value("DisplayIcon")->text, "\"" + InstallFolder() + "prog.exe\"");
    EXPECT_EQ(Value("DisplayVersion")->text, "2.5.0.17");
    EXPECT_EQ(Value("URLInfoAbout")->text, "https://parcelo.example/");
    for (const char* name :
         {"DisplayName", "UninstallString", "InstallDate", "InstallLocation", "DistrDate",
          "Publisher", "QuietUninstallString", "DisplayIcon", "DisplayVersion", "URLInfoAbout"})
        EXPECT_EQ(Value(name)->type, TRegistryType::kString) << name;
    // A DWORD in kilobytes: 5018 bytes divided by 1024 is about 4.9, rounded up to 5.
    EXPECT_EQ(Value("EstimatedSize")->type, TRegistryType::kDword);
    EXPECT_EQ(Value("EstimatedSize")->number, 5u);  // 11 + 5000 + 7 bytes, rounded up
    EXPECT_EQ(Value("NoModify")->number, 1u);
    EXPECT_EQ(Value("NoRepair")->number, 1u);

    // The record names what the install wrote, never the profile nor the uninstaller.
    const TRegistryValue* files = Value("InstalledFiles");
    ASSERT_EQ(files->type, TRegistryType::kMultiString);
    // Parsed back and sorted before comparing, since this test does not fix the line order.
    const record::TInstallRecord read = record::ParseInstallRecord(files->text);
    EXPECT_TRUE(read.rejected.empty());
    std::vector<std::string> lines;
    for (const auto& file : read.files) lines.push_back(record::FormatRecordLine(file));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         record::FormatRecordLine({"prog.exe", 11, Crc("program one")}),
                         record::FormatRecordLine({"readme.txt", 7, Crc("read me")}),
                         record::FormatRecordLine({"tool.exe", 5000, Crc(std::string(5000, 't'))}),
                     }));
}

// The record of a large install: every file once, in extraction order, with its own size and
// CRC-32 (names are matched through a hash set, so a large count stays cheap).
TEST_F(InstallerTest, RecordOfManyFilesNamesEachOnce) {
    constexpr int kFiles = 1500;
    TSetupSpec spec;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        // Four-digit names make name order match number order, so entry i of the record must be
        // file i.
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        spec.files[name] = std::to_string(i);
    }
    Install(spec, InstallFolder());
    const record::TInstallRecord read = record::ParseInstallRecord(Value("InstalledFiles")->text);
    EXPECT_TRUE(read.rejected.empty());
    // The count equals the number of files exactly, so no name appears twice.
    ASSERT_EQ(read.files.size(), static_cast<size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        const std::string content = std::to_string(i);
        EXPECT_EQ(read.files[i].name, name);
        EXPECT_EQ(read.files[i].size, content.size());
        EXPECT_EQ(read.files[i].crc32, Crc(content));
    }
}

TEST_F(InstallerTest, DateTexts) {
    // The install date is the year, month and day as eight digits.
    EXPECT_EQ(InstallDateText({2024, 2, 1, 0, 0, 0, 0}), "20240201");
    EXPECT_EQ(InstallDateText({1999, 12, 31, 23, 59, 59, 0}), "19991231");
    // Short date and long time, cut before the first blank; midnight has no time part.
    EXPECT_EQ(DistrDateText("01.02.2024", "10:20:30", {2024, 2, 1, 10, 20, 30, 0}), "01.02.2024");
    EXPECT_EQ(DistrDateText("01.02.2024", "0:00:00", {2024, 2, 1, 0, 0, 0, 0}), "01.02.2024");
    // A short date containing a blank is cut before it, leaving only "1".
    EXPECT_EQ(DistrDateText("1 Feb 2024", "0:00:00", {2024, 2, 1, 0, 0, 0, 0}), "1");
}

TEST_F(InstallerTest, InstallWithoutUninstallerWritesNoEntry) {
    TSetupSpec spec = DemoSpec();
    // Without the uninstaller, no uninstall entry is written and the result has no uninstaller
    // path. The group gets no removal shortcut.
    spec.withUninstaller = false;
    const TInstallResult result = Install(spec, InstallFolder());
    EXPECT_TRUE(system_.registry.empty());
    EXPECT_TRUE(result.uninstallerPath.empty());
    EXPECT_EQ(Listing(Group()), (std::vector<std::string>{"prog.exe.lnk", "tool.exe.lnk"}));
    EXPECT_FALSE(platform::FileExists(windows_ + kSep + "unistallDemo.exe"));
}

TEST_F(InstallerTest, FailedMoveLeavesTheUninstallerWorkingInTheInstallFolder) {
    system_.failMove = true;
    const TInstallResult result = Install(DemoSpec(), InstallFolder());
    // When the move fails, the uninstaller stays in the install folder. The entry and the removal
    // shortcut point there, and the shortcut works in the install folder.
    const std::string kept = InstallFolder() + "unistallDemo.exe";
    EXPECT_FALSE(result.uninstallerMoved);
    EXPECT_EQ(result.uninstallerPath, kept);
    EXPECT_TRUE(platform::FileExists(kept));
    EXPECT_EQ(Value("UninstallString")->text, "\"" + kept + "\"");
    EXPECT_EQ(ReadFileBytes(Group() + kSep + L("Удаление Demo.lnk")), kept + "|" + InstallFolder());
    // Not a program file: no shortcut of its own, not the program list's icon.
    EXPECT_EQ(result.programFiles, (std::vector<std::string>{"prog.exe", "tool.exe"}));
    EXPECT_FALSE(platform::FileExists(Group() + kSep + "unistallDemo.exe.lnk"));
    EXPECT_EQ(Value("DisplayIcon")->text, "\"" + InstallFolder() + "prog.exe\"");
    // A program file without a version resource: the list shows no version.
    EXPECT_EQ(Value("DisplayVersion"), nullptr);
    EXPECT_EQ(Value("URLInfoAbout")->text, "https://parcelo.example/");
    // The record still names only the three files from the spec, not the uninstaller.
    EXPECT_EQ(record::ParseInstallRecord(Value("InstalledFiles")->text).files.size(), 3u);
}

TEST_F(InstallerTest, OnlyTheUninstallerItselfGetsTheRemovalShortcut) {
    TSetupSpec spec = DemoSpec();
    // A name that only starts like the uninstaller's is an ordinary program file with a shortcut
    // of its own; a .txt of the uninstaller's name is no program file.
    spec.files["unistall_old.exe"] = "old";
    spec.files["UnistallDemo.txt"] = "notes";
    const TInstallResult result = Install(spec, InstallFolder());
    EXPECT_EQ(Listing(Group()),
              (std::vector<std::string>{"prog.exe.lnk", "tool.exe.lnk", "unistall_old.exe.lnk",
                                        L("Удаление Demo.lnk")}));
    EXPECT_EQ(ReadFileBytes(Group() + kSep + "unistall_old.exe.lnk"),
              InstallFolder() + "unistall_old.exe|" + InstallFolder());
    EXPECT_EQ(result.programFiles,
              (std::vector<std::string>{"prog.exe", "tool.exe", "unistall_old.exe"}));
}

TEST_F(InstallerTest, UninstallerNameIsMatchedIgnoringCase) {
    TSetupSpec spec = DemoSpec();
    spec.name = L("Программа");
    const TInstallResult result = Install(spec, InstallFolder());
    EXPECT_TRUE(result.uninstallerMoved);
    // The uninstaller is named "unistall" plus the program name plus .exe; the removal shortcut's
    // name carries the program name too.
    EXPECT_TRUE(platform::FileExists(windows_ + kSep + "unistall" + L("Программа") + ".exe"));
    EXPECT_TRUE(platform::FileExists(Group(L("Программа")) + kSep + L("Удаление Программа.lnk")));
}

TEST_F(InstallerTest, FinishStartsTheOnlyProgramFileFromTheInstallFolder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        bool uninstallerStays;  // its move into the Windows folder fails
        const char* started;    // nullptr: nothing is started
    };
    // Only a lone program file is started. The uninstaller left in the install folder does not
    // count, and two programs or none start nothing.
    const Case cases[] = {
        {"one program", {{"prog.exe", "p"}, {"readme.txt", "r"}}, false, "prog.exe"},
        {"the uninstaller left beside it", {{"prog.exe", "p"}}, true, "prog.exe"},
        {"two programs", {{"prog.exe", "p"}, {"tool.exe", "t"}}, false, nullptr},
        {"no program", {{"readme.txt", "r"}}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSetupSpec spec;
        spec.files = c.files;
        system_.failMove = c.uninstallerStays;
        system_.started.clear();
        const TInstallResult result = Install(spec, InstallFolder());
        // ProgramToStart names the file; StartProgram starts it with the install folder as working
        // folder, or does nothing on an empty name.
        EXPECT_EQ(ProgramToStart(result), c.started ? c.started : "");
        installer_.StartProgram(result);
        if (c.started) {
            ASSERT_EQ(system_.started.size(), 1u);
            EXPECT_EQ(system_.started[0].path, InstallFolder() + c.started);
            EXPECT_EQ(system_.started[0].workingFolder, InstallFolder());
        } else {
            EXPECT_TRUE(system_.started.empty());
        }
        // Cleared so the next case's install folder holds only its own files.
        std::filesystem::remove_all(InstallFolder());
    }
}

TEST_F(InstallerTest, ProgramFilesAreListedInNameOrderIgnoringCase) {
    const std::string folder = folder_ / "list" + kSep;
    platform::CreateFolders(folder + "sub.exe");  // a folder, never a program file
    for (const char* name : {"b.exe", "Tool.Exe", "readme.txt", "A.EXE", "a2.exe", "c.exe.txt"})
        WriteFileBytes(folder + name, "x");
    // Only files ending in .exe in any case are kept, sorted without regard to case: A.EXE,
    // a2.exe, b.exe, Tool.Exe. c.exe.txt and readme.txt drop out.
    EXPECT_EQ(ListProgramFiles(folder),
              (std::vector<std::string>{"A.EXE", "a2.exe", "b.exe", "Tool.Exe"}));
}

// A folder in the way of "tool.exe" makes its extraction fail.
class InstallerFailureTest : public InstallerTest {
  protected:
    // A folder named tool.exe cannot be replaced by the file, so its extraction fails and the
    // failure question is asked.
    void BlockTool() { platform::CreateFolders(InstallFolder() + "tool.exe"); }
};

TEST_F(InstallerFailureTest, AbortEndsTheInstallWithAnErrorAndTheNormalCursor) {
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    BlockTool();
    // The one question is answered Abort, and Install throws EInstallAborted.
    window_.answers = {fxaAbort};
    EXPECT_THROW(installer_.Install(), EInstallAborted);
    EXPECT_EQ(window_.questions.size(), 1u);
    EXPECT_FALSE(window_.busy);
    EXPECT_EQ(window_.status, L(kInstallNotDone));  // not the file it stopped at
    EXPECT_TRUE(system_.registry.empty());
    EXPECT_FALSE(platform::FolderExists(Group()));
    // The installer shows no message of its own; the error leaves in the exception.
    EXPECT_TRUE(window_.messages.empty());
}

TEST_F(InstallerFailureTest, AbortSaysThatNoneOfTheProgramsFilesStays) {
    // The archive holds the profile, the uninstaller, then prog.exe, readme.txt, tool.exe; what
    // was written before the Abort is undone either way.
    struct Case {
        const char* blocked;
        const char* text;
    };
    const Case cases[] = {{"prog.exe", kInstallAbortedBeforeFiles},
                          {"tool.exe", kInstallAbortedBeforeFiles}};
    StartUp(DemoSpec());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        // Each case installs into its own folder named after the blocked file, so the first case's
        // leftovers cannot block the second.
        window_.folder = folder_ / c.blocked + kSep;
        platform::CreateFolders(window_.folder + c.blocked);
        window_.answers = {fxaAbort};
        try {
            installer_.Install();
            ADD_FAILURE() << "not aborted";
        } catch (const EInstallAborted& error) {
            // The text must start with the aborted-before-files sentence followed by a blank line.
            EXPECT_EQ(std::string(error.what()).rfind(L(c.text) + "\n\n", 0), 0u) << error.what();
        }
    }
}

TEST_F(InstallerFailureTest, IgnoreGoesOnAndTheEndingNamesWhatIsMissing) {
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    BlockTool();
    window_.answers = {fxaIgnore};
    const TInstallResult result = installer_.Install();
    // Ignore skips the blocked file, lists it as not installed and goes on to readme.txt.
    EXPECT_EQ(result.notInstalled, (std::vector<std::string>{"tool.exe"}));
    EXPECT_EQ(ReadFileBytes(InstallFolder() + "readme.txt"), "read me");
    TMessageKind kind;
    const std::string text = installer_.EndingMessage(result, kind);
    EXPECT_EQ(kind, TMessageKind::kWarning);
    // The ending is a warning: the partly-installed text, then each missing file on its own line.
    EXPECT_EQ(text, "Demo" + L(kPartlyInstalled) + "\ntool.exe");
    // The record holds only what was written.
    const auto files = record::ParseInstallRecord(Value("InstalledFiles")->text).files;
    EXPECT_EQ(files.size(), 2u);
    for (const auto& file : files) EXPECT_NE(file.name, "tool.exe");
}

TEST_F(InstallerFailureTest, RetryTriesTheFileAgain) {
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    BlockTool();
    // Retry meets the same folder and fails again, so a second question is asked and answered
    // Ignore.
    window_.answers = {fxaRetry, fxaIgnore};
    const TInstallResult result = installer_.Install();
    EXPECT_EQ(window_.questions.size(), 2u);
    EXPECT_EQ(result.notInstalled.size(), 1u);
}

TEST_F(InstallerFailureTest, ErrorAfterTheLeadInGivesTheNormalCursorBack) {
    StartUp(DemoSpec());
    window_.folder = InstallFolder();
    system_.executable = folder_ / "damaged.exe";  // the setup program lost its archive
    WriteFileBytes(system_.executable, "MZ and nothing else");
    EXPECT_ANY_THROW(installer_.Install());
    // Even when Install fails, it restores the normal cursor and the not-done status before the
    // error leaves it.
    EXPECT_FALSE(window_.busy);
    EXPECT_EQ(window_.status, L(kInstallNotDone));
}

TEST(UnpackerProgressTest, PositionIsThePercentageRoundedToFourDecimalsWithoutFraction) {
    const std::pair<double, int> cases[] = {
        {0, 0}, {33.3333, 33}, {99.99994, 99}, {99.99995, 100}, {100, 100}, {150, 100}, {-1, 0}};
    for (const auto& [progress, position] : cases)
        EXPECT_EQ(UnpackerProgressPosition(progress), position) << progress;
}

TEST(UnpackerSettingsTest, DesignTimeSettings) {
    TZipArchiver unpacker(kUnpackerName);
    // ApplyUnpackerSettings is the only step between construction and the checks, so every value
    // below comes from it or from the constructor.
    ApplyUnpackerSettings(unpacker);
    EXPECT_EQ(unpacker.CompressionLevel(), clFastest);
    EXPECT_EQ(unpacker.CompressionMode(), 1);
    EXPECT_TRUE(unpacker.Options.FlushBuffers);
    EXPECT_TRUE(unpacker.Options.OEMFileNames);
    EXPECT_EQ(unpacker.SpanningMode(), smNone);
    EXPECT_EQ(unpacker.Zip64Mode(), zmDisabled);
    EXPECT_FALSE(unpacker.InMemory());
    EXPECT_FALSE(unpacker.ExtractCorruptedFiles);
    EXPECT_EQ(unpacker.Options.OverwriteMode, omAlways);
}

}  // namespace
}  // namespace parcelo::installer
