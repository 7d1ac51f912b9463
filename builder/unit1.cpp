#include "builder/unit1.h"

#include "builder/file_row.h"
#include "builder/profile.h"
#include "builder/setup_assembly.h"
#include "builder/size_text.h"
#include "installer/shell/maker.h"
#include "installer/shell/shell_services.h"
#include "ui/files.h"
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

constexpr char kProfileFilter[] = "Файлы описания дистрибутива|*.pcl";
constexpr char kSaveWarning[] =
    "Сохранение дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";
constexpr char kSetupWarning[] =
    "Создание дистрибутива не возможно, так как введены не все данные или не выбраны файлы!";
constexpr char kSetupDone[] = "Создание дистрибутива выполнено успешно!";
// The engine's own failure question is captioned so; the builder asks it the same way.
constexpr char kFailureCaption[] = "Confirm";

}  // namespace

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
    const int comboLeft = Label5.Bounds().Right() + 8;  // beside the label, whatever the font
    ComboBox1.Create(TabSheet1, Rect{comboLeft, 248, 381 - comboLeft, 200});

    // Second tab: the files.
    ListView1.Create(TabSheet2, Rect{8, 8, 385, 248});
    ListView1.AddColumn("Имя файла", 120);
    ListView1.AddColumn("Место размещения", 160);
    ListView1.AddColumn("Размер", 73, ui::ColumnAlign::kCenter);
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
    stubFiles_ = ui::ListFiles(builderFolder_, "*.pcls");
    for (const std::string& file : stubFiles_)
        ComboBox1.AddItem(ui::FromAnsi(StubDisplayName(file)));
    if (!stubFiles_.empty()) ComboBox1.SetItemIndex(0);
}

std::string TForm1::SelectedStubFile() const {
    const int index = ComboBox1.ItemIndex();
    return index >= 0 && index < static_cast<int>(stubFiles_.size())
               ? stubFiles_[static_cast<size_t>(index)]
               : std::string();
}

void TForm1::AddFileRow(const std::string& path) {
    const FileColumns columns = SplitFilePath(path);
    int image = -1;
    if (HICON icon = shell::AssociatedIcon(path)) {
        image = ImageList2.AddIcon(icon);
        DestroyIcon(icon);  // the image list holds its own copy
    }
    const std::string size = FormatSizeText(ui::FindFileSize(path), SystemDecimalSeparator());
    ListView1.AddRow({ui::FromAnsi(columns.name), ui::FromAnsi(columns.folder), size}, image);
}

void TForm1::Button6Click() {
    if (!OpenDialog1.Execute(App(), Handle())) return;
    for (const std::string& file : OpenDialog1.files) AddFileRow(ui::ToAnsi(file));
}

void TForm1::Button7Click() { ListView1.Clear(); }

void TForm1::ListView1KeyDown(WORD key) {
    // Only Delete removes: the arrows and every other key keep their usual meaning.
    if (key != VK_DELETE) return;
    const int row = ListView1.Selected();
    if (row >= 0) ListView1.DeleteRow(row);
}

void TForm1::Button1Click() {
    Edit1.SetText("");
    Memo1.Clear();
    Button7Click();
}

void TForm1::Button2Click() {
    OpenDialog2.initialFolder = ui::FromAnsi(builderFolder_);
    if (!OpenDialog2.Execute(App(), Handle())) return;
    Memo1.Clear();
    ImageList2.Clear();
    ListView1.Clear();
    const Profile profile = ProfileFromLines(ReadProfileLines(ui::ToAnsi(OpenDialog2.fileName)));
    Edit1.SetText(ui::FromAnsi(profile.name));
    CheckBox1.SetChecked(profile.withUninstaller);
    std::vector<std::string> description;
    for (const std::string& line : profile.descriptionLines)
        description.push_back(ui::FromAnsi(line));
    Memo1.SetLines(description);
    for (const std::string& file : profile.files) AddFileRow(file);
}

bool TForm1::DataComplete(const char* warning) {
    if (!Edit1.Text().empty() && !Memo1.Lines().empty() && ListView1.RowCount() > 0) return true;
    App().Dialogs().ShowMessageBox(nullptr, warning, Caption(), MB_OK | MB_ICONWARNING);
    return false;
}

void TForm1::Button3Click() {
    if (!DataComplete(kSaveWarning)) return;
    SaveDialog1.initialFolder = ui::FromAnsi(builderFolder_);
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
    SaveDialog2.fileName = ProposedSetupName(Edit1.Text());
    if (!SaveDialog2.Execute(App(), Handle())) return;
    // From here on the build reads only this snapshot: the controls stay live while messages
    // are pumped, and whatever the user does to them cannot change the running build.
    const TSetupJob job = SnapshotSetupJob(ui::ToAnsi(SaveDialog2.fileName));
    if (const auto problem = CheckSetupJob(job)) {
        App().Dialogs().ShowMessageBox(nullptr, ui::FromAnsi(problem->Text()), Caption(),
                                       MB_OK | MB_ICONWARNING);
        return;
    }
    SetCaption(SetupCaption(SaveDialog2.fileName));
    App().SetBusyCursor(true);
    ProgressBar1.SetVisible(true);
    Button4.SetEnabled(false);
    App().ProcessMessages();
    TSetupResult result;
    try {
        result = TSetupAssembly(Archiver, *this).Run(job);
    } catch (...) {
        // The window is usable again; the error itself goes on to the error box.
        EndSetupLook();
        ProgressBar1.SetPosition(0);
        throw;
    }
    EndSetupLook();
    // Files the user chose to ignore are missing from the setup program: never call that a
    // plain success.
    const bool complete = result.skippedFiles.empty();
    App().Dialogs().ShowMessageBox(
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
    job.profilePath = SetupProfilePath(builderFolder_, setupPath);
    // Without any stub the name is ".pcls" alone, which MakeSFX reports as missing.
    const std::string stub = SelectedStubFile();
    job.stubFile = builderFolder_ + (stub.empty() ? std::string(kStubExtension) : stub);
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
    ProgressBar1.SetPosition(0);
    ProgressBar1.SetMax(maximum);
}

void TForm1::ProcessMessages() { App().ProcessMessages(); }

TZAAction TForm1::AskFailure(const std::string& text) {
    switch (App().Dialogs().ShowMessageBox(Handle(), ui::FromAnsi(text), kFailureCaption,
                                           MB_ABORTRETRYIGNORE | MB_ICONQUESTION)) {
        case IDRETRY:
            return fxaRetry;
        case IDIGNORE:
            return fxaIgnore;
        default:
            return fxaAbort;
    }
}

void TForm1::ArchiverOverallProgress(TZABaseArchiver&, double progress, TZAProcessOperation,
                                     TZAProgressPhase, bool&) {
    App().ProcessMessages();
    ProgressBar1.SetPosition(
        NextProgressPosition(ProgressBar1.Position(), ProgressBar1.Max(), progress));
}

void TForm1::Button5Click() { Close(); }

void TForm1::Image1Click() { shell::OpenWebAddress(Handle(), kMakerUrl); }

}  // namespace parcelo::builder
