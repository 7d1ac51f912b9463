#include "common/assembly/setup_assembly.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <tuple>
#include <utility>

#include "archive/core/native_codes.h"
#include "archive/format/dos_time.h"
#include "archive/select/path_rules.h"
#include "common/profile/profile_encoding.h"
#include "common/assembly/replace_all.h"
#include "common/text/local_text.h"
#include "common/record/install_record.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::builder {
namespace {

// A volume that cannot be had is never worth asking about: the engine's own default aborts.
constexpr char kFailureQuestionTail[] = ". File processing error, possibly disk is full";

// `templateUtf8` in the program's code page with each "%s" replaced, in order, by the next
// of `args` (ANSI text, inserted as it is).
std::string FormatText(std::string_view templateUtf8,
                       std::initializer_list<std::string_view> args) {
    const std::string pattern = LocalText(templateUtf8);
    std::string text;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            arg != args.end()) {
            text.append(*arg++);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string ErrorText(TSetupErrorKind kind, const std::string& file, const std::string& detail) {
    switch (kind) {
        case TSetupErrorKind::kNoTemporaryFolder:
            return FormatText("Не удалось создать временную папку в \"%s\"!", {file});
        case TSetupErrorKind::kCopyFailed:
            return FormatText("Не удалось скопировать файл \"%s\" в \"%s\"!", {file, detail});
        case TSetupErrorKind::kTimeNotSet:
            return FormatText("Не удалось установить время изменения файла \"%s\"!", {file});
        case TSetupErrorKind::kAborted:
            return FormatText(
                "Создание дистрибутива прервано: файл \"%s\" не добавлен в "
                "дистрибутив. %s",
                {file, detail});
        case TSetupErrorKind::kNotFound:
            return FormatText("Файл \"%s\" не найден!", {file});
        case TSetupErrorKind::kCancelled:
            return LocalText("Создание дистрибутива отменено!");
    }
    return file;
}

bool Earlier(const platform::TLocalTime& a, const platform::TLocalTime& b) {
    return std::tie(a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second, a.Millisecond) <
           std::tie(b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second, b.Millisecond);
}

// What the checks found of listed file `index`, when `findings` has it and the name means the
// same file to the engine's Add (which counts a relative name from the base folder, the
// checks from the current one): a full path.
const platform::TSearchRec* Found(const TSetupFindings* findings, const TSetupJob& job,
                                  size_t index) {
    if (findings == nullptr || index >= findings->files.size()) return nullptr;
    if (!IsDriveQualified(job.profile.files[index])) return nullptr;
    return &findings->files[index];
}

// The time "parcelo.ini" is given: the newest last-write time of the files packed from
// outside (listed files, and the uninstaller source when it goes in) among those an entry
// can hold; the first time DOS dates can hold when there is none. (The engine would stamp
// a time it cannot hold with the clock.)
// `findings`, when given, holds the listed files' times already.
platform::TLocalTime ProfileCopyTime(const TSetupJob& job, const TSetupFindings* findings) {
    platform::TLocalTime newest;  // 1980-01-01 00:00:00
    auto consider = [&newest](const std::optional<platform::TLocalTime>& time) {
        if (time && ToDosDateTime(*time) && Earlier(newest, *time)) newest = *time;
    };
    const std::vector<std::string>& files = job.profile.files;
    for (size_t i = 0; i < files.size(); ++i) {
        // A listing's empty time stands for one the system could not convert: asked again.
        const platform::TSearchRec* found = Found(findings, job, i);
        if (found != nullptr && !(found->Time == platform::TLocalTime{}))
            consider(found->Time);
        else
            consider(platform::GetLastWriteTime(files[i]));
    }
    if (job.profile.withUninstaller) consider(platform::GetLastWriteTime(job.uninstallerFile));
    return newest;
}

// A stored name the archive keeps as given: no wildcard (Add takes its argument as a mask),
// and the same text after the conversion to the OEM code page and back.
bool StorableName(const std::string& name) {
    return name.find_first_of("*?") == std::string::npos &&
           platform::OemToAnsi(platform::AnsiToOem(name)) == name;
}

// The private folder of one run and the temporary files in it. Until Finish, destruction
// (an error unwinding) closes the archive and removes the files and the folder.
class TTemporaryFolder {
  public:
    explicit TTemporaryFolder(TZipArchiver& archiver)
        : archiver_(archiver), folder_(platform::CreateUniqueTempFolder()) {
        if (folder_.empty())
            throw ESetupError(TSetupErrorKind::kNoTemporaryFolder, platform::TempFolder());
    }
    ~TTemporaryFolder() {
        if (finished_) return;
        archiver_.Close();
        for (const std::string& name : names_) platform::RemoveFile(folder_ + name);
        platform::RemoveFolder(folder_);
    }
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

    // The path of temporary file `name`, which is removed with the folder.
    std::string File(const std::string& name) {
        names_.push_back(name);
        return folder_ + name;
    }
    // Removes the temporary file `name` now; a missing file is no error.
    void Remove(const std::string& name) { platform::RemoveFile(folder_ + name); }
    // Removes the (now empty) folder; the destructor then does nothing.
    void Finish() {
        platform::RemoveFolder(folder_);
        finished_ = true;
    }

  private:
    TZipArchiver& archiver_;
    std::string folder_;
    std::vector<std::string> names_;
    bool finished_ = false;
};

// Copies `source` to `target`, replacing it; ESetupError(kCopyFailed) when that fails.
void CopyChecked(const std::string& source, const std::string& target) {
    if (!platform::CopyFileTo(source, target, false))
        throw ESetupError(TSetupErrorKind::kCopyFailed, source, target);
}

// The first file the build reads or saves that the setup program's path reaches too, by file
// identity (another spelling, a hard or symbolic link); nothing when there is none.
std::optional<std::string> InputAtOutput(const TSetupJob& job) {
    std::vector<const std::string*> inputs = {&job.profilePath, &job.profileSource, &job.stubFile};
    if (job.profile.withUninstaller) inputs.push_back(&job.uninstallerFile);
    for (const std::string& file : job.profile.files) inputs.push_back(&file);
    if (const std::string* input = platform::FirstSameFile(job.setupPath, inputs)) return *input;
    return std::nullopt;
}

}  // namespace

std::string TSetupProblem::Text() const {
    switch (kind) {
        case TSetupProblemKind::kOutputIsInput:
            return FormatText(
                "Создание дистрибутива не возможно, так как файл дистрибутива \"%s\" "
                "совпадает с файлом \"%s\", из которого он создаётся! Выберите другое имя "
                "файла дистрибутива.",
                {otherFile, file});
        case TSetupProblemKind::kFileMissing:
            return FormatText("Создание дистрибутива не возможно, так как файл \"%s\" не найден!",
                              {file});
        case TSetupProblemKind::kFileIsFolder:
            return FormatText(
                "Создание дистрибутива не возможно, так как \"%s\" - папка, а не файл! "
                "Укажите в списке файлы этой папки.",
                {file});
        case TSetupProblemKind::kFileNotRegular:
            return FormatText(
                "Создание дистрибутива не возможно, так как \"%s\" - устройство, канал или "
                "сокет, а не обычный файл!",
                {file});
        case TSetupProblemKind::kReservedName:
            return FormatText(
                "Создание дистрибутива не возможно, так как имя файла \"%s\" "
                "совпадает с именем служебного файла дистрибутива!",
                {file});
        case TSetupProblemKind::kDuplicateName:
            return FormatText(
                "Создание дистрибутива не возможно, так как файлы \"%s\" и \"%s\" "
                "имеют одинаковые имена!",
                {otherFile, file});
        case TSetupProblemKind::kUnstorableName:
            return FormatText(
                "Создание дистрибутива не возможно, так как имя файла \"%s\" "
                "не может быть сохранено в дистрибутиве!",
                {file});
        case TSetupProblemKind::kWindowsName:
            return FormatText(
                "Создание дистрибутива не возможно, так как имя файла \"%s\" недопустимо в "
                "Windows (знаки < > : \" | ? * \\, управляющие знаки, точка или пробел в "
                "конце, имена устройств CON, PRN, AUX, NUL, COM1, LPT1 и подобные)!",
                {file});
        case TSetupProblemKind::kProgramName:
            return FormatText(
                "Создание дистрибутива не возможно, так как название программы \"%s\" не может "
                "быть именем папки в Windows (пустое название, знаки < > : \" | ? * \\ /, "
                "управляющие знаки, точка или пробел в конце, имена устройств CON, PRN, AUX, NUL "
                "и подобные, особые папки меню «Пуск»: Автозагрузка, Startup, Администрирование "
                "и подобные)!",
                {file});
        case TSetupProblemKind::kNameNotInCodePage:
        case TSetupProblemKind::kDescriptionNotInCodePage: {
            const std::string codePage = std::to_string(platform::WindowsAnsiCodePage());
            if (kind == TSetupProblemKind::kNameNotInCodePage)
                return FormatText(
                    "Создание дистрибутива не возможно, так как в названии программы \"%s\" "
                    "есть знак \"%s\", которого нет в кодовой странице Windows %s!",
                    {file, character, codePage});
            return FormatText(
                "Создание дистрибутива не возможно, так как в описании программы есть знак "
                "\"%s\", которого нет в кодовой странице Windows %s!",
                {character, codePage});
        }
    }
    return file;
}

std::optional<TSetupProblem> CheckSetupJob(const TSetupJob& job, TSetupFindings* findings) {
    if (findings != nullptr) findings->files.clear();
    if (auto input = InputAtOutput(job))
        return TSetupProblem{TSetupProblemKind::kOutputIsInput, *input, job.setupPath};
    const Profile& profile = job.profile;
    const std::string lostInName = platform::AnsiToWindowsAnsi(profile.name).FirstLost;
    if (!lostInName.empty())
        return TSetupProblem{TSetupProblemKind::kNameNotInCodePage, profile.name, {}, lostInName};
    // The stubs install under this name; one they refuse makes a setup that installs nothing.
    if (!record::IsSafeProgramName(profile.name))
        return TSetupProblem{TSetupProblemKind::kProgramName, profile.name, {}};
    std::string description;
    for (const std::string& line : profile.descriptionLines) description += line;
    const std::string lostInDescription = platform::AnsiToWindowsAnsi(description).FirstLost;
    if (!lostInDescription.empty())
        return TSetupProblem{
            TSetupProblemKind::kDescriptionNotInCodePage, {}, {}, lostInDescription};

    const std::string uninstallerCopy = UninstallerCopyName(job.profile.name);
    std::vector<std::string> reserved = {platform::AnsiUpper(kProfileCopyName)};
    if (job.profile.withUninstaller) reserved.push_back(platform::AnsiUpper(uninstallerCopy));

    std::map<std::string, const std::string*> byName;  // upper-case name -> first path
    platform::TSearchRec rec;
    if (findings != nullptr) findings->files.reserve(job.profile.files.size());
    for (const std::string& file : job.profile.files) {
        if (!platform::FindEntry(file, rec))
            return TSetupProblem{TSetupProblemKind::kFileMissing, file, {}};
        if (!platform::IsRegularEntry(rec))
            return TSetupProblem{(rec.Attr & platform::faDirectory) != 0
                                     ? TSetupProblemKind::kFileIsFolder
                                     : TSetupProblemKind::kFileNotRegular,
                                 file,
                                 {}};
        if (findings != nullptr) findings->files.push_back(rec);
        const std::string name(platform::ExtractFileName(file));
        if (!StorableName(name)) return TSetupProblem{TSetupProblemKind::kUnstorableName, file, {}};
        if (!record::IsSafeFileName(name))
            return TSetupProblem{TSetupProblemKind::kWindowsName, file, {}};
        const std::string key = platform::AnsiUpper(name);
        for (const std::string& own : reserved)
            if (key == own) return TSetupProblem{TSetupProblemKind::kReservedName, file, {}};
        auto [it, added] = byName.emplace(key, &file);
        if (!added && !platform::SameFile(*it->second, file))
            return TSetupProblem{TSetupProblemKind::kDuplicateName, file, *it->second};
    }
    // The copy's name must stay one bare name: a separator in the program name would put it
    // into another folder (or out of the private one).
    if (!job.profile.withUninstaller) return std::nullopt;
    if (platform::ExtractFileName(uninstallerCopy) != uninstallerCopy ||
        !StorableName(uninstallerCopy))
        return TSetupProblem{TSetupProblemKind::kUnstorableName, uninstallerCopy, {}};
    if (!record::IsSafeFileName(uninstallerCopy))
        return TSetupProblem{TSetupProblemKind::kWindowsName, uninstallerCopy, {}};
    return std::nullopt;
}

ESetupError::ESetupError(TSetupErrorKind kind, std::string fileName, std::string detail)
    : std::runtime_error(ErrorText(kind, fileName, detail)),
      Kind(kind),
      FileName(std::move(fileName)),
      Detail(std::move(detail)) {}

void ApplySetupArchiverSettings(TZipArchiver& archiver) {
    archiver.SetCompressionJobs(TZABaseArchiver::DefaultCompressionJobs());
    // Every file a build adds (the profile and uninstaller copies too) is complete before
    // its Add, and nothing changes it before the batch is written.
    archiver.SetCompressWhileAdding(true);
    archiver.ExtractCorruptedFiles = false;
    archiver.SetCompressionLevel(clMax);
    archiver.SetCompressionMode(9);
    archiver.SetSpanningMode(smNone);
    archiver.Options.StorePath = spNoPath;
    archiver.Options.ShareMode = smShareCompat;
    archiver.Options.FlushBuffers = true;
    archiver.Options.OEMFileNames = true;
    archiver.SetInMemory(false);
    archiver.SetZip64Mode(zmDisabled);
}

int SetupProgressMaximum(std::size_t files, bool withUninstaller) {
    return static_cast<int>(100 * files) + (withUninstaller ? 100 : 0);
}

int NextProgressPosition(int position, int maximum, double progress) {
    const double percent = std::round(progress * 10000.0) / 10000.0;
    const double target = std::floor(percent * maximum / 100.0);
    if (target <= position) return position;
    return target >= maximum ? maximum : static_cast<int>(target);
}

std::string SetupProfilePath(std::string_view builderFolder, std::string_view setupPath) {
    std::string name(platform::ExtractFileName(setupPath));
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    bool endsInExe = name.size() >= 4;
    for (size_t i = 0; endsInExe && i < 4; ++i)
        endsInExe = lower(name[name.size() - 4 + i]) == ".exe"[i];
    if (endsInExe) name.resize(name.size() - 4);
    return std::string(builderFolder) + name + ".pcl";
}

std::string SetupCaption(std::string_view setupPath) {
    const size_t slash = setupPath.find_last_of('\\');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : setupPath.substr(0, slash + 1);
    return "Создание дистрибутива: " + ReplaceAll(ReplaceAll(setupPath, "exe", ""), folder, "");
}

std::string SkippedFilesText(const std::vector<std::string>& files) {
    std::string text = LocalText("Создание дистрибутива выполнено, но эти файлы в него не вошли:");
    const std::size_t shown =
        files.size() > kSkippedFilesShown ? kSkippedFilesShown - 1 : files.size();
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + files[i];
    if (shown < files.size())
        text += "\n" + LocalText("…и ещё ") + std::to_string(files.size() - shown);
    return text;
}

TSetupAssembly::TSetupAssembly(TZipArchiver& archiver, ISetupWindow& window)
    : archiver_(archiver), window_(window) {}

void TSetupAssembly::AddFile(const std::string& path, const platform::TSearchRec* found) {
    found_ = false;
    archiver_.AddFile(path, found);
    // A file removed after the checks is simply not found by the search: without this the
    // setup program would lack it while the build reports success.
    if (!found_) throw ESetupError(TSetupErrorKind::kNotFound, path);
}

void TSetupAssembly::AddAll(const TSetupJob& job, const TSetupFindings* findings,
                            const std::string& profileCopy, const std::string& uninstallerCopy) {
    aborted_ = false;
    cancelled_ = false;
    abandoning_ = false;
    archiver_.BeginUpdate();
    try {
        // The saved profile is in this system's code page; the copy is what the stubs read.
        // (On Windows both are the same bytes.)
        WriteProfileBytes(profileCopy, PackedProfileBytes(job.profile));
        if (!platform::SetLastWriteTime(profileCopy, ProfileCopyTime(job, findings)))
            throw ESetupError(TSetupErrorKind::kTimeNotSet, profileCopy);
        AddFile(profileCopy);
        if (job.profile.withUninstaller) {
            CopyChecked(job.uninstallerFile, uninstallerCopy);  // keeps the source's time
            AddFile(uninstallerCopy);
        }
        const std::vector<std::string>& files = job.profile.files;
        for (size_t i = 0; i < files.size(); ++i) AddFile(files[i], Found(findings, job, i));
    } catch (...) {
        // The batch is dropped unwritten when the archive is closed.
        abandoning_ = true;
        throw;
    }
    archiver_.EndUpdate();
    // Abort and Cancel roll the batch back without an error of the engine's own.
    if (aborted_) throw ESetupError(TSetupErrorKind::kAborted, failedFile_, failureMessage_);
    if (cancelled_) throw ESetupError(TSetupErrorKind::kCancelled, {});
}

TSetupResult TSetupAssembly::Run(const TSetupJob& job, const TSetupFindings* findings) {
    result_ = {};
    // The failure question is ours while the build runs, and the progress events pass through
    // here on their way to the caller's handlers; the caller's handlers come back after.
    struct HandlerScope {
        TZipArchiver& archiver;
        TZAProcessFileFailureEvent savedFailure;
        TZAConfirmProcessFileEvent savedConfirm;
        TZAProgressEvent savedOverall;
        TZAFileProgressEvent savedFile;
        ~HandlerScope() {
            archiver.OnProcessFileFailure = std::move(savedFailure);
            archiver.OnConfirmProcessFile = std::move(savedConfirm);
            archiver.OnOverallProgress = std::move(savedOverall);
            archiver.OnFileProgress = std::move(savedFile);
        }
    } scope{archiver_, archiver_.OnProcessFileFailure, archiver_.OnConfirmProcessFile,
            archiver_.OnOverallProgress, archiver_.OnFileProgress};
    archiver_.OnOverallProgress = [this, caller = scope.savedOverall](
                                      TZABaseArchiver& sender, double progress,
                                      TZAProcessOperation operation, TZAProgressPhase phase,
                                      bool& cancel) {
        if (abandoning_) {
            cancel = true;
            return;
        }
        if (caller) caller(sender, progress, operation, phase, cancel);
        cancelled_ = cancelled_ || cancel;
    };
    archiver_.OnFileProgress = [this, caller = scope.savedFile](
                                   TZABaseArchiver& sender, const std::string& fileName,
                                   double progress, TZAProcessOperation operation,
                                   TZAProgressPhase phase, bool& cancel) {
        if (caller) caller(sender, fileName, progress, operation, phase, cancel);
        cancelled_ = cancelled_ || cancel;
    };
    archiver_.OnConfirmProcessFile = [this](TZABaseArchiver&, const std::string&,
                                            TZAProcessOperation, bool&) { found_ = true; };
    archiver_.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string& fileName,
                                            TZAProcessOperation, int32_t nativeError, int32_t,
                                            const std::string& message, TZAAction& action) {
        action = nativeError == kNativeVolumeUnavailable
                     ? fxaAbort
                     : window_.AskFailure(message + kFailureQuestionTail);
        failedFile_ = fileName;
        failureMessage_ = message;
        if (action == fxaAbort) aborted_ = true;
        // Ignore leaves the file out and the build goes on: the caller must say so.
        std::vector<std::string>& skipped = result_.skippedFiles;
        if (action == fxaIgnore &&
            std::find(skipped.begin(), skipped.end(), fileName) == skipped.end())
            skipped.push_back(fileName);
    };

    if (!job.profilePath.empty()) WriteProfile(job.profilePath, job.profile);
    window_.StartProgress(
        SetupProgressMaximum(job.profile.files.size(), job.profile.withUninstaller));

    TTemporaryFolder temporary(archiver_);
    const std::string archive = temporary.File(kTemporaryArchiveName);
    const std::string profileCopy = temporary.File(kProfileCopyName);
    // Only a packed uninstaller makes a copy; nothing else of that name is in the new folder.
    const std::string uninstallerName = UninstallerCopyName(job.profile.name);
    const std::string uninstallerCopy =
        job.profile.withUninstaller ? temporary.File(uninstallerName) : std::string();

    // A stub named at creation would be written at the start of the new archive.
    archiver_.SFXStub.clear();
    archiver_.FileName = archive;
    archiver_.BaseDir = job.baseDir;
    archiver_.Open(kZAModeCreate);
    AddAll(job, findings, profileCopy, uninstallerCopy);
    archiver_.Close();

    archiver_.FileName = archive;
    archiver_.SFXStub = job.stubFile;
    archiver_.MakeSFX(job.setupPath);

    window_.ProcessMessages();
    temporary.Remove(kProfileCopyName);
    window_.ProcessMessages();
    temporary.Remove(kTemporaryArchiveName);
    window_.ProcessMessages();
    if (job.profile.withUninstaller) temporary.Remove(uninstallerName);
    window_.ProcessMessages();
    temporary.Finish();
    return std::move(result_);
}

}  // namespace parcelo::builder
