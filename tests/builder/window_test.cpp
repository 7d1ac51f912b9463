// The builder's window in-process under Wine, with scripted dialogs: the installer-interface
// list, the file list and its keys, and new, save and open of profiles.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile/profile.h"
#include "builder/size_text.h"
#include "builder/unit1.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#include "tests/builder/fake_program.h"
#include "tests/builder/setup_reader.h"
#include "ui/application.h"
#include "ui/text.h"
#include "ui/keys.h"
#include "ui/scripted_dialogs.h"

namespace parcelo::builder {
namespace {

// Compared whole with the recorded message text, so any change to this wording fails the Save
// tests.
constexpr char kSaveWarning[] =
    "Сохранение дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";
// The same warning from "Создать Setup" (Button4), which Enter in the name box also presses.
constexpr char kSetupWarning[] =
    "Создание дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";

// Binary streams, so the "\r\n" line ends of profiles are written and read byte for byte.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "1.50 Кб" with the user's decimal separator in place of the point.
std::string SizeText(const char* withPoint) {
    std::string text = withPoint;
    // The window formats sizes with the user's decimal separator, so the first point of the
    // expected text is swapped for it; every caller passes a text that has a point.
    text[text.find('.')] = SystemDecimalSeparator();
    return text;
}

// Each test gets a fresh temporary folder that the window uses as its builder folder, scripted
// dialogs that record every box and file dialog and answer them from queued answers, and an
// application wired to those dialogs.
class BuilderWindowTest : public ::testing::Test {
  protected:
    // The application is built for the test program's own module, and every message box and file
    // dialog of the window goes to dialogs_, which records and answers it.
    BuilderWindowTest() : app_(GetModuleHandleW(nullptr)) {
        app_.SetTitle("Parcelo");
        app_.SetDialogs(&dialogs_);
        // The current folder is saved here because the window changes it; the destructor puts it
        // back.
        GetCurrentDirectoryW(MAX_PATH, savedFolder_);
    }
    // The window makes the builder folder current; give it back before the folder goes.
    ~BuilderWindowTest() override { SetCurrentDirectoryW(savedFolder_); }

    // The temporary folder is passed as the builder folder: the interface list reads its "*.pcls"
    // files, and Create Setup looks there for the stub and "unistall.dll".
    std::unique_ptr<TForm1> MakeForm() { return std::make_unique<TForm1>(app_, folder_.Path()); }

    // A file of `size` bytes named `name` (UTF-8) in the temporary folder; returns its full
    // path (ANSI).
    std::string MakeFile(const std::string& name, size_t size = 0) {
        // The name is converted to the ANSI code page before it is joined to the folder, so
        // Cyrillic names give the same bytes the window later shows through FromAnsi.
        const std::string path = folder_ / ui::ToAnsi(name);
        WriteBytes(path, std::string(size, 'x'));
        return path;
    }

    // Adds `paths` through "Добавить файлы в дистрибутив" and the scripted open dialog.
    void AddFiles(TForm1& form, const std::vector<std::string>& paths) {
        std::vector<std::string> chosen;
        // File-dialog answers are UTF-8, while the paths the tests keep are ANSI.
        for (const std::string& path : paths) chosen.push_back(ui::FromAnsi(path));
        // The answer must be queued before the click, because the button's handler opens the
        // dialog at once and takes the first queued answer; true stands for OK with `chosen`
        // selected.
        dialogs_.fileAnswers.push_back({true, chosen});
        form.Button6.Click();
    }

    std::vector<std::string> RowNames(TForm1& form) {
        std::vector<std::string> names;
        // Column 0 holds the file name, column 1 its folder and column 2 its size text.
        for (int row = 0; row < form.ListView1.RowCount(); ++row)
            names.push_back(form.ListView1.Cell(row, 0));
        return names;
    }

    // Fills in a complete distribution: name, description and one file.
    void FillIn(TForm1& form, const std::string& name) {
        form.Edit1.SetText(name);
        form.Memo1.SetLines({"Описание"});
        AddFiles(form, {MakeFile("app.exe", 10)});
    }

    // Members are built in this order and destroyed in reverse, so app_ goes before the dialogs it
    // uses, and the folder is removed last, after the destructor body has given back the current
    // folder.
    testing::TTempFolder folder_;
    testing::ScriptedDialogs dialogs_;
    ui::Application app_;
    wchar_t savedFolder_[MAX_PATH]{};
};

TEST_F(BuilderWindowTest, InterfaceListShowsStubFilesByNameWithoutFinalExtension) {
    // "notes.txt" lacks the extension and must not appear.
    for (const char* name : {"beta.pcls", "x.pcls.pcls", "Alpha.pcls", "Gamma.PCLS", "notes.txt"})
        MakeFile(name);
    // As the expected items show, a hidden stub file and a folder named like a stub are both left
    // out of the list.
    MakeFile("hidden.pcls");
    platform::SetAttributes(folder_ / "hidden.pcls", FILE_ATTRIBUTE_HIDDEN);
    platform::CreateFolders(folder_ / "folder.pcls");

    auto form = MakeForm();
    // Sorted ignoring case: a byte order would put Gamma before beta.
    EXPECT_EQ(form->ComboBox1.Items(),
              (std::vector<std::string>{"Alpha", "beta", "Gamma", "x.pcls"}));
    // When there are items, the first one is selected, so a stub is chosen without the user
    // touching the box.
    EXPECT_EQ(form->ComboBox1.ItemIndex(), 0);
    EXPECT_EQ(form->SelectedStubFile(), "Alpha.pcls");
    // Each shown name leads back to its real file.
    form->ComboBox1.SetItemIndex(2);
    EXPECT_EQ(form->SelectedStubFile(), "Gamma.PCLS");
    form->ComboBox1.SetItemIndex(3);
    EXPECT_EQ(form->SelectedStubFile(), "x.pcls.pcls");
}

TEST_F(BuilderWindowTest, InterfaceListIsEmptyWithoutStubFiles) {
    // An ".exe" stub does not count: only "*.pcls" files fill the list.
    MakeFile("plainstub.exe");
    auto form = MakeForm();
    EXPECT_EQ(form->ComboBox1.Count(), 0);
    // With no items nothing is selected, and SelectedStubFile gives an empty name.
    EXPECT_EQ(form->ComboBox1.ItemIndex(), -1);
    EXPECT_EQ(form->SelectedStubFile(), "");
}

TEST_F(BuilderWindowTest, WindowHasTheLayoutOfTheBuilder) {
    auto form = MakeForm();
    RECT client;
    GetClientRect(form->Handle(), &client);
    // The client area is fixed at 531 by 423 pixels; the style checks below show the window can be
    // minimized but neither maximized nor resized.
    EXPECT_EQ(client.right, 531);
    EXPECT_EQ(client.bottom, 423);
    EXPECT_EQ(form->Caption(), "Parcelo");
    const LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    // The first tab page is active at the start, and the progress bar stays hidden until Create
    // Setup runs.
    EXPECT_EQ(form->PageControl1.ActivePage(), &form->TabSheet1);
    EXPECT_FALSE(form->CheckBox1.Checked());
    EXPECT_FALSE(form->ProgressBar1.Visible());
    EXPECT_EQ(form->Image1.Bounds().width, 90);
    EXPECT_EQ(form->Image1.Bounds().height, 57);
    EXPECT_EQ(form->Label1.Caption(), "Создание дистрибутива");
}

TEST_F(BuilderWindowTest, AddFilesListsNameFolderSizeAndIcon) {
    auto form = MakeForm();
    const std::string small = MakeFile("small.txt", 1536);
    const std::string large = MakeFile("Большой файл.bin", 2000000);
    AddFiles(*form, {small, large, small});

    // One click opens exactly one dialog, with multi-selection and the read-only box hidden.
    ASSERT_EQ(dialogs_.shownFileDialogs.size(), 1u);
    const ui::FileDialog& shown = dialogs_.shownFileDialogs[0];
    EXPECT_EQ(shown.title, "Выбор файлов для добавления в дистрибутив");
    // The filter is written as "description|pattern" pairs, one pair after another.
    EXPECT_EQ(shown.filter, "Все файлы (*.*)|*.*|Исполняемые файлы (*.exe)|*.exe");
    EXPECT_TRUE(shown.multiSelect);
    EXPECT_TRUE(shown.hideReadOnly);

    // The same file may be listed twice.
    ASSERT_EQ(form->ListView1.RowCount(), 3);
    EXPECT_EQ(RowNames(*form),
              (std::vector<std::string>{"small.txt", "Большой файл.bin", "small.txt"}));
    // The folder column shows the temporary folder with its final separator, since the path is cut
    // after the last backslash.
    EXPECT_EQ(form->ListView1.Cell(0, 1), ui::FromAnsi(folder_.Path()));
    // 1536 / 1024 = 1.5 kilobytes; 2000000 bytes is above 1000 kilobytes, so it gives 2000000 /
    // 1024000 = 1.95 megabytes.
    EXPECT_EQ(form->ListView1.Cell(0, 2), SizeText("1.50 Кб"));
    EXPECT_EQ(form->ListView1.Cell(1, 2), SizeText("1.95 Мб"));

    // A cancelled dialog answers {false, {}}, and the list keeps its three rows.
    dialogs_.fileAnswers.push_back({false, {}});
    form->Button6.Click();
    EXPECT_EQ(form->ListView1.RowCount(), 3);
}

TEST_F(BuilderWindowTest, AddedProgramShowsItsOwnIcon) {
    // This test program carries the builder's icon, as a listed program carries its own.
    char self[MAX_PATH];
    // GetModuleFileNameA with a null module gives the path of the running program.
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    auto form = MakeForm();
    AddFiles(*form, {self});
    EXPECT_EQ(form->ImageList2.Count(), 1);
}

// Plain files share one image per extension in any letter case ("a.txt", "b.txt", "C.TXT"). Each
// program gets its own image, even two copies of the same bytes, so there are three images in all.
TEST_F(BuilderWindowTest, IconsAreAskedForOncePerFileTypeWhileProgramsKeepTheirOwn) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string one = folder_ / "one.exe", two = folder_ / "two.exe";
    ASSERT_TRUE(CopyFileA(self, one.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(self, two.c_str(), FALSE));
    auto form = MakeForm();
    AddFiles(*form, {MakeFile("a.txt"), one, MakeFile("b.txt"), two, MakeFile("C.TXT")});
    const ui::ListView& list = form->ListView1;
    EXPECT_GE(list.ImageIndex(0), 0);
    EXPECT_EQ(list.ImageIndex(2), list.ImageIndex(0));
    EXPECT_EQ(list.ImageIndex(4), list.ImageIndex(0));
    EXPECT_GE(list.ImageIndex(1), 0);
    EXPECT_GE(list.ImageIndex(3), 0);
    EXPECT_NE(list.ImageIndex(1), list.ImageIndex(3));
    EXPECT_EQ(form->ImageList2.Count(), 3);
    // The busy cursor shown while icons are fetched must be gone once the files are added.
    EXPECT_FALSE(app_.BusyCursor());
}

TEST_F(BuilderWindowTest, RowsTheShellCannotTakeShowThePlainDocumentIcon) {
    // A file at the end of a 300-character path (the shell's ANSI call never returned for
    // one under Wine), a file that is gone, and the lines of a binary file opened by mistake.
    std::wstring longPath = L"\\\\?\\" + ui::AnsiToWide(folder_.Path());
    for (int i = 0; i < 3; ++i) {
        // Three folders of 90 letters each ('a', then 'b', then 'c') push the path past 300
        // characters.
        longPath += std::wstring(90, static_cast<wchar_t>(L'a' + i)) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(longPath.c_str(), nullptr));
    }
    longPath += L"file.txt";
    // CREATE_NEW makes an empty file, and the handle is closed at once so the window can read it.
    CloseHandle(CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    // Dropping the four-character prefix gives the plain ANSI path that a profile holds.
    const std::string longFile = ui::WideToAnsi(longPath.substr(4));
    ASSERT_GE(longFile.size(), 300u);
    const std::string profile = folder_ / "odd.pcl";
    // A profile is the name, the uninstaller flag, four empty lines, the description, then one
    // file per line. This one lists four files: the long path, a missing file, a line of binary
    // bytes with characters no file name can hold, and 5000 bell characters.
    WriteBytes(profile, "Name\r\n0\r\n\r\n\r\n\r\n\r\nText\r\n" + longFile + "\r\n" +
                            folder_ / "gone.txt" + "\r\nMZ\x90\x02\x03\x01\xFF*?\xFE<>|\r\n" +
                            std::string(5000, '\x07') + "\r\n");

    auto form = MakeForm();
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(profile)}});
    form->Button2.Click();
    ASSERT_EQ(form->ListView1.RowCount(), 4);
    // None of these rows raises a message box.
    EXPECT_TRUE(dialogs_.messages.empty());
    const int generic = form->ListView1.ImageIndex(0);
    EXPECT_GE(generic, 0);
    // Row 0 gets the plain document image and the other three rows must reuse it, so the image
    // list holds a single image.
    for (int row = 1; row < 4; ++row) EXPECT_EQ(form->ListView1.ImageIndex(row), generic) << row;
    EXPECT_EQ(form->ImageList2.Count(), 1);
}

TEST_F(BuilderWindowTest, ThreeThousandLongNamesFromTheDialogMakeThreeThousandRows) {
    // In thirty folders: Wine makes a file slower the more its folder holds.
    std::vector<std::string> paths;
    for (int i = 0; i < 3000; ++i) {
        // Folders "many0" to "many29"; each is made just before the first of its 100 files is
        // written.
        const std::string folder = "many" + std::to_string(i / 100);
        if (i % 100 == 0) platform::CreateFolders(folder_ / folder);
        // Adding 100000 to i keeps each name distinct and its number six digits wide.
        std::string name = "Файл " + std::to_string(100000 + i) + " ";
        while (name.size() < 150) name += "длинное имя ";
        paths.push_back(MakeFile(folder + "\\" + name + ".txt", 10));
    }
    auto form = MakeForm();
    AddFiles(*form, paths);
    ASSERT_EQ(form->ListView1.RowCount(), 3000);
    for (int row : {0, 1234, 2999}) {
        // The folder column and the name column joined give back the chosen path.
        EXPECT_EQ(form->ListView1.Cell(row, 1) + form->ListView1.Cell(row, 0),
                  ui::FromAnsi(paths[static_cast<size_t>(row)]));
        // 10 / 1024 = 0.0098 kilobytes, which rounds to "0.01".
        EXPECT_EQ(form->ListView1.Cell(row, 2), SizeText("0.01 Кб"));
    }
    EXPECT_EQ(form->ImageList2.Count(), 1);  // one file type, one icon
    EXPECT_FALSE(app_.BusyCursor());
}

TEST_F(BuilderWindowTest, OnlyTheDeleteKeyRemovesTheSelectedRow) {
    auto form = MakeForm();
    AddFiles(*form, {MakeFile("a.txt"), MakeFile("b.txt"), MakeFile("c.txt")});
    HWND list = form->ListView1.Handle();

    // Without a selection even Delete removes nothing.
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(form->ListView1.RowCount(), 3);

    // The arrows, Home and End may move the selection, so the row is selected again before Delete.
    form->ListView1.Select(1);
    for (WPARAM key :
         std::vector<WPARAM>{VK_DOWN, VK_UP, VK_HOME, VK_END, VK_SPACE, VK_BACK, 'A'}) {
        SendMessageW(list, WM_KEYDOWN, key, 0);
        EXPECT_EQ(form->ListView1.RowCount(), 3) << "key " << key;
    }
    form->ListView1.Select(1);
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    // Only "b.txt", the selected middle row, is gone.
    EXPECT_EQ(RowNames(*form), (std::vector<std::string>{"a.txt", "c.txt"}));
}

TEST_F(BuilderWindowTest, ClearAndNewEmptyTheDistributionButKeepChoicesAndIcons) {
    MakeFile("Alpha.pcls");
    MakeFile("beta.pcls");
    auto form = MakeForm();
    AddFiles(*form, {MakeFile("a.txt"), MakeFile("b.txt")});
    const int icons = form->ImageList2.Count();

    // Button7 empties only the file list; the images fetched so far stay in the image list.
    form->Button7.Click();
    EXPECT_EQ(form->ListView1.RowCount(), 0);
    EXPECT_EQ(form->ImageList2.Count(), icons);

    AddFiles(*form, {MakeFile("c.txt")});
    form->Edit1.SetText("Программа");
    form->Memo1.SetLines({"Строка"});
    form->CheckBox1.SetChecked(true);
    form->ComboBox1.SetItemIndex(1);
    // Button1 ("Новый") empties the name, the description and the file list, but leaves the
    // uninstaller box and the chosen interface as they were.
    form->Button1.Click();
    EXPECT_EQ(form->Edit1.Text(), "");
    EXPECT_TRUE(form->Memo1.Lines().empty());
    EXPECT_EQ(form->ListView1.RowCount(), 0);
    EXPECT_TRUE(form->CheckBox1.Checked());
    EXPECT_EQ(form->ComboBox1.ItemIndex(), 1);
}

TEST_F(BuilderWindowTest, SaveWarnsWhenDataIsMissing) {
    struct Case {
        const char* what;
        const char* name;
        const char* description;  // the memo's whole text
        bool withFile;
    };
    const Case cases[] = {
        {"no name", "", "Описание", true},
        {"no description", "Программа", "", true},
        {"no file", "Программа", "Описание", false},
    };
    for (const Case& c : cases) {
        auto form = MakeForm();
        form->Edit1.SetText(c.name);
        // SetText sets the memo's whole text, so "" leaves it with no line at all.
        form->Memo1.SetText(c.description);
        if (c.withFile) AddFiles(*form, {MakeFile("a.txt")});
        // The records left by the open dialog of AddFiles are cleared, so only what Save shows is
        // counted.
        dialogs_.messages.clear();
        dialogs_.shownFileDialogs.clear();
        form->Button3.Click();
        ASSERT_EQ(dialogs_.messages.size(), 1u) << c.what;
        EXPECT_EQ(dialogs_.messages[0].text, kSaveWarning);
        EXPECT_EQ(dialogs_.messages[0].caption, "Parcelo");
        EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONWARNING));
        // The warning has no owner window, unlike the success box of Create Setup, which the form
        // owns.
        EXPECT_EQ(dialogs_.messages[0].owner, nullptr);
        // The check comes before the save dialog, so that dialog never opens.
        EXPECT_TRUE(dialogs_.shownFileDialogs.empty()) << c.what;
    }
}

TEST_F(BuilderWindowTest, SaveProposesTheNameAndWritesTheProfile) {
    auto form = MakeForm();
    const std::string exe = MakeFile("x.exe", 10);
    form->Edit1.SetText("Моя программа");
    form->CheckBox1.SetChecked(true);
    form->Memo1.SetText("First\r\nSecond");
    // A file that does not exist is listed and saved like any other.
    AddFiles(*form, {exe, folder_ / "gone.txt"});
    const std::string target = folder_ / "SetupМояпрограмма.pcl";
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(target)}});
    form->Button3.Click();

    // The first record is the open dialog of AddFiles, the second the save dialog.
    ASSERT_EQ(dialogs_.shownFileDialogs.size(), 2u);
    const ui::FileDialog& shown = dialogs_.shownFileDialogs[1];
    EXPECT_EQ(shown.title, "Сохранение профиля дистрибутива");
    // The proposed name is "Setup" plus the program name without its blanks; the "pcl" default
    // extension completes it.
    EXPECT_EQ(shown.fileName, "SetupМояпрограмма");
    EXPECT_EQ(shown.initialFolder, ui::FromAnsi(folder_.Path()));
    EXPECT_EQ(shown.defaultExtension, "pcl");
    EXPECT_EQ(shown.filter, "Файлы описания дистрибутива|*.pcl");
    EXPECT_TRUE(dialogs_.messages.empty());
    // The flag is "1" because the uninstaller box is ticked, and the memo's two lines come out
    // joined with no separator as "FirstSecond".
    EXPECT_EQ(ReadBytes(target),
              ui::ToAnsi("Моя программа\r\n1\r\n\r\n\r\n\r\n\r\nFirstSecond\r\n") + exe + "\r\n" +
                  folder_ / "gone.txt" + "\r\n");

    // Cancelling writes nothing.
    platform::RemoveFile(target);
    dialogs_.fileAnswers.push_back({false, {}});
    // The file was removed first, so its absence afterwards shows the cancelled dialog wrote
    // nothing.
    form->Button3.Click();
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(BuilderWindowTest, SaveJoinsWrappedAndTypedLinesAndAcceptsOneEmptyLine) {
    auto form = MakeForm();
    FillIn(*form, "P");
    const std::string target = folder_ / "p.pcl";

    // A paragraph longer than the box wraps on screen and still comes out whole.
    std::string paragraph;
    // Twelve words of about seven letters each are wider than the memo, so the paragraph wraps.
    for (int i = 0; i < 12; ++i) paragraph += "слово" + std::to_string(i) + " ";
    form->Memo1.SetText(paragraph + "\r\nконец");
    // Lines() reports the wrapped screen lines, which are more than the two typed ones.
    EXPECT_GT(form->Memo1.Lines().size(), 2u);
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(target)}});
    form->Button3.Click();
    std::istringstream lines(ReadBytes(target));
    std::string line;
    // Seven reads reach the description, after the name, the flag and four empty lines. getline
    // splits at '\n' and leaves the '\r' in the line, hence the "\r" expected below.
    for (int i = 0; i <= 6; ++i) std::getline(lines, line);
    // Both the wraps and the typed line break are dropped, so the paragraph and "конец" come out
    // joined.
    EXPECT_EQ(line, ui::ToAnsi(paragraph + "конец") + "\r");

    // The user pressed Enter only: one empty line passes the check.
    form->Memo1.SetText("\r\n");
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(target)}});
    form->Button3.Click();
    EXPECT_TRUE(dialogs_.messages.empty());
    // The first 11 bytes hold the name "P", the flag "0" (the box is not ticked) and the first
    // empty lines, showing the save went through.
    EXPECT_EQ(ReadBytes(target).substr(0, 11), "P\r\n0\r\n\r\n\r\n\r");
}

TEST_F(BuilderWindowTest, OpenFillsTheWindowAndSavingAgainWritesTheSameBytes) {
    MakeFile("Alpha.pcls");
    MakeFile("beta.pcls");
    // 1024000 bytes is exactly 1000 kilobytes, which is not above 1000, so the size stays "1000.00
    // Кб".
    const std::string exe = MakeFile("run.exe", 1024000);
    const std::string profile = folder_ / "demo.pcl";
    const std::string missing = folder_ / "deleted.txt";
    WriteBytes(profile, ui::ToAnsi("Демо\r\n1\r\n\r\n\r\n\r\n\r\nОписание\r\n") + exe + "\r\n" +
                            missing + "\r\n");

    auto form = MakeForm();
    // The second interface and an extra file are set before opening; the open replaces the list
    // and keeps the interface.
    form->ComboBox1.SetItemIndex(1);
    AddFiles(*form, {MakeFile("old.txt")});
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(profile)}});
    form->Button2.Click();

    const ui::FileDialog& shown = dialogs_.shownFileDialogs.back();
    EXPECT_EQ(shown.title, "Открытие профиля дистрибутива");
    EXPECT_EQ(shown.initialFolder, ui::FromAnsi(folder_.Path()));
    EXPECT_EQ(form->Edit1.Text(), "Демо");
    EXPECT_TRUE(form->CheckBox1.Checked());
    EXPECT_EQ(form->Memo1.Lines(), std::vector<std::string>{"Описание"});
    EXPECT_EQ(RowNames(*form), (std::vector<std::string>{"run.exe", "deleted.txt"}));
    EXPECT_EQ(form->ListView1.Cell(0, 2), SizeText("1000.00 Кб"));
    EXPECT_EQ(form->ListView1.Cell(1, 2), SizeText("0.00 Кб"));  // not found: -1 bytes
    EXPECT_EQ(form->ComboBox1.ItemIndex(), 1);                   // the profile does not record it
    EXPECT_TRUE(dialogs_.messages.empty());

    const std::string again = folder_ / "again.pcl";
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(again)}});
    form->Button3.Click();
    // Saving what was opened writes the same bytes, including the missing file's line.
    EXPECT_EQ(ReadBytes(again), ReadBytes(profile));
}

TEST_F(BuilderWindowTest, OpenReadsLoneLineFeedsAndLeavesTheUninstallerClearedUnlessExactlyOne) {
    const std::string profile = folder_ / "lf.pcl";
    // Lone "\n" line ends, and a flag line of "1 " with a trailing blank.
    WriteBytes(profile, "Name\n1 \n\n\n\n\nText\n");
    auto form = MakeForm();
    // The box is ticked first, so the open must clear it: only a flag of exactly "1" ticks it.
    form->CheckBox1.SetChecked(true);
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(profile)}});
    form->Button2.Click();
    EXPECT_EQ(form->Edit1.Text(), "Name");
    EXPECT_FALSE(form->CheckBox1.Checked());
    EXPECT_EQ(form->Memo1.Lines(), std::vector<std::string>{"Text"});
    // The profile ends after the description, so no file row is made.
    EXPECT_EQ(form->ListView1.RowCount(), 0);
}

TEST_F(BuilderWindowTest, OpenFailureShowsTheErrorBoxAfterEmptyingTheLists) {
    auto form = MakeForm();
    FillIn(*form, "Старое имя");
    // "absent.pcl" does not exist, so opening it fails.
    dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(folder_ / "absent.pcl")}});
    form->Button2.Click();

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Parcelo");
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_NE(dialogs_.messages[0].text.find("absent.pcl"), std::string::npos);
    // The name box keeps the old name, while the description, the file list and the image list are
    // all emptied by the time the error box shows.
    EXPECT_EQ(form->Edit1.Text(), "Старое имя");
    EXPECT_TRUE(form->Memo1.Lines().empty());
    EXPECT_EQ(form->ListView1.RowCount(), 0);
    EXPECT_EQ(form->ImageList2.Count(), 0);

    // Cancelling the open dialog changes nothing.
    FillIn(*form, "Имя");
    dialogs_.fileAnswers.push_back({false, {}});
    form->Button2.Click();
    EXPECT_EQ(form->ListView1.RowCount(), 1);
}

TEST_F(BuilderWindowTest, ExitClosesTheWindow) {
    auto form = MakeForm();
    form->Button5.Click();
    // Once the exit button has closed the window, its handle is null.
    EXPECT_EQ(form->Handle(), nullptr);
}

// ---- The keyboard ----

class BuilderKeysTest : public BuilderWindowTest {
  protected:
    // The form is shown and brought to the front so focus and key presses reach its controls.
    BuilderKeysTest() : form_(MakeForm()) {
        form_->Show();
        SetForegroundWindow(form_->Handle());
    }
    // Keys go through testing::PressKey with the application, so the window's own handling of Tab,
    // Esc and Enter sees them, unlike the messages sent straight to the list above.
    void Press(HWND control, WPARAM key) { testing::PressKey(app_, control, key); }

    std::unique_ptr<TForm1> form_;
};

TEST_F(BuilderKeysTest, FocusStartsInTheProgramNameBox) {
    EXPECT_EQ(GetFocus(), form_->Edit1.Handle());
}

TEST_F(BuilderKeysTest, EscFromAnyControlClosesTheWindowWithItsPagesWhole) {
    struct Case {
        const char* what;
        // A lambda that captures nothing converts to this function pointer, which picks the
        // control to focus from a given form.
        ui::Control& (*control)(TForm1&);
        bool secondPage;
    };
    const Case cases[] = {
        {"description box", [](TForm1& f) -> ui::Control& { return f.Memo1; }, false},
        {"program name", [](TForm1& f) -> ui::Control& { return f.Edit1; }, false},
        {"uninstaller box", [](TForm1& f) -> ui::Control& { return f.CheckBox1; }, false},
        {"installer interface", [](TForm1& f) -> ui::Control& { return f.ComboBox1; }, false},
        {"tabs", [](TForm1& f) -> ui::Control& { return f.PageControl1; }, false},
        {"file list", [](TForm1& f) -> ui::Control& { return f.ListView1; }, true},
        {"add files", [](TForm1& f) -> ui::Control& { return f.Button6; }, true},
        {"Создать Setup", [](TForm1& f) -> ui::Control& { return f.Button4; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = MakeForm();
        form->Show();
        // The file list and the add-files button lie on the second page, which must be active
        // before they can take focus.
        if (c.secondPage) form->PageControl1.SetActivePage(form->TabSheet2);
        // What "Выход" finds when Esc presses it: both pages and their controls.
        bool pagesWhole = false;
        // The exit button's handler is replaced by one that first records whether both pages and a
        // control on each still exist when Esc presses it, and then runs the real Button5Click.
        form->Button5.onClick = [&, f = form.get()] {
            pagesWhole = IsWindow(f->TabSheet1.Handle()) && IsWindow(f->Memo1.Handle()) &&
                         IsWindow(f->TabSheet2.Handle()) && IsWindow(f->ListView1.Handle());
            f->Button5Click();
        };
        HWND control = c.control(*form).Handle();
        SetFocus(control);
        Press(control, VK_ESCAPE);
        EXPECT_TRUE(pagesWhole);
        EXPECT_EQ(form->Handle(), nullptr);  // closed
    }
}

TEST_F(BuilderKeysTest, EnterStartsANewLineInTheDescriptionAndCreatesTheSetupElsewhere) {
    form_->Memo1.SetText("Первая");
    // EM_SETSEL with 6 and 6 puts the caret after the six letters of "Первая", at the end of the
    // text.
    SendMessageW(form_->Memo1.Handle(), EM_SETSEL, 6, 6);
    SetFocus(form_->Memo1.Handle());
    Press(form_->Memo1.Handle(), VK_RETURN);
    Press(form_->Memo1.Handle(), 'X');
    // Enter made a second line, and the 'X' that followed went onto it.
    EXPECT_EQ(form_->Memo1.Lines().size(), 2u);
    // In the memo Enter does not press "Создать Setup", which would have warned about the missing
    // files.
    EXPECT_TRUE(dialogs_.messages.empty());

    // In the name box Enter presses "Создать Setup": with no files it warns.
    for (HWND control : {form_->Edit1.Handle(), form_->CheckBox1.Handle()}) {
        dialogs_.messages.clear();
        SetFocus(control);
        Press(control, VK_RETURN);
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].text, kSetupWarning);
    }
}

TEST_F(BuilderKeysTest, TabAndShiftTabVisitEveryControlOfBothPagesInOrder) {
    TForm1& f = *form_;
    const std::vector<std::vector<HWND>> pages = {
        {f.Edit1.Handle(), f.Memo1.Handle(), f.CheckBox1.Handle(), f.ComboBox1.Handle()},
        {f.ListView1.Handle(), f.Button6.Handle(), f.Button7.Handle()},
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        f.PageControl1.SetActivePage(page);
        // Each round starts at the tabs, goes through the current page's controls, then through
        // the five buttons below the pages.
        std::vector<HWND> order = {f.PageControl1.Handle()};
        order.insert(order.end(), pages[page].begin(), pages[page].end());
        for (ui::Button* b : {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5})
            order.push_back(b->Handle());
        // Forward from the tabs, and backward from there: once round, each control once.
        for (bool backward : {false, true}) {
            // ShiftHeld keeps Shift down for as long as it lives; the optional holds it only for
            // the backward round and lets it go at the end of that round.
            std::optional<testing::ShiftHeld> shift;
            if (backward) shift.emplace();
            SetFocus(order.front());
            std::vector<HWND> visited;
            for (size_t i = 0; i < order.size(); ++i) {
                Press(GetFocus(), VK_TAB);
                visited.push_back(GetFocus());
            }
            std::vector<HWND> expected;
            for (size_t i = 1; i <= order.size(); ++i)
                expected.push_back(backward ? order[order.size() - i] : order[i % order.size()]);
            EXPECT_EQ(visited, expected) << (backward ? "Shift+Tab" : "Tab");
        }
    }
    // Out of the description box, which keeps no tab character.
    f.PageControl1.SetActivePage(0);
    f.Memo1.SetText("Текст");
    SetFocus(f.Memo1.Handle());
    // Tab leaves the memo for the uninstaller box, and the Shift+Tab below leaves it for the name
    // box.
    Press(f.Memo1.Handle(), VK_TAB);
    EXPECT_EQ(GetFocus(), f.CheckBox1.Handle());
    {
        testing::ShiftHeld shift;
        SetFocus(f.Memo1.Handle());
        Press(f.Memo1.Handle(), VK_TAB);
        EXPECT_EQ(GetFocus(), f.Edit1.Handle());
    }
    // Neither press put a tab character into the text.
    EXPECT_EQ(f.Memo1.Text(), "Текст");
}

// ---- Create Setup ----

constexpr char kSetupDone[] = "Создание дистрибутива выполнено успешно!";

// What the window looked like while the archive component reported progress.
struct RunningLook {
    // Each look holds the caption, whether the bar is visible, whether Button4 is enabled, whether
    // the busy cursor is on, and the bar's position and maximum, all read as one item starts.
    std::string caption;
    bool progressVisible, button4Enabled, busy;
    int position, maximum;
};

// A (very small) Windows program as the installer stub.
const std::string kStub = testing::FakeProgram("installer stub bytes");

// Every test starts with a stub and an uninstaller in the builder folder, and an empty "out"
// folder for the setup programs.
class CreateSetupTest : public BuilderWindowTest {
  protected:
    CreateSetupTest() {
        PutBackProgramFiles();
        platform::CreateFolders(folder_ / "out");
    }

    // The installer stub and the uninstaller next to the builder, as they were at the start.
    void PutBackProgramFiles() {
        // kStub becomes the only "*.pcls" file, so the interface list holds just that one.
        WriteBytes(folder_ / "plainstub.pcls", kStub);
        // "unistall.dll" is the uninstaller that goes into the setup program when its box is
        // ticked.
        WriteBytes(folder_ / "unistall.dll", testing::FakeProgram("uninstaller"));
    }

    // A window with a complete distribution named "Моя программа": the uninstaller ticked and
    // three files, the first with a Cyrillic name.
    std::unique_ptr<TForm1> MakeDistribution() {
        auto form = MakeForm();
        form->Edit1.SetText("Моя программа");
        form->Memo1.SetLines({"Первая", "Вторая"});
        form->CheckBox1.SetChecked(true);
        // Three files of 3000, 10 and 200000 bytes; the second, "readme.txt", is the one that
        // later tests hold open.
        files_ = {MakeFile("Программа.exe", 3000), MakeFile("readme.txt", 10),
                  MakeFile("data.bin", 200000)};
        AddFiles(*form, files_);
        // The component's file progress is not used by the window: watch the look through it.
        form->Archiver.OnFileProgress = [this, f = form.get()](TZABaseArchiver&, const std::string&,
                                                               double, TZAProcessOperation,
                                                               TZAProgressPhase phase, bool&) {
            // Only the start of each item is recorded, so looks_ gets one look per item written.
            if (phase != ppStart) return;
            looks_.push_back({f->Caption(), f->ProgressBar1.Visible(), f->Button4.Enabled(),
                              app_.BusyCursor(), f->ProgressBar1.Position(),
                              f->ProgressBar1.Max()});
            // During the Adds and MakeSFX the component names the temporary archive.
            temporaryFolder_ = platform::ExtractFilePath(f->Archiver.FileName);
            // onProgress lets a test act in the middle of a run, while the window pumps messages.
            if (onProgress) onProgress(*f);
        };
        return form;
    }

    // Presses "Создать Setup" and answers the save dialog with `setupPath` (ANSI).
    void CreateSetup(TForm1& form, const std::string& setupPath) {
        dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(setupPath)}});
        form.Button4.Click();
    }

    // Create Setup while another program holds the second listed file open exclusively, so
    // the engine cannot read it; the failure question is answered `answer` (IDABORT, ...).
    void CreateSetupWithSecondFileHeld(TForm1& form, const std::string& setupPath, int answer) {
        // A share mode of 0 denies every other open, so the engine cannot read the file until the
        // handle is closed after the run.
        HANDLE held = CreateFileA(files_[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // The answer to the failure question: IDABORT, IDRETRY or IDIGNORE.
        dialogs_.messageAnswers = {answer};
        CreateSetup(form, setupPath);
        CloseHandle(held);
    }

    void ExpectIdleLook(TForm1& form) {
        EXPECT_EQ(form.Caption(), "Parcelo");
        EXPECT_TRUE(form.Button4.Enabled());
        EXPECT_FALSE(app_.BusyCursor());
        EXPECT_FALSE(form.ProgressBar1.Visible());
        EXPECT_EQ(form.ProgressBar1.Position(), 0);
        EXPECT_FALSE(form.Archiver.Active());
        // Checked only when a run reported progress: the temporary folder that run used must have
        // been removed.
        if (!temporaryFolder_.empty()) {
            EXPECT_FALSE(platform::FolderExists(temporaryFolder_)) << temporaryFolder_;
        }
    }

    std::vector<std::string> files_;
    std::vector<RunningLook> looks_;
    std::string temporaryFolder_;
    std::function<void(TForm1&)> onProgress;
};

TEST_F(CreateSetupTest, MakesTheSetupProgramAndReturnsToTheIdleLook) {
    auto form = MakeDistribution();
    // The path is built in UTF-8 and converted to ANSI for the dialog answer, so the Cyrillic name
    // survives the round trip.
    const std::string setup = folder_ / "out\\SetupМояпрограмма.exe";
    CreateSetup(*form, ui::ToAnsi(setup));

    const ui::FileDialog& shown = dialogs_.shownFileDialogs.back();
    EXPECT_EQ(shown.title, "Cоздание файла инсталлятора");
    EXPECT_EQ(shown.fileName, "SetupМояпрограмма");
    EXPECT_EQ(shown.filter, "Файл инсталлятора (*.exe)|*.exe");
    EXPECT_EQ(shown.defaultExtension, "exe");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
    EXPECT_EQ(dialogs_.messages[0].caption, "Parcelo");
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    // The success box is owned by the form.
    EXPECT_EQ(dialogs_.messages[0].owner, form->Handle());
    ExpectIdleLook(*form);

    // While it ran: the caption names the setup file, the bar's maximum is 100 per file plus
    // 100 for the uninstaller, the bar fills as the one update writes its entries and never
    // goes back, and it is full by the time the stub is written.
    ASSERT_EQ(looks_.size(), 6u);  // profile copy, uninstaller, three files, the setup program
    for (const RunningLook& look : looks_) {
        EXPECT_EQ(look.caption, "Создание дистрибутива: SetupМояпрограмма.");
        EXPECT_TRUE(look.progressVisible);
        EXPECT_FALSE(look.button4Enabled);
        EXPECT_TRUE(look.busy);
        // 100 per listed file plus 100 for the uninstaller: 3 × 100 + 100 = 400.
        EXPECT_EQ(look.maximum, 400);
    }
    for (size_t i = 1; i < looks_.size(); ++i)
        EXPECT_LE(looks_[i - 1].position, looks_[i].position) << "look " << i;
    EXPECT_EQ(looks_.front().position, 0);
    // The last file starts with the bar partly filled, and the setup program's item starts with it
    // full.
    EXPECT_GT(looks_[looks_.size() - 2].position, 0);
    EXPECT_LT(looks_[looks_.size() - 2].position, 400);
    EXPECT_EQ(looks_.back().position, 400);

    // The profile beside the builder; the setup program: the stub, then the archive.
    const Profile profile{ui::ToAnsi("Моя программа"), true, {ui::ToAnsi("ПерваяВторая")}, files_};
    // The profile is saved beside the builder under the setup program's name, with the memo's
    // lines joined into "ПерваяВторая".
    EXPECT_EQ(ReadBytes(folder_ / ui::ToAnsi("SetupМояпрограмма.pcl")), ProfileBytes(profile));
    const std::string bytes = ReadBytes(ui::ToAnsi(setup));
    // The setup program begins with the stub's bytes, and the archive follows them.
    EXPECT_EQ(bytes.substr(0, kStub.size()), kStub);
    testing::TSetupReader reader(ui::ToAnsi(setup));
    // The entries come in this order: the profile copy "parcelo.ini", the uninstaller named
    // "unistall" plus the program name plus ".exe", then the files in list order.
    EXPECT_EQ(reader.Names(),
              (std::vector<std::string>{"parcelo.ini", ui::ToAnsi("unistallМоя программа.exe"),
                                        ui::ToAnsi("Программа.exe"), "readme.txt", "data.bin"}));
    // The profile copy's local header starts exactly where the stub ends.
    EXPECT_EQ(reader.Entries()[0].localHeaderOffset, kStub.size());
    testing::TTempFolder extracted;
    // The temporary folder's path ends in a separator, as ExtractAll needs.
    reader.ExtractAll(extracted.Path());
    EXPECT_EQ(ReadBytes(extracted / "parcelo.ini"), ProfileBytes(profile));
    EXPECT_EQ(ReadBytes(extracted / "data.bin"), ReadBytes(files_[2]));

    // A second run in the same window works as the first and writes the same bytes.
    looks_.clear();
    const std::string second = folder_ / "out\\second.exe";
    CreateSetup(*form, second);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].text, kSetupDone);
    // The same inputs give byte-identical output on a second run.
    EXPECT_EQ(ReadBytes(second), bytes);
    ExpectIdleLook(*form);
}

TEST_F(CreateSetupTest, EditingTheWindowWhileItRunsDoesNotChangeTheBuild) {
    auto form = MakeDistribution();
    // Nested handlers run while messages are pumped: "Новый", another name, another file.
    onProgress = [this](TForm1& f) {
        // Acts only once, at the start of the first item, while the build is under way.
        if (looks_.size() != 1) return;
        // "Новый", a new name, a cleared uninstaller box and one more file; none of these may
        // reach the running build.
        f.Button1.Click();
        f.Edit1.SetText("Другая");
        f.CheckBox1.SetChecked(false);
        AddFiles(f, {MakeFile("late.txt", 1)});
    };
    const std::string setup = folder_ / "out\\Setup.exe";
    CreateSetup(*form, setup);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
    // The setup program still holds the uninstaller and the three original files, and no
    // "late.txt".
    EXPECT_EQ(testing::TSetupReader(setup).Names(),
              (std::vector<std::string>{"parcelo.ini", ui::ToAnsi("unistallМоя программа.exe"),
                                        ui::ToAnsi("Программа.exe"), "readme.txt", "data.bin"}));
    // The profile's first 15 bytes are the old name's 13 ANSI characters and its "\r\n".
    EXPECT_EQ(ReadBytes(folder_ / "Setup.pcl").substr(0, 15), ui::ToAnsi("Моя программа\r\n"));
    // The edits stay in the window after the run.
    EXPECT_EQ(form->Edit1.Text(), "Другая");
}

TEST_F(CreateSetupTest, WarningsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> spoil;
        std::string warning;  // UTF-8
        bool dialogShown;
        // Runs while the save dialog is open; it is passed along with the dialog's queued answer.
        std::function<void()> whileDialog = {};
    };
    const std::string gone = folder_ / "gone.txt";
    const std::string stub = ui::FromAnsi(folder_ / "plainstub.pcls");
    const std::string uninstaller = ui::FromAnsi(folder_ / "unistall.dll");
    const std::string stubMissing =
        "Создание дистрибутива невозможно, так как файл инсталлятора \"" + stub + "\" не найден!";
    const std::string stubNoProgram =
        "Создание дистрибутива невозможно, так как файл инсталлятора \"" + stub +
        "\" не является программой Windows!";
    const std::string uninstallerNoProgram =
        "Создание дистрибутива невозможно, так как файл деинсталлятора \"" + uninstaller +
        "\" не является программой Windows!";
    // Cases with dialogShown false are refused before the save dialog opens; the others are
    // refused only after it is answered. The stub deleted while the dialog is open shows that the
    // stub is checked again after it.
    const Case cases[] = {
        {"no name", [](TForm1& f) { f.Edit1.SetText(""); }, kSetupWarning, false},
        {"no file", [](TForm1& f) { f.Button7Click(); }, kSetupWarning, false},
        {"a listed file is gone",
         [&](TForm1& f) {
             WriteBytes(gone, "x");
             AddFiles(f, {gone});
             platform::RemoveFile(gone);
         },
         "Создание дистрибутива не возможно, так как файл \"" + ui::FromAnsi(gone) +
             "\" не найден!",
         true},
        {"a file named like the profile copy",
         [&](TForm1& f) { AddFiles(f, {MakeFile("Parcelo.ini", 1)}); },
         "Создание дистрибутива не возможно, так как имя файла \"" +
             ui::FromAnsi(folder_ / "Parcelo.ini") +
             "\" совпадает с именем служебного файла дистрибутива!",
         true},
        {"no installer stub next to the builder", [](TForm1& f) { f.ComboBox1.Clear(); },
         "Создание дистрибутива невозможно, так как в папке программы нет ни одного "
         "инсталлятора (файла \"*.pcls\")!",
         false},
        {"the chosen stub deleted since the start",
         [&](TForm1&) { platform::RemoveFile(folder_ / "plainstub.pcls"); }, stubMissing, false},
        {"a stub of one byte", [&](TForm1&) { WriteBytes(folder_ / "plainstub.pcls", "M"); },
         stubNoProgram, false},
        {"a stub that is no program",
         [&](TForm1&) { WriteBytes(folder_ / "plainstub.pcls", "installer stub bytes"); },
         stubNoProgram, false},
        {"the stub deleted while the save dialog is open", [](TForm1&) {}, stubMissing, true,
         [&] { platform::RemoveFile(folder_ / "plainstub.pcls"); }},
        {"no uninstaller next to the builder",
         [&](TForm1&) { platform::RemoveFile(folder_ / "unistall.dll"); },
         "Создание дистрибутива невозможно, так как файл деинсталлятора \"" + uninstaller +
             "\" не найден!",
         false},
        {"an uninstaller of one byte", [&](TForm1&) { WriteBytes(folder_ / "unistall.dll", "M"); },
         uninstallerNoProgram, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases delete or spoil the stub and the uninstaller, so both are written back
        // first.
        PutBackProgramFiles();
        auto form = MakeDistribution();
        c.spoil(*form);
        dialogs_.messages.clear();
        dialogs_.shownFileDialogs.clear();
        const std::string setup = folder_ / "out\\Setup.exe";
        // Only cases that reach the save dialog queue an answer for it.
        if (c.dialogShown)
            dialogs_.fileAnswers.push_back({true, {ui::FromAnsi(setup)}, c.whileDialog});
        form->Button4.Click();
        EXPECT_EQ(dialogs_.shownFileDialogs.size(), c.dialogShown ? 1u : 0u);
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].text, c.warning);
        EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(dialogs_.messages[0].owner, nullptr);
        // A warning writes neither the profile nor the setup program, and starts no item.
        EXPECT_FALSE(platform::FileExists(folder_ / "Setup.pcl"));
        EXPECT_FALSE(platform::FileExists(setup));
        EXPECT_TRUE(looks_.empty());
        ExpectIdleLook(*form);
    }
}

// A setup program chosen over one of the files it is made from (a listed file, the stub, the
// uninstaller) is refused with a warning; that file stays as it was and no profile is saved.
TEST_F(CreateSetupTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    auto form = MakeDistribution();
    // The second listed file, the stub and the uninstaller are each chosen in turn as the output.
    for (const std::string& input :
         {files_[1], folder_ / "plainstub.pcls", folder_ / "unistall.dll"}) {
        SCOPED_TRACE(input);
        const std::string before = ReadBytes(input);
        dialogs_.messages.clear();
        CreateSetup(*form, input);
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        const std::string name = ui::FromAnsi(input);
        EXPECT_EQ(dialogs_.messages[0].text,
                  "Создание дистрибутива не возможно, так как файл дистрибутива \"" + name +
                      "\" совпадает с файлом \"" + name +
                      "\", из которого он создаётся! Выберите другое имя файла дистрибутива.");
        EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONWARNING));
        // The input's bytes are unchanged.
        EXPECT_EQ(ReadBytes(input), before);
        // SetupProfilePath gives where the profile for this setup path would go, and no file may
        // be there.
        EXPECT_FALSE(platform::FileExists(SetupProfilePath(folder_.Path(), input)));
        EXPECT_TRUE(looks_.empty());
        ExpectIdleLook(*form);
    }
}

TEST_F(CreateSetupTest, ProgramNamesTheInstallerCannotUseAreRefusedBeforeTheSaveDialog) {
    // The name becomes a Start-menu folder, a file name and a registry key on every machine.
    const char* const refused[] = {
        "My\\Prog", "My/Prog", "C:Prog",  "Prog*",    "Prog?",   "\"Prog\"",
        "<Prog>",   "Pro|g",   "Pro\tg",  "Prog\x01", "Prog.",   "Prog ",
        "   ",      "CON",     "nul.txt", "Com1",     "Startup", "Автозагрузка",
    };
    // The rule is the tail of every warning below, after the quoted name.
    const std::string rule =
        "\" нельзя использовать как имя папки и файла: оно не должно содержать символы "
        "\\ / : * ? \" < > | и управляющие символы, оканчиваться точкой или пробелом или "
        "совпадать с именем устройства (CON, NUL, COM1 и т. п.) или особой папки меню «Пуск» "
        "(Автозагрузка, Startup, Администрирование и т. п.)!";
    struct Case {
        std::string name;
        std::string warning;
    };
    std::vector<Case> cases;
    for (const char* name : refused)
        cases.push_back(
            {name, "Создание дистрибутива невозможно, так как наименование программы \"" +
                       std::string(name) + rule});
    // Characters the Windows code page lacks would reach the profile as "?".
    cases.push_back({"Prog 日本",
                     "Создание дистрибутива невозможно, так как наименование "
                     "программы \"Prog 日本\" содержит символы, которые нельзя "
                     "сохранить в профиле дистрибутива (их нет в кодировке Windows)!"});
    // Each name is tried with the uninstaller box ticked and cleared, so the check must hold
    // either way.
    for (bool withUninstaller : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (withUninstaller ? " with the uninstaller" : ""));
            auto form = MakeDistribution();
            form->CheckBox1.SetChecked(withUninstaller);
            form->Edit1.SetText(c.name);
            dialogs_.messages.clear();
            dialogs_.shownFileDialogs.clear();
            form->Button4.Click();
            // The name is refused before any save dialog opens.
            EXPECT_TRUE(dialogs_.shownFileDialogs.empty());
            ASSERT_EQ(dialogs_.messages.size(), 1u);
            EXPECT_EQ(dialogs_.messages[0].text, c.warning);
            EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONWARNING));
            EXPECT_EQ(dialogs_.messages[0].caption, "Parcelo");
        }
    }
    // Blanks and dots inside the name are fine.
    auto form = MakeDistribution();
    // Leading blanks, a blank inside and a dot inside are all accepted; only a trailing dot or
    // blank is refused.
    form->Edit1.SetText("  Моя программа 2.0");
    dialogs_.messages.clear();
    CreateSetup(*form, ui::ToAnsi(folder_ / "out\\Setup.exe"));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
}

TEST_F(CreateSetupTest, TheUninstallerIsNeededOnlyWhenItGoesIn) {
    // The uninstaller is removed, yet with its box cleared the run still succeeds.
    platform::RemoveFile(folder_ / "unistall.dll");
    auto form = MakeDistribution();
    form->CheckBox1.SetChecked(false);
    CreateSetup(*form, folder_ / "out\\Setup.exe");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
}

TEST_F(CreateSetupTest, AProfileThatCannotBeWrittenBesideTheBuilderGoesBesideTheSetupProgram) {
    // A folder of the profile's name stands in the way. (A read-only builder folder, as under
    // Program Files, cannot be had here: Wine lets its root user write everywhere. The
    // end-to-end suite makes one where the system allows.)
    const std::string besideBuilder = folder_ / "Setup.pcl";
    // A folder named "Setup.pcl" stands where the profile beside the builder would be written.
    platform::CreateFolders(besideBuilder);
    auto form = MakeDistribution();
    const std::string setup = folder_ / "out\\Setup.exe";
    CreateSetup(*form, setup);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
    const Profile profile{ui::ToAnsi("Моя программа"), true, {ui::ToAnsi("ПерваяВторая")}, files_};
    // Instead, the profile goes beside the setup program under the same name.
    EXPECT_EQ(ReadBytes(folder_ / "out\\Setup.pcl"), ProfileBytes(profile));
    EXPECT_EQ(testing::TSetupReader(setup).Names().size(), 5u);
    // The blocking folder is left in place.
    EXPECT_TRUE(platform::FolderExists(besideBuilder));
}

TEST_F(CreateSetupTest, ErrorsRestoreTheIdleLookBeforeTheErrorBox) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> spoil;
        std::string named;  // what the error box must name (UTF-8)
    };
    // Both cases make the setup program impossible to write: its folder is gone, or a folder
    // stands at its path.
    const Case cases[] = {
        {"the setup folder is missing", [&](TForm1&) { platform::RemoveFolder(folder_ / "out"); },
         "SetupМояпрограмма.exe"},
        {"a folder where the setup program should go",
         [&](TForm1&) {
             platform::CreateFolders(folder_ / ui::ToAnsi("out\\SetupМояпрограмма.exe"));
         },
         "SetupМояпрограмма.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = MakeDistribution();
        c.spoil(*form);
        dialogs_.messages.clear();
        // Cleared so that ExpectIdleLook checks only this run's temporary folder.
        temporaryFolder_.clear();
        CreateSetup(*form, ui::ToAnsi(folder_ / "out\\SetupМояпрограмма.exe"));
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(dialogs_.messages[0].caption, "Parcelo");
        // The error box must name the setup program.
        EXPECT_NE(dialogs_.messages[0].text.find(c.named), std::string::npos)
            << dialogs_.messages[0].text;
        ExpectIdleLook(*form);
        // Put back what was spoiled.
        platform::RemoveFolder(folder_ / ui::ToAnsi("out\\SetupМояпрограмма.exe"));
        platform::CreateFolders(folder_ / "out");
    }
}

TEST_F(CreateSetupTest, AbortAnswerEndsWithAnErrorAndTheNextRunWorks) {
    auto form = MakeDistribution();
    const std::string setup = folder_ / "out\\Setup.exe";
    CreateSetupWithSecondFileHeld(*form, setup, IDABORT);

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    const auto& question = dialogs_.messages[0];
    EXPECT_EQ(question.caption, "Confirm");
    // The first box is the failure question, with Abort, Retry and Ignore buttons.
    EXPECT_EQ(question.type, UINT(MB_ABORTRETRYIGNORE | MB_ICONQUESTION));
    EXPECT_NE(question.text.find(". File processing error, possibly disk is full"),
              std::string::npos);
    const auto& error = dialogs_.messages[1];
    EXPECT_EQ(error.type, UINT(MB_OK | MB_ICONERROR));
    // rfind with position 0 can match only at the start, so this checks that the error text begins
    // with "Создание дистрибутива прервано".
    EXPECT_EQ(error.text.rfind("Создание дистрибутива прервано", 0), 0u) << error.text;
    EXPECT_NE(error.text.find("readme.txt"), std::string::npos) << error.text;
    // After the abort no setup program is left at the chosen path.
    EXPECT_FALSE(platform::FileExists(setup));
    ExpectIdleLook(*form);

    // Retry after the file is free again, in the same window.
    HANDLE held = CreateFileA(files_[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    dialogs_.messages.clear();
    dialogs_.messageAnswers = {IDRETRY};
    onProgress = [&](TForm1&) {
        // Once the failure question has been shown (the message list is no longer empty), the next
        // progress callback frees the file, so the retry can read it.
        if (held != INVALID_HANDLE_VALUE && !dialogs_.messages.empty()) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
    };
    CreateSetup(*form, setup);
    // Closes the handle if no callback came after the question.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Two boxes: the question, then success, because the retry found the file free.
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].text, kSetupDone);
    EXPECT_EQ(testing::TSetupReader(setup).Names().size(), 5u);
}

TEST_F(CreateSetupTest, IgnoreAnswerEndsWithAWarningNamingTheFileLeftOut) {
    auto form = MakeDistribution();
    const std::string setup = folder_ / "out\\Setup.exe";
    CreateSetupWithSecondFileHeld(*form, setup, IDIGNORE);

    // The question, then a warning instead of the success message.
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_ABORTRETRYIGNORE | MB_ICONQUESTION));
    const auto& warning = dialogs_.messages[1];
    // After its first line, the warning lists the file that was left out.
    EXPECT_EQ(warning.text, "Создание дистрибутива выполнено, но эти файлы в него не вошли:\n" +
                                ui::FromAnsi(files_[1]));
    EXPECT_EQ(warning.caption, "Parcelo");
    EXPECT_EQ(warning.type, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(warning.owner, form->Handle());
    // "readme.txt" is missing from the entries, and the others keep their order.
    EXPECT_EQ(testing::TSetupReader(setup).Names(),
              (std::vector<std::string>{"parcelo.ini", ui::ToAnsi("unistallМоя программа.exe"),
                                        ui::ToAnsi("Программа.exe"), "data.bin"}));
    ExpectIdleLook(*form);

    // Nothing ignored in the next run: the plain success message again.
    dialogs_.messages.clear();
    // The next run has nothing to ignore and gives the plain success message again, so the
    // left-out list does not carry over between runs.
    CreateSetup(*form, setup);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kSetupDone);
    EXPECT_EQ(dialogs_.messages[0].type, UINT(MB_OK | MB_ICONINFORMATION));
}

}  // namespace
}  // namespace parcelo::builder
