#include "uninstaller/uninstaller.h"

#include <windows.h>

#include "common/shell/protected_folders.h"
#include "common/shell/shell_services.h"
#include "platform/files.h"
#include "uninstaller/arguments.h"
#include "ui/text.h"

namespace parcelo::uninstaller {
namespace {

using record::TKeepReason;

// How many lines of what stays the final message lists before it only counts the rest.
constexpr std::size_t kMaxListedLines = 20;
// How many names of a folder that stays are shown.
constexpr std::size_t kMaxListedNames = 10;

// "«" + the ANSI text in UTF-8 + "»" for a message.
// Control characters become "?" (a record line could otherwise start lines of its own in the
// message), and very long texts are cut.
std::string Quoted(const std::string& ansi) {
    constexpr std::size_t kMaxShown = 300;
    std::string shown = ansi.substr(0, kMaxShown);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "«" + ui::FromAnsi(shown) + (ansi.size() > kMaxShown ? "…»" : "»");
}

// The data of the value `name` when it has the type `type`; empty when missing or of another
// type. A string the registry holds without its final NUL is read the same.
std::optional<std::string> ReadValue(HKEY key, const char* name, DWORD type) {
    DWORD actual = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &actual, nullptr, &size) != ERROR_SUCCESS ||
        actual != type)
        return {};
    std::string data(size, '\0');
    if (size > 0 && RegQueryValueExA(key, name, nullptr, &actual,
                                     reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return {};
    data.resize(size);
    if (type == REG_SZ)
        data.resize(data.find('\0') == std::string::npos ? data.size() : data.find('\0'));
    return data;
}

// Replaces the record value of the key `keyPath` with `data`. A failure leaves the old record,
// which the next run reads as safely: the files gone since are only reported missing.
void WriteInstalledFiles(const std::string& keyPath, const std::string& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, record::kInstalledFilesValue, 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// "папка «F» оставлена, в ней есть: a, b, ..." for a folder that could not be removed; names
// are listed only, never opened.
std::string FolderKeptLine(const std::string& what, const std::string& folder) {
    std::string names;
    std::size_t count = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            if (++count <= kMaxListedNames)
                names += (names.empty() ? "" : ", ") + ui::FromAnsi(name);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    std::string line = what + " " + Quoted(folder) + " оставлена";
    if (count == 0) return line;
    line += ", в ней есть: " + names;
    if (count > kMaxListedNames) line += " и ещё " + std::to_string(count - kMaxListedNames);
    return line;
}

std::string KeepReasonText(TKeepReason reason) {
    switch (reason) {
        case TKeepReason::kChanged:
            return "изменён после установки";
        case TKeepReason::kMissing:
            return "не найден";
        case TKeepReason::kNotAFile:
            return "не обычный файл";
        case TKeepReason::kUnreadable:
            return "не удалось прочитать";
    }
    return {};
}

std::string RefusalText(record::TRefusal refusal) {
    switch (refusal) {
        case record::TRefusal::kNone:
            break;
        case record::TRefusal::kEmpty:
            return "не указана";
        case record::TRefusal::kNotAbsolute:
            return "задана не полным путём";
        case record::TRefusal::kUnsafeSegment:
            return "задана неоднозначным путём";
        case record::TRefusal::kRoot:
            return "является корнем диска";
        case record::TRefusal::kProtected:
            return "является системной папкой или папкой пользователя";
    }
    return {};
}

}  // namespace

std::string WithBackslashes(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

bool TDialogUi::Confirm(const std::string& caption, const std::string& text) {
    return dialogs_.ShowMessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TDialogUi::Report(const std::string& caption, const std::string& text, bool warning) {
    dialogs_.ShowMessageBox(nullptr, text, caption,
                            MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

int TUninstallResult::ExitCode() const {
    return outcome == TOutcome::kDone && recordedKept == 0 ? kExitRemoved : kExitKept;
}

TUninstaller::TUninstaller(std::string programName, IUninstallUi& ui)
    : name_(std::move(programName)), ui_(ui) {}

std::string TUninstaller::Caption() const { return "Удаление " + ui::FromAnsi(name_); }

TUninstallResult TUninstaller::Refuse(const std::string& reason) {
    ui_.Report(Caption(), reason + "\n\nНичего не удалено.", true);
    return TUninstallResult{};
}

bool TUninstaller::TrustsLocation(const std::string& folder) const {
    if (ownFolder_.empty()) return true;
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH && platform::SameFile(ownFolder_, windows)) return true;
    return platform::SameFile(ownFolder_, folder);
}

// The records of the other programs of this scope installed into `folder` (compared by
// FolderKey), their key names as owners.
static record::TSharedFiles OtherRecordsIn(const std::string& folder, const std::string& ownName) {
    record::TSharedFiles shared;
    std::string prefix = record::kUninstallKeyPrefix;
    prefix.pop_back();
    HKEY uninstall = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, prefix.c_str(), 0,
                      KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &uninstall) != ERROR_SUCCESS)
        return shared;
    const std::string folderKey = record::FolderKey(folder);
    for (DWORD index = 0;; ++index) {
        char name[512] = {};
        DWORD length = sizeof name;
        const LONG status =
            RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || lstrcmpiA(name, ownName.c_str()) == 0) continue;
        HKEY other = nullptr;
        if (RegOpenKeyExA(uninstall, name, 0, KEY_QUERY_VALUE, &other) != ERROR_SUCCESS) continue;
        const std::optional<std::string> location =
            ReadValue(other, record::kInstallLocationValue, REG_SZ);
        const std::optional<std::string> data =
            ReadValue(other, record::kInstalledFilesValue, REG_MULTI_SZ);
        RegCloseKey(other);
        if (location && data && record::FolderKey(*location) == folderKey)
            shared.Add(record::ParseInstallRecord(*data).files, name);
    }
    RegCloseKey(uninstall);
    return shared;
}

TUninstallResult TUninstaller::Run() {
    const std::string keyPath = record::kUninstallKeyPrefix + name_;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return Refuse("Сведения об установке программы " + Quoted(name_) +
                      " не найдены в реестре.");
    const std::string location = ReadValue(key, record::kInstallLocationValue, REG_SZ).value_or("");
    const std::optional<std::string> data =
        ReadValue(key, record::kInstalledFilesValue, REG_MULTI_SZ);
    RegCloseKey(key);
    if (!data)
        return Refuse("Список установленных файлов программы " + Quoted(name_) +
                      " не найден в реестре: неизвестно, какие файлы удалять.");

    // Read before the shell is asked for its folders: asking may rewrite the per-user shell
    // folder values, and the group is where the installer put it.
    const std::string programs = shell::GetSystemDir("Programs");
    std::string folder = location;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    const record::TRefusal refusal =
        record::RefuseFolderForms(shell::FolderForms(folder), shell::SystemProtectedFolders());
    if (refusal != record::TRefusal::kNone)
        return Refuse("Папка установки " + Quoted(location) + " " + RefusalText(refusal) +
                      ": удалять из неё файлы небезопасно.");

    if (!TrustsLocation(folder))
        return Refuse("Папка установки " + Quoted(location) +
                      " не совпадает с папкой программы удаления " + Quoted(ownFolder_) +
                      ": запись в реестре изменена, удалять из неё файлы небезопасно.");

    if (!ui_.Confirm(Caption(), "Удалить программу " + Quoted(name_) + " из папки " +
                                    Quoted(folder) +
                                    "?\n\nБудут удалены только файлы, "
                                    "установленные программой и не изменённые после установки."))
        return TUninstallResult{TOutcome::kCancelled, {}, {}};

    const record::TInstallRecord installed = record::ParseInstallRecord(*data);
    TUninstallResult result;
    result.outcome = TOutcome::kDone;
    for (const std::string& line : installed.rejected) {
        result.kept.push_back("запись " + Quoted(line) + " не принята и не выполнена");
        ++result.recordedKept;
    }
    std::set<std::string> stays;
    RemoveInstalledFiles(folder, installed, result, stays);
    RemoveStartMenuGroup(programs, installed, result, stays);
    std::string text;
    if (result.undeleted > 0) {
        // Something is in use (the program still runs): the next run must find the entry, this
        // program and a record of just what is left.
        std::vector<record::TInstalledFile> left;
        for (const record::TInstalledFile& file : installed.files)
            if (stays.count(file.name)) left.push_back(file);
        WriteInstalledFiles(keyPath, record::FormatInstallRecord(left));
        ++result.recordedKept;  // the entry
        text = "Программа " + Quoted(name_) +
               " удалена не полностью: некоторые файлы удалить не удалось, возможно, они "
               "открыты. Закройте программу и запустите удаление ещё раз: она остаётся в "
               "списке установленных программ.";
    } else {
        if (RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()) != ERROR_SUCCESS) {
            result.kept.push_back("запись программы в реестре: удалить не удалось");
            ++result.recordedKept;
        }
        if (scheduleSelfDeletion_ && !scheduleSelfDeletion_())
            result.kept.push_back("файл программы удаления " + Quoted(OwnFileName()) +
                                  ": удалить не удалось");
        text = "Программа " + Quoted(name_) + " удалена с компьютера.";
    }
    if (!result.kept.empty()) {
        text += "\n\nОставлено:";
        for (std::size_t i = 0; i < result.kept.size() && i < kMaxListedLines; ++i)
            text += "\n• " + result.kept[i];
        if (result.kept.size() > kMaxListedLines)
            text += "\n… и ещё " + std::to_string(result.kept.size() - kMaxListedLines);
    }
    ui_.Report(Caption(), text, !result.kept.empty());
    return result;
}

void TUninstaller::RemoveInstalledFiles(const std::string& folder,
                                        const record::TInstallRecord& installed,
                                        TUninstallResult& result, std::set<std::string>& stays) {
    // Every file is checked and deleted through one handle, reached from the install folder's
    // own handle without following links: a folder swapped for a link meanwhile leads nowhere.
    const record::TSharedFiles shared = OtherRecordsIn(folder, name_);
    platform::TBaseFolder base;
    const platform::TBelow opened = base.Open(folder);
    for (const record::TInstalledFile& file : installed.files) {
        platform::TFileBelow handle;
        const record::TObservedFile seen =
            base.IsOpen() ? ObserveFile(base, file.name, handle)
                          : record::TObservedFile{file.name, opened == platform::TBelow::kMissing
                                                                 ? record::TDiskKind::kMissing
                                                                 : record::TDiskKind::kNotAFile};
        const std::string path = folder + WithBackslashes(file.name);
        const std::optional<TKeepReason> reason = record::KeepReason(file, seen);
        const std::string* owner = reason ? nullptr : shared.OwnerOf(file);
        if (owner) {
            // Another program installed here needs it as it is; it stays without counting.
            result.kept.push_back(Quoted(path) + ": нужен программе " + Quoted(*owner));
            continue;
        }
        if (!reason) {
            if (handle.Delete() == platform::TBelow::kDone) {
                result.removed.push_back(path);
            } else {
                result.kept.push_back(Quoted(path) + ": удалить не удалось");
                ++result.recordedKept;
                ++result.undeleted;
                stays.insert(file.name);
            }
            continue;
        }
        // A recorded file already gone is as good as removed: nothing to tell.
        if (*reason == TKeepReason::kMissing) continue;
        result.kept.push_back(Quoted(path) + ": " + KeepReasonText(*reason));
        ++result.recordedKept;
        stays.insert(file.name);
    }
    if (!base.IsOpen()) return;
    for (const std::string& name : record::RecordedFolders(installed.files))
        if (base.RemoveFolder(name) == platform::TBelow::kDone)
            result.removed.push_back(folder + WithBackslashes(name));
    const std::string installFolder = folder.substr(0, folder.size() - 1);
    if (base.RemoveSelf() == platform::TBelow::kDone)
        result.removed.push_back(installFolder);
    else if (GetFileAttributesA(installFolder.c_str()) != INVALID_FILE_ATTRIBUTES)
        result.kept.push_back(FolderKeptLine("папка", installFolder));
}

void TUninstaller::RemoveStartMenuGroup(const std::string& programs,
                                        const record::TInstallRecord& installed,
                                        TUninstallResult& result, std::set<std::string>& stays) {
    if (programs == "\\") return;  // no Start menu known: nothing of ours can be found
    const std::string group = programs + name_;
    platform::TBaseFolder base;
    if (base.Open(group) != platform::TBelow::kDone) return;

    const std::string uninstallLink = ui::ToAnsi("Удаление ") + name_ + ".lnk";
    for (const std::string& link : record::ExpectedShortcuts(installed.files, uninstallLink)) {
        const std::string path = group + "\\" + link;
        platform::TFileBelow file;
        const platform::TBelow found = base.OpenFile(link, file);
        if (found == platform::TBelow::kMissing) continue;
        if (found == platform::TBelow::kDone && file.Delete() == platform::TBelow::kDone) {
            result.removed.push_back(path);
        } else {
            result.kept.push_back(Quoted(path) + ": удалить не удалось");
            ++result.recordedKept;
            ++result.undeleted;
            // The program's line keeps its shortcut known to the next run.
            stays.insert(link.substr(0, link.size() - 4));
        }
    }
    if (base.RemoveSelf() == platform::TBelow::kDone)
        result.removed.push_back(group);
    else
        result.kept.push_back(FolderKeptLine("группа меню «Пуск»", group));
}

}  // namespace parcelo::uninstaller
