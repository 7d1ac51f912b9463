// The install record and the uninstaller's decisions: the record format, hostile record lines,
// the rule for one name, the uninstaller's own name, refused install folders and the removal
// plan.
#include "common/record/install_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace parcelo::record {
namespace {

using namespace std::string_literals;

TEST(InstallRecordFormat, LinesAndTheWholeValueRoundTrip) {
    EXPECT_EQ(FormatRecordLine({"prog.exe", 1234, 0xabcd}), "prog.exe|1234|0000abcd");

    const std::vector<TInstalledFile> files = {
        {"prog.exe", 0, 0},
        {"data\\big.bin", UINT64_MAX, 0xffffffff},
        {"a b/c d.txt", 7, 0x01234567},
        {"\xD0\xB4\xD0\xB0.txt", 1, 0x89abcdef},  // a non-ASCII name is carried byte for byte
    };
    const std::string data = FormatInstallRecord(files);
    EXPECT_EQ(data.substr(0, 14), "prog.exe|0|000"s);
    EXPECT_EQ(data.substr(data.size() - 2), "\0\0"s);

    TInstallRecord read = ParseInstallRecord(data);
    EXPECT_TRUE(read.rejected.empty());
    ASSERT_EQ(read.files.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(read.files[i].name, files[i].name);
        EXPECT_EQ(read.files[i].size, files[i].size);
        EXPECT_EQ(read.files[i].crc32, files[i].crc32);
    }
    EXPECT_TRUE(ParseInstallRecord(FormatInstallRecord({})).files.empty());
}

TEST(InstallRecordFormat, HostileLinesAreRejected) {
    const std::string longName(kMaxRecordedName + 1, 'x');
    const std::vector<std::string> hostile = {
        // the frame
        "",
        "prog.exe",
        "prog.exe|1",
        "prog.exe|1|00000000|",
        "prog.exe|1|00000000|x",
        "|1|00000000",
        // the size
        "prog.exe||00000000",
        "prog.exe|01|00000000",
        "prog.exe|-1|00000000",
        "prog.exe|+1|00000000",
        "prog.exe| 1|00000000",
        "prog.exe|1x|00000000",
        "prog.exe|18446744073709551616|00000000",
        "prog.exe|123456789012345678901|00000000",
        // the CRC
        "prog.exe|1|",
        "prog.exe|1|0000000",
        "prog.exe|1|000000000",
        "prog.exe|1|0000ABCD",
        "prog.exe|1|0000000g",
        "prog.exe|1|0x000000",
        // names that leave the folder or name something else
        "C:\\Windows\\notepad.exe|1|00000000",
        "C:notepad.exe|1|00000000",
        "\\Windows\\x.exe|1|00000000",
        "/etc/passwd|1|00000000",
        "\\\\server\\share\\x|1|00000000",
        "..\\x.exe|1|00000000",
        "a\\..\\..\\x.exe|1|00000000",
        "a/../x|1|00000000",
        ".\\x.exe|1|00000000",
        "a\\.\\x|1|00000000",
        "...|1|00000000",
        "a\\...\\b|1|00000000",
        "a.|1|00000000",
        "a |1|00000000",
        "a\\\\b|1|00000000",
        "a\\|1|00000000",
        "x.exe:stream|1|00000000",
        // characters
        "a\tb|1|00000000",
        "a\x01|1|00000000",
        "a\x7f|1|00000000",
        "a*.exe|1|00000000",
        "a?.exe|1|00000000",
        "a<b|1|00000000",
        "a\"b|1|00000000",
        // devices
        "NUL|1|00000000",
        "con.txt|1|00000000",
        "sub\\COM1.log|1|00000000",
        "lpt9|1|00000000",
        "aux .txt|1|00000000",
        // too long
        longName + "|1|00000000",
    };
    for (const std::string& line : hostile) EXPECT_FALSE(ParseRecordLine(line)) << line;

    const std::vector<std::string> fine = {
        "sub\\x.exe|1|00000000",
        "sub/x.exe|1|00000000",
        "...a|1|00000000",
        "COM10|1|00000000",
        "console.txt|1|00000000",
        "a b.txt|0|ffffffff",
        std::string(kMaxRecordedName, 'x') + "|18446744073709551615|00000000",
    };
    for (const std::string& line : fine) EXPECT_TRUE(ParseRecordLine(line)) << line;
}

TEST(InstallRecordFormat, TheValueKeepsGoodLinesAndListsTheRest) {
    // A bad line and a second "PROG.EXE" among good ones; the value cut short of its final NULs.
    const std::string data =
        "prog.exe|1|00000001\0..\\evil|1|00000000\0PROG.EXE|2|00000002\0"
        "readme.txt|3|00000003"s;
    TInstallRecord read = ParseInstallRecord(data);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[0].name, "prog.exe");
    EXPECT_EQ(read.files[0].size, 1u);
    EXPECT_EQ(read.files[1].name, "readme.txt");
    EXPECT_EQ(read.rejected,
              (std::vector<std::string>{"..\\evil|1|00000000", "PROG.EXE|2|00000002"}));

    // The list ends at its empty string; whatever follows is not part of it.
    read = ParseInstallRecord("a|1|00000000\0\0b|1|00000000\0\0"s);
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_TRUE(read.rejected.empty());
    EXPECT_TRUE(ParseInstallRecord(""s).files.empty());
    EXPECT_TRUE(ParseInstallRecord("\0"s).files.empty());
}

// One rule for a bare name, used by whoever makes a setup program and by the installers: a
// name one side accepts and the other refuses makes a setup program that cannot install.
TEST(SafeFileName, NamesWindowsCanCreateAndTheInstallersAccept) {
    const std::string longest(kMaxFileName, 'n');
    const std::string tooLong(kMaxFileName + 1, 'n');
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
        {"del\x7F"
         "char",
         false},
        {std::string_view(longest), true},  // the file system's longest name
        {std::string_view(tooLong), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeFileName(c.name), c.fine) << c.name;
    // The limits count characters: a Cyrillic name has two bytes a character in UTF-8 (the
    // ANSI text on POSIX), one in code page 1251.
    auto cyrillic = [](std::size_t chars) {
        std::string utf8;
        for (std::size_t i = 0; i < chars; ++i) utf8 += "я";
        return platform::Utf8ToAnsi(utf8).value_or("");
    };
    EXPECT_TRUE(IsSafeFileName(cyrillic(kMaxFileName)));
    EXPECT_FALSE(IsSafeFileName(cyrillic(kMaxFileName + 1)));
    EXPECT_TRUE(IsSafeRelativeName(cyrillic(100) + "\\" + cyrillic(kMaxRecordedName - 101)));
    EXPECT_FALSE(IsSafeRelativeName(cyrillic(100) + "\\" + cyrillic(kMaxRecordedName - 100)));
    // A path is not one name, though each of its parts is.
    EXPECT_TRUE(IsSafeRelativeName("a\\b.txt"));
    EXPECT_FALSE(IsSafeFileName("a\\b.txt"));
}

// A program's Start-menu group must not be one of the folders the system keeps there: the
// autostart folder above all. Any letter case; other names, and longer ones, are fine.
TEST(ProgramName, SpecialStartMenuFoldersAreRefused) {
    const struct {
        std::string_view name;
        bool fine;
    } cases[] = {
        {"Demo", true},
        {"Startup Manager", true},
        {"My Startup", true},
        {"Автозагрузка фото", true},
        {"Tools", true},
        {"Startup", false},
        {"STARTUP", false},
        {"startUp", false},
        {"Автозагрузка", false},
        {"АВТОЗАГРУЗКА", false},
        {"Administrative Tools", false},
        {"администрирование", false},
        {"Accessories", false},
        {"Стандартные", false},
        {"Maintenance", false},
        {"System Tools", false},
        {"Служебные", false},
        {"windows powershell", false},
        {"Windows Accessories", false},
        {"Startup.", false},  // the file-name rule still holds
        {"CON", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string ansi = platform::Utf8ToAnsi(c.name).value_or("?");
        EXPECT_EQ(IsSafeProgramName(ansi), c.fine) << c.name;
    }
}

TEST(UninstallerName, ComesFromTheProgramsOwnFileName) {
    struct Case {
        const char* fileName;
        const char* name;  // nullptr: refused
    };
    const Case cases[] = {
        {"unistallDemo.exe", "Demo"},
        {"UNISTALLDemo.EXE", "Demo"},
        {"unistallMy Prog 2.exe", "My Prog 2"},
        {"unistall\xD0\x9F.exe", "\xD0\x9F"},
        {"unistall.exe", nullptr},
        {"unistall.dll", nullptr},
        {"uninstallDemo.exe", nullptr},
        {"unistallDemo.dll", nullptr},
        {"unistallDemo", nullptr},
        {"xunistallDemo.exe", nullptr},
        {"unistall...exe", nullptr},  // the name would be ".."
        {"unistallDemo..exe", nullptr},
        {"unistallNUL.exe", nullptr},
        {"unistallA:B.exe", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> name = ProgramNameFromUninstaller(c.fileName);
        if (c.name == nullptr) {
            EXPECT_FALSE(name) << c.fileName;
        } else {
            EXPECT_EQ(name.value_or("<refused>"), c.name) << c.fileName;
        }
    }
}

TEST(InstallLocation, DangerousFoldersAreRefused) {
    const std::vector<TProtectedFolder> guarded = {
        {"C:\\Windows\\", true},
        {"C:\\Program Files", false},
        {"C:\\Program Files (x86)\\", false},
        {"C:\\Users\\bob", false},
        {"C:\\Users\\bob\\Desktop", false},
        {"", true},  // a folder the system did not tell
    };
    struct Case {
        const char* location;
        TRefusal refusal;
    };
    const Case cases[] = {
        {"", TRefusal::kEmpty},
        {"Apps\\", TRefusal::kNotAbsolute},
        {"\\Apps\\", TRefusal::kNotAbsolute},
        {"\\", TRefusal::kNotAbsolute},
        {"C:Apps\\", TRefusal::kNotAbsolute},
        {"C:", TRefusal::kNotAbsolute},
        {"\\\\?\\C:\\Apps\\", TRefusal::kNotAbsolute},
        {"\\\\.\\PhysicalDrive0\\x\\", TRefusal::kNotAbsolute},
        {"C:\\", TRefusal::kRoot},
        {"d:/", TRefusal::kRoot},
        {"E:\\\\", TRefusal::kRoot},
        {"\\\\server\\share\\", TRefusal::kRoot},
        {"\\\\server\\", TRefusal::kRoot},
        {"C:\\Program Files\\..\\", TRefusal::kUnsafeSegment},
        {"C:\\Program Files\\Demo\\.\\", TRefusal::kUnsafeSegment},
        {"C:\\Windows.\\", TRefusal::kUnsafeSegment},
        {"C:\\Program Files \\", TRefusal::kUnsafeSegment},
        {"C:\\Apps\\Demo:stream\\", TRefusal::kUnsafeSegment},
        {"C:\\Apps\\*\\", TRefusal::kUnsafeSegment},
        {"C:\\Apps\nC:\\Windows\\", TRefusal::kUnsafeSegment},
        {"C:\\Windows\\", TRefusal::kProtected},
        {"c:\\WINDOWS", TRefusal::kProtected},
        {"C:\\Windows\\System32\\", TRefusal::kProtected},
        {"C:/Windows//Fonts/", TRefusal::kProtected},
        {"C:\\Program Files\\", TRefusal::kProtected},
        {"C:\\PROGRAM FILES (X86)", TRefusal::kProtected},
        {"C:\\Users\\", TRefusal::kProtected},
        {"C:\\Users\\bob\\", TRefusal::kProtected},
        {"C:\\Users\\\\bob", TRefusal::kProtected},
        {"C:\\Users\\bob\\Desktop\\", TRefusal::kProtected},
        // the usual places, and names that merely start like a guarded one
        {"C:\\Program Files\\Demo\\", TRefusal::kNone},
        {"C:\\Program Files (x86)\\Demo", TRefusal::kNone},
        {"C:/Program Files/Demo/", TRefusal::kNone},
        {"C:\\Users\\bob\\AppData\\Local\\Programs\\Demo\\", TRefusal::kNone},
        {"C:\\Users\\bobby\\", TRefusal::kNone},
        {"C:\\Windows2\\", TRefusal::kNone},
        {"D:\\Games\\Demo\\", TRefusal::kNone},
        {"\\\\server\\share\\Demo\\", TRefusal::kNone},
        {"C:\\...Demo\\", TRefusal::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefuseInstallLocation(c.location, guarded), c.refusal) << c.location;
}

TEST(RemovalPlan, OnlyUnchangedRecordedFilesAreRemoved) {
    const std::vector<TInstalledFile> record = {
        {"prog.exe", 10, 0x11111111},         // unchanged (on disk in other letter case)
        {"prog.dll", 20, 0x22222222},         // grown
        {"readme.txt", 30, 0x33333333},       // same size, other bytes
        {"gone.txt", 40, 0x44444444},         // not looked at: nothing there
        {"empty.txt", 0, 0x00000000},         // looked at, nothing there
        {"sub\\deep\\x.dat", 5, 0x55555555},  // now a folder
        {"sub\\y.dat", 6, 0x66666666},        // unchanged
        {"sub/deep/z.dat", 7, 0x77777777},    // locked
        {"other\\w.dat", 8, 0x88888888},      // unchanged
    };
    const std::vector<TObservedFile> disk = {
        {"PROG.EXE", TDiskKind::kFile, 10, 0x11111111},
        {"prog.dll", TDiskKind::kFile, 21, 0x22222222},
        {"readme.txt", TDiskKind::kFile, 30, 0x33333334},
        {"empty.txt", TDiskKind::kMissing, 0, 0},
        {"sub\\deep\\x.dat", TDiskKind::kNotAFile, 0, 0},
        {"sub\\y.dat", TDiskKind::kFile, 6, 0x66666666},
        {"sub/deep/z.dat", TDiskKind::kUnreadable, 0, 0},
        {"other\\w.dat", TDiskKind::kFile, 8, 0x88888888},
        {"mine.doc", TDiskKind::kFile, 10, 0x11111111},  // the user's, not recorded
    };
    const TRemovalPlan plan = PlanRemoval(record, disk);
    EXPECT_EQ(plan.remove, (std::vector<std::string>{"prog.exe", "sub\\y.dat", "other\\w.dat"}));

    std::vector<std::pair<std::string, TKeepReason>> kept;
    for (const TKeptFile& k : plan.kept) kept.emplace_back(k.name, k.reason);
    const std::vector<std::pair<std::string, TKeepReason>> expected = {
        {"prog.dll", TKeepReason::kChanged},          {"readme.txt", TKeepReason::kChanged},
        {"gone.txt", TKeepReason::kMissing},          {"empty.txt", TKeepReason::kMissing},
        {"sub\\deep\\x.dat", TKeepReason::kNotAFile}, {"sub/deep/z.dat", TKeepReason::kUnreadable},
    };
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(plan.folders, (std::vector<std::string>{"sub\\deep", "sub", "other"}));

    for (const std::string& name : plan.remove) EXPECT_NE(name, "mine.doc");
    for (const TKeptFile& k : plan.kept) EXPECT_NE(k.name, "mine.doc");
}

TEST(RemovalPlan, NothingObservedRemovesNothing) {
    const TRemovalPlan plan = PlanRemoval({{"a.exe", 1, 1}}, {});
    EXPECT_TRUE(plan.remove.empty());
    ASSERT_EQ(plan.kept.size(), 1u);
    EXPECT_EQ(plan.kept[0].reason, TKeepReason::kMissing);
    EXPECT_TRUE(plan.folders.empty());
}

// A record of 100,000 lines in a few hundred folders, observed in another order and letter
// case, every tenth file changed and every seventh gone: each file's fate and each folder once.
TEST(RemovalPlan, ALargeRecordIsPlannedFileByFile) {
    constexpr std::size_t kFiles = 100000;
    std::vector<TInstalledFile> record;
    std::vector<TObservedFile> disk;
    std::vector<std::string> expectedRemove;
    std::vector<std::pair<std::string, TKeepReason>> expectedKept;
    for (std::size_t i = 0; i < kFiles; ++i) {
        const std::string name = "d" + std::to_string(i % 300) + "\\s" + std::to_string(i % 7) +
                                 "\\f" + std::to_string(i) + ".dat";
        record.push_back({name, i, static_cast<uint32_t>(i * 2654435761u)});
        if (i % 7 == 3) {
            expectedKept.emplace_back(name, TKeepReason::kMissing);
            continue;
        }
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        const bool changed = i % 10 == 0;
        disk.push_back({upper, TDiskKind::kFile, i + (changed ? 1 : 0), record.back().crc32});
        if (changed)
            expectedKept.emplace_back(name, TKeepReason::kChanged);
        else
            expectedRemove.push_back(name);
    }
    std::reverse(disk.begin(), disk.end());

    const TRemovalPlan plan = PlanRemoval(record, disk);
    EXPECT_EQ(plan.remove, expectedRemove);
    std::vector<std::pair<std::string, TKeepReason>> kept;
    for (const TKeptFile& k : plan.kept) kept.emplace_back(k.name, k.reason);
    EXPECT_EQ(kept, expectedKept);

    // 300 top folders with their 7 sub-folders each, every sub-folder before its parent.
    ASSERT_EQ(plan.folders.size(), 300u * 8);
    std::set<std::string> listed(plan.folders.begin(), plan.folders.end());
    EXPECT_EQ(listed.size(), plan.folders.size());
    for (std::size_t i = 0; i < 300 * 7; ++i)
        EXPECT_NE(plan.folders[i].find('\\'), std::string::npos);
    for (std::size_t i = 300 * 7; i < plan.folders.size(); ++i)
        EXPECT_EQ(plan.folders[i].find('\\'), std::string::npos) << plan.folders[i];
}

// The same name seen twice on disk (two spellings): the first one counts, as for a record.
TEST(RemovalPlan, TheFirstObservationOfANameCounts) {
    const TRemovalPlan plan =
        PlanRemoval({{"a\\b.txt", 3, 7}},
                    {{"A/B.TXT", TDiskKind::kFile, 3, 7}, {"a\\b.txt", TDiskKind::kFile, 4, 7}});
    EXPECT_EQ(plan.remove, (std::vector<std::string>{"a\\b.txt"}));
    EXPECT_EQ(plan.folders, (std::vector<std::string>{"a"}));
}

TEST(StartMenuGroup, OnlyTheInstallersShortcutsAreExpected) {
    const std::string uninstallLink = "Uninstall Demo.lnk";
    const std::vector<TInstalledFile> record = {
        {"prog.exe", 1, 0},         {"tool.EXE", 1, 0},   {"readme.txt", 1, 0},
        {"unistall_old.exe", 1, 0}, {"sub\\x.exe", 1, 0}, {"exe", 1, 0},
    };
    EXPECT_EQ(ExpectedShortcuts(record, uninstallLink),
              (std::vector<std::string>{"prog.exe.lnk", "tool.EXE.lnk", "unistall_old.exe.lnk",
                                        uninstallLink}));
}

// Two programs in one folder: a file the other's record lists as it is stays for it.
TEST(SharedFiles, AFileAnotherRecordListsUnchangedIsTheirs) {
    TSharedFiles shared;
    EXPECT_TRUE(shared.Empty());
    shared.Add({{"common.dll", 100, 0xabcdef01}, {"sub\\data.bin", 5, 7}}, "Other");
    shared.Add({{"common.dll", 100, 0xabcdef01}}, "Third");
    const struct {
        TInstalledFile file;
        const char* owner;  // nullptr: nobody else's
    } cases[] = {
        {{"common.dll", 100, 0xabcdef01}, "Other"},  // the first record listing it answers
        {{"COMMON.DLL", 100, 0xabcdef01}, "Other"},
        {{"sub/DATA.bin", 5, 7}, "Other"},
        {{"common.dll", 101, 0xabcdef01}, nullptr},  // another version: ours alone
        {{"common.dll", 100, 0xabcdef02}, nullptr},
        {{"data.bin", 5, 7}, nullptr},  // another place in the folder
        {{"prog.exe", 1, 1}, nullptr},
    };
    for (const auto& c : cases) {
        const std::string* owner = shared.OwnerOf(c.file);
        EXPECT_EQ(owner ? *owner : "<none>", c.owner ? c.owner : "<none>") << c.file.name;
    }
}

TEST(SharedFiles, FoldersCompareIgnoringCaseAndSeparators) {
    EXPECT_EQ(FolderKey("C:\\Apps\\Demo\\"), FolderKey("c:/apps//demo"));
    EXPECT_EQ(FolderKey("C:\\Apps\\Demo"), FolderKey("C:\\APPS\\DEMO\\\\"));
    EXPECT_NE(FolderKey("C:\\Apps\\Demo"), FolderKey("C:\\Apps"));
    EXPECT_NE(FolderKey("C:\\Apps\\Demo"), FolderKey("C:\\Apps\\Demo2"));
}

}  // namespace
}  // namespace parcelo::record
