/*
 * The builder's main window: the constructor creates the controls, the dialogs and the handlers,
 * then lists the installer stubs beside the builder into ComboBox1. Each file row keeps its ANSI
 * path split into a folder column and a name column, shown as UTF-8; saving a profile and Create
 * Setup rebuild every path as folder plus name. Create Setup checks the name and the stub and
 * uninstaller files, asks for the target, freezes the controls into a TSetupJob, checks again and
 * runs TSetupAssembly. That run reaches back into the window through ISetupWindow for progress,
 * message pumping and failure questions.
 */
#include "builder/unit1.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "builder/file_row.h"
#include "common/profile/profile.h"
#include "common/assembly/setup_assembly.h"
#include "builder/size_text.h"
#include "common/record/install_record.h"
#include "builder/windows_program.h"
#include "common/shell/maker.h"
#include "common/shell/shell_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/files.h"
#include "ui/failure_question.h"
#include "ui/text.h"

namespace parcelo::builder {
namespace {

constexpr int kClientWidth = 531;
constexpr int kClientHeight = 423;
constexpr int kHeaderHeight = 76;
constexpr COLORREF kHeaderTextColor = RGB(64, 64, 64);

// Right-hand column of buttons.
constexpr int kColumnLeft = 425;
constexpr int kColumnWidth = 98;
constexpr int kButtonHeight = 25;

// Shared by the profile save and open dialogs: description and pattern separated by '|'.
constexpr char kProfileFilter[] = "Файлы описания дистрибутива|*.pcl";
constexpr char kSaveWarning[] =
    "Сохранение дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";
constexpr char kSetupWarning[] =
    "Создание дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";
constexpr char kSetupDone[] = "Создание дистрибутива выполнено успешно!";
// What the setup program is made of, checked before anything is written.
constexpr char kNameWarning[] =
    "Создание дистрибутива невозможно, так как наименование программы \"%s\" нельзя "
    "использовать как имя папки и файла: оно не должно содержать символы \\ / : * ? \" < > | "
    "и управляющие символы, оканчиваться точкой или пробелом или совпадать с именем устройства "
    "(CON, NUL, COM1 и т. п.) или особой папки меню «Пуск» (Автозагрузка, Startup, "
    "Администрирование и т. п.)!";
// Shown when a name does not survive the round trip to ANSI, because profiles store the name in
// ANSI.
constexpr char kNameLossWarning[] =
    "Создание дистрибутива невозможно, так как наименование программы \"%s\" содержит "
    "символы, которые нельзя сохранить в профиле дистрибутива (их нет в кодировке Windows)!";
constexpr char kNoStubWarning[] =
    "Создание дистрибутива невозможно, так как в папке программы нет ни одного инсталлятора "
    "(файла \"*.pcls\")!";
constexpr char kStubMissing[] =
    "Создание дистрибутива невозможно, так как файл инсталлятора \"%s\" не найден!";
constexpr char kStubNotProgram[] =
    "Создание дистрибутива невозможно, так как файл инсталлятора \"%s\" не является программой "
    "Windows!";
constexpr char kUninstallerMissing[] =
    "Создание дистрибутива невозможно, так как файл деинсталлятора \"%s\" не найден!";
constexpr char kUninstallerNotProgram[] =
    "Создание дистрибутива невозможно, так как файл деинсталлятора \"%s\" не является "
    "программой Windows!";

// `text` with its "%s" replaced by `value` (both UTF-8).
std::string Fill(std::string_view text, std::string_view value) {
    // Only the first "%s" is replaced; a text without one is returned as it is, so Fill("a %s b",
    // "x") gives "a x b".
    std::string filled(text);
    const size_t at = filled.find("%s");
    if (at != std::string::npos) filled.replace(at, 2, value);
    return filled;
}

// The warning about the program name `name` (UTF-8), which becomes a Start-menu folder, a
// file name ("unistall" + name + ".exe") and a registry key on every user's machine; nothing
// when it can be all three.
std::optional<std::string> ProgramNameProblem(const std::string& name) {
    // The round trip is checked first, so the safety test below judges exactly the ANSI name that
    // will be saved.
    const std::string ansi = ui::ToAnsi(name);
    if (ui::FromAnsi(ansi) != name) return Fill(kNameLossWarning, name);
    if (!record::IsSafeProgramName(ansi)) return Fill(kNameWarning, name);
    return std::nullopt;
}

// The warning about `path` (ANSI), a program the setup program is made of; nothing when it is
// a Windows program.
std::optional<std::string> ProgramFileProblem(const std::string& path, const char* missing,
                                              const char* notProgram) {
    // A missing file gets the "not found" text rather than the "not a program" text that
    // IsWindowsProgram would lead to.
    if (!platform::FileExists(path)) return Fill(missing, ui::FromAnsi(path));
    if (!IsWindowsProgram(path)) return Fill(notProgram, ui::FromAnsi(path));
    return std::nullopt;
}

// Whether the file `path` (ANSI) can be written: an existing file opens for writing, or a new
// one can be made there (and is removed again at once). Nothing is changed.
bool CanWriteFile(const std::string& path) {
    // OPEN_ALWAYS opens an existing file or creates a new one; the wide share flags let the test
    // open a file that other handles already hold.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // After a successful OPEN_ALWAYS, ERROR_ALREADY_EXISTS means an existing file was opened; only
    // a file this test created is deleted, so existing files keep their contents.
    const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    if (made) DeleteFileA(path.c_str());
    return true;
}

}  // namespace

// Controls come first because the dialogs, the handlers and FormCreate all use them; FormCreate
// runs last because it fills ComboBox1.
TForm1::TForm1(ui::Application& app, std::string builderFolder)
    : Form(app), builderFolder_(std::move(builderFolder)) {
    CreateForm("Parcelo", ui::BorderStyle::kSingle, kClientWidth, kClientHeight);
    SetIcon(L"MAINICON");
    CreateControls();
    SetUpDialogs();
    ApplySetupArchiverSettings(Archiver);
    ConnectHandlers();
    FormCreate();
}

void TForm1::CreateControls() {
    using ui::Rect;
    Shape1.Create(*this, Rect{0, 0, kClientWidth, kHeaderHeight}, RGB(255, 255, 255),
                  RGB(255, 255, 255));
    Bevel1.Create(*this, Rect{0, kHeaderHeight, kClientWidth, 2}, ui::BevelShape::kTopLine);
    Image1.Create(*this, Rect{9, 10, 90, 57});
    Image1.LoadBitmapResource(App().Instance(), L"LOGO");
    Image1.SetCursor(ui::CursorShape::kHand);
    Label1.Create(*this, 110, 14, "Создание дистрибутива");
    Label1.SetFont(ui::FontSpec::Pixels("Tahoma", 19));
    Label2.Create(*this, 111, 44, "мастер инсталлятора программного обеспечения");
    Label2.SetFont(ui::FontSpec::Pixels("Tahoma", 12));
    for (ui::Label* label : {&Label1, &Label2}) label->SetTextColor(kHeaderTextColor);

    PageControl1.Create(*this, Rect{8, 86, 409, 329});
    TabSheet1.Create(PageControl1, "Основные");
    TabSheet2.Create(PageControl1, "Список файлов");
    PageControl1.SetActivePage(TabSheet1);

    // First tab: the program and the installer variant.
    GroupBox1.Create(TabSheet1, Rect{8, 6, 385, 186}, "Информация о программе");
    Label3.Create(TabSheet1, 20, 26, "Наименование программы:");
    Edit1.Create(TabSheet1, Rect{20, 42, 361, 21});
    Label4.Create(TabSheet1, 20, 72, "Описание программы:");
    Memo1.Create(TabSheet1, Rect{20, 88, 361, 90});
    Memo1.SetMaxLength(500);
    GroupBox2.Create(TabSheet1, Rect{8, 198, 385, 90}, "Вариант мастера установки");
    CheckBox1.Create(TabSheet1, Rect{20, 218, 300, 17},
                     "Добавить в дистрибутив Unistall (154 Кб.)");
    Label5.Create(TabSheet1, 20, 252, "Интерфейс инсталлятора:");
    // Beside the label, whatever the font.
    const int comboLeft = Unscale(Label5.Bounds().Right()) + 8;
    // The width keeps the right edge at 381 wherever the label ends: a label ending at 180 gives a
    // left of 188 and a width of 193.
    ComboBox1.Create(TabSheet1, Rect{comboLeft, 248, 381 - comboLeft, 200});

    // Second tab: the files.
    ListView1.Create(TabSheet2, Rect{8, 8, 385, 248});
    ListView1.AddColumn("Имя файла", 120);
    ListView1.AddColumn("Место размещения", 160);
    ListView1.AddColumn("Размер", 73, ui::ColumnAlign::kCenter);
    // The icon size follows the display scale, so the shell icons added by icons_ match the list's
    // rows.
    ImageList2.SetIconSize(Scale(16), Scale(16));
    ListView1.SetSmallImages(ImageList2);
    Button6.Create(TabSheet2, Rect{8, 264, 210, kButtonHeight}, "Добавить файлы в дистрибутив");
    Button7.Create(TabSheet2, Rect{228, 264, 165, kButtonHeight}, "Очистить список файлов");

    // Right-hand column.
    Button1.Create(*this, Rect{kColumnLeft, 108, kColumnWidth, kButtonHeight}, "Новый");
    Button2.Create(*this, Rect{kColumnLeft, 138, kColumnWidth, kButtonHeight}, "Открыть");
    Button3.Create(*this, Rect{kColumnLeft, 168, kColumnWidth, kButtonHeight}, "Сохранить");
    Button4.Create(*this, Rect{kColumnLeft, 208, kColumnWidth, kButtonHeight}, "Создать Setup");
    ProgressBar1.Create(*this, Rect{kColumnLeft, 242, kColumnWidth, 16});
    ProgressBar1.SetVisible(false);
    Button5.Create(*this, Rect{kColumnLeft, 390, kColumnWidth, kButtonHeight}, "Выход");
    // Enter starts Create Setup and Esc closes the window.
    SetDefaultButton(Button4);
    SetCancelButton(Button5);
    SetActiveControl(Edit1);
}

void TForm1::SetUpDialogs() {
    OpenDialog1.kind = ui::FileDialogKind::kOpen;
    OpenDialog1.title = "Выбор файлов для добавления в дистрибутив";
    OpenDialog1.filter = "Все файлы (*.*)|*.*|Исполняемые файлы (*.exe)|*.exe";
    OpenDialog1.multiSelect = true;

    SaveDialog1.kind = ui::FileDialogKind::kSave;
    SaveDialog1.title = "Сохранение профиля дистрибутива";
    SaveDialog1.filter = kProfileFilter;
    SaveDialog1.defaultExtension = "pcl";

    OpenDialog2.kind = ui::FileDialogKind::kOpen;
    OpenDialog2.title = "Открытие профиля дистрибутива";
    OpenDialog2.filter = kProfileFilter;

    SaveDialog2.kind = ui::FileDialogKind::kSave;
    SaveDialog2.title = "Cоздание файла инсталлятора";  // the first letter is the Latin C
    SaveDialog2.filter = "Файл инсталлятора (*.exe)|*.exe";
    SaveDialog2.defaultExtension = "exe";
}

void TForm1::ConnectHandlers() {
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Button5.onClick = [this] { Button5Click(); };
    Button6.onClick = [this] { Button6Click(); };
    Button7.onClick = [this] { Button7Click(); };
    ListView1.onKeyDown = [this](WORD key) { ListView1KeyDown(key); };
    Image1.onClick = [this] { Image1Click(); };
    // Forwards every progress report of the archiver to the form; cancel is never set here.
    Archiver.OnOverallProgress = [this](TZABaseArchiver& sender, double progress,
                                        TZAProcessOperation operation, TZAProgressPhase phase,
                                        bool& cancel) {
        ArchiverOverallProgress(sender, progress, operation, phase, cancel);
    };
}

void TForm1::FormCreate() {
    // Listing the folder also makes it current, as the builder always did.
    ui::SetCurrentFolder(builderFolder_);
    ComboBox1.Clear();
    // stubFiles_ keeps the real file names in the same order as the items, because the shown names
    // have ".pcls" dropped and cannot be used to find the file.
    stubFiles_ = ui::ListFiles(builderFolder_, "*.pcls");
    for (const std::string& file : stubFiles_)
        ComboBox1.AddItem(ui::FromAnsi(StubDisplayName(file)));
    // With no stub found nothing is selected, so ChosenStubPath gives "" and Create Setup shows
    // kNoStubWarning.
    if (!stubFiles_.empty()) ComboBox1.SetItemIndex(0);
}

std::string TForm1::ChosenStubPath() const {
    const std::string stub = SelectedStubFile();
    // "" is passed on unchanged rather than as the bare builder folder, so SetupFilesProblem can
    // tell that no stub was chosen.
    return stub.empty() ? std::string() : builderFolder_ + stub;
}

std::optional<std::string> TForm1::SetupFilesProblem(const std::string& stubPath,
                                                     bool withUninstaller) const {
    // Checked in this order: no stub, then the stub file, then the uninstaller only when it is
    // wanted; the first problem found is the one shown.
    if (stubPath.empty()) return std::string(kNoStubWarning);
    if (auto problem = ProgramFileProblem(stubPath, kStubMissing, kStubNotProgram)) return problem;
    if (withUninstaller)
        return ProgramFileProblem(builderFolder_ + kUninstallerFileName, kUninstallerMissing,
                                  kUninstallerNotProgram);
    return std::nullopt;
}

void TForm1::ShowWarning(const std::string& text) {
    App().Messages().ShowMessageBox(nullptr, text, Caption(), MB_OK | MB_ICONWARNING);
}

std::string TForm1::SelectedStubFile() const {
    const int index = ComboBox1.ItemIndex();
    // No selection (-1) or an index past stubFiles_ both give "".
    return index >= 0 && index < static_cast<int>(stubFiles_.size())
               ? stubFiles_[static_cast<size_t>(index)]
               : std::string();
}

void TForm1::AddFileRow(const std::string& path) {
    const FileColumns columns = SplitFilePath(path);
    // A negative size marks a file that was not found: it gets the plain document icon and the
    // size text "0.00 Кб".
    const std::int64_t bytes = ui::FindFileSize(path);
    const int image = icons_.ImageFor(path, bytes >= 0);
    const std::string size = FormatSizeText(bytes, SystemDecimalSeparator());
    // Name and folder are ANSI and are converted for display; the size text is already UTF-8.
    ListView1.AddRow({ui::FromAnsi(columns.name), ui::FromAnsi(columns.folder), size}, image);
}

void TForm1::AddFileRows(const std::vector<std::string>& paths, bool toAnsi) {
    // A nested run (Create Setup pumps messages) must not end the busy cursor of its caller.
    struct Busy {
        TForm1& form;
        const bool wasBusy;
        // The previous cursor state is kept so that a nested call restores its caller's busy
        // cursor instead of ending it; the destructor also runs when a row throws, so EndUpdate
        // always follows BeginUpdate.
        Busy(TForm1& f) : form(f), wasBusy(f.App().BusyCursor()) {
            form.App().SetBusyCursor(true);
            form.ListView1.BeginUpdate();
        }
        ~Busy() {
            form.ListView1.EndUpdate();
            form.App().SetBusyCursor(wasBusy);
        }
    } busy(*this);
    // Names from the open dialog arrive in UTF-8 and are converted; paths from a profile are
    // already ANSI.
    for (const std::string& path : paths) AddFileRow(toAnsi ? ui::ToAnsi(path) : path);
}

void TForm1::Button6Click() {
    if (!OpenDialog1.Execute(App(), Handle())) return;
    AddFileRows(OpenDialog1.files, true);
}

// Only the rows go: ImageList2 and icons_ are kept, so their icons can be used again by later
// rows.
void TForm1::Button7Click() { ListView1.Clear(); }

void TForm1::ListView1KeyDown(WORD key) {
    // Only Delete removes: the arrows and every other key keep their usual meaning.
    if (key != VK_DELETE) return;
    // Selected gives -1 when no row is selected, and then nothing is deleted.
    const int row = ListView1.Selected();
    if (row >= 0) ListView1.DeleteRow(row);
}

// The uninstaller check box and the chosen installer interface stay as they are.
void TForm1::Button1Click() {
    Edit1.SetText("");
    Memo1.Clear();
    Button7Click();
}

void TForm1::Button2Click() {
    OpenDialog2.initialFolder = ui::FromAnsi(builderFolder_);
    if (!OpenDialog2.Execute(App(), Handle())) return;
    // The window is emptied before the file is read, so a profile that fails to read leaves an
    // empty window. ImageList2 and icons_ are cleared together, otherwise icons_ would hand out
    // indices of images that are gone.
    Memo1.Clear();
    ImageList2.Clear();
    icons_.Clear();
    ListView1.Clear();
    // The dialog gives UTF-8, and the profile reader takes an ANSI path.
    const Profile profile = ProfileFromLines(ReadProfileLines(ui::ToAnsi(OpenDialog2.fileName)));
    Edit1.SetText(ui::FromAnsi(profile.name));
    CheckBox1.SetChecked(profile.withUninstaller);
    std::vector<std::string> description;
    for (const std::string& line : profile.descriptionLines)
        description.push_back(ui::FromAnsi(line));
    Memo1.SetLines(description);
    AddFileRows(profile.files, false);
}

bool TForm1::DataComplete(const char* warning) {
    // All three are needed: a name, at least one description line and at least one file row.
    if (!Edit1.Text().empty() && !Memo1.Lines().empty() && ListView1.RowCount() > 0) return true;
    ShowWarning(warning);
    return false;
}

void TForm1::Button3Click() {
    if (!DataComplete(kSaveWarning)) return;
    SaveDialog1.initialFolder = ui::FromAnsi(builderFolder_);
    // "Моя программа" is proposed as "SetupМояпрограмма".
    SaveDialog1.fileName = ProposedSetupName(Edit1.Text());
    if (!SaveDialog1.Execute(App(), Handle())) return;
    SaveOut(ui::ToAnsi(SaveDialog1.fileName));
}

void TForm1::SaveOut(const std::string& path) {
    Profile profile;
    profile.name = ui::ToAnsi(Edit1.Text());
    profile.withUninstaller = CheckBox1.Checked();
    for (const std::string& line : Memo1.Lines())
        profile.descriptionLines.push_back(ui::ToAnsi(line));
    for (int row = 0; row < ListView1.RowCount(); ++row)
        profile.files.push_back(ui::ToAnsi(ListView1.Cell(row, 1) + ListView1.Cell(row, 0)));
    WriteProfile(path, profile);
}

void TForm1::Button4Click() {
    if (!DataComplete(kSetupWarning)) return;
    // Nothing that cannot make a working setup program gets as far as the save dialog.
    std::optional<std::string> problem = ProgramNameProblem(Edit1.Text());
    if (!problem) problem = SetupFilesProblem(ChosenStubPath(), CheckBox1.Checked());
    if (problem) return ShowWarning(*problem);
    SaveDialog2.fileName = ProposedSetupName(Edit1.Text());
    if (!SaveDialog2.Execute(App(), Handle())) return;
    // From here on the build reads only this snapshot: the controls stay live while messages
    // are pumped, and whatever the user does to them cannot change the running build.
    const TSetupJob job = SnapshotSetupJob(ui::ToAnsi(SaveDialog2.fileName));
    // The stub or the uninstaller may have gone while the dialog was open.
    problem = SetupFilesProblem(job.stubFile, job.profile.withUninstaller);
    TSetupFindings findings;  // the files as checked: the build asks no more
    if (!problem) {
        // CheckSetupJob records what it found in findings; its listing is ANSI and is converted
        // for the warning box.
        if (const auto listed = CheckSetupJob(job, &findings))
            problem = ui::FromAnsi(listed->Text());
    }
    if (problem) return ShowWarning(*problem);
    // The caption shows the target file while the build runs.
    SetCaption(SetupCaption(SaveDialog2.fileName));
    App().SetBusyCursor(true);
    ProgressBar1.SetVisible(true);
    // Button4 is disabled because messages are pumped during the build, and a second click would
    // otherwise start a second build; ProcessMessages lets these changes paint before the build
    // starts.
    Button4.SetEnabled(false);
    App().ProcessMessages();
    TSetupResult result;
    try {
        // The form itself is passed as the ISetupWindow, its private base, through which the
        // assembly calls StartProgress, ProcessMessages and AskFailure.
        result = TSetupAssembly(Archiver, *this).Run(job, &findings);
    } catch (...) {
        // The window is usable again; the error itself goes on to the error box.
        EndSetupLook();
        // Reset here as well, because the rethrow skips the reset at the end of the method.
        ProgressBar1.SetPosition(0);
        throw;
    }
    EndSetupLook();
    // Files the user chose to ignore are missing from the setup program: never call that a
    // plain success.
    const bool complete = result.skippedFiles.empty();
    // The message box has the window as its owner, unlike ShowWarning; the warning lists the
    // skipped files.
    App().Messages().ShowMessageBox(
        Handle(), complete ? kSetupDone : ui::FromAnsi(SkippedFilesText(result.skippedFiles)),
        Caption(), MB_OK | (complete ? MB_ICONINFORMATION : MB_ICONWARNING));
    ProgressBar1.SetPosition(0);
}

TSetupJob TForm1::SnapshotSetupJob(const std::string& setupPath) const {
    TSetupJob job;
    job.profile.name = ui::ToAnsi(Edit1.Text());
    job.profile.withUninstaller = CheckBox1.Checked();
    for (const std::string& line : Memo1.Lines())
        job.profile.descriptionLines.push_back(ui::ToAnsi(line));
    for (int row = 0; row < ListView1.RowCount(); ++row)
        job.profile.files.push_back(ui::ToAnsi(ListView1.Cell(row, 1) + ListView1.Cell(row, 0)));
    job.setupPath = setupPath;
    // The profile is first placed beside the builder; CanWriteFile only tests that place.
    job.profilePath = SetupProfilePath(builderFolder_, setupPath);
    // A builder installed where its user may not write (Program Files): the profile goes next
    // to the setup program instead, under the same name.
    if (!CanWriteFile(job.profilePath))
        job.profilePath = SetupProfilePath(platform::ExtractFilePath(setupPath), setupPath);
    // The job keeps full paths and the builder folder, so the build needs nothing more from the
    // controls.
    job.stubFile = ChosenStubPath();
    job.uninstallerFile = builderFolder_ + kUninstallerFileName;
    job.baseDir = builderFolder_;
    return job;
}

void TForm1::EndSetupLook() {
    SetCaption("Parcelo");
    Button4.SetEnabled(true);
    App().SetBusyCursor(false);
    ProgressBar1.SetVisible(false);
}

void TForm1::StartProgress(int maximum) {
    // The position is reset before the maximum changes, so every run starts from an empty bar.
    ProgressBar1.SetPosition(0);
    ProgressBar1.SetMax(maximum);
}

void TForm1::ProcessMessages() { App().ProcessMessages(); }

TZAAction TForm1::AskFailure(const std::string& text) {
    return ui::AskFailure(App(), Handle(), text);
}

void TForm1::ArchiverOverallProgress(TZABaseArchiver&, double progress, TZAProcessOperation,
                                     TZAProgressPhase, bool&) {
    // Messages are pumped on every report, so the window keeps repainting and answering while the
    // archive is written.
    App().ProcessMessages();
    ProgressBar1.SetPosition(
        NextProgressPosition(ProgressBar1.Position(), ProgressBar1.Max(), progress));
}

void TForm1::Button5Click() { Close(); }

// Clicking the logo opens kMakerUrl through the shell.
void TForm1::Image1Click() { shell::OpenWebAddress(Handle(), kMakerUrl); }

}  // namespace parcelo::builder
