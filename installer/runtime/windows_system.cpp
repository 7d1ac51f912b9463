/*
 * Carries out the install system's calls through Win32. Registry values are written, read and
 * deleted under HKEY_CURRENT_USER only. Files are probed, moved and versioned directly, and shell
 * work (special folders, protected folders, shortcuts) goes to the shell helpers. Paths and texts
 * cross this boundary in the ANSI code page, while the command line, program start and the Restart
 * Manager query use wide strings and convert at the edge. Writing a registry value and starting a
 * program raise platform::Exception with a localized message and the system's error text; the
 * other calls report failure by an empty result, nullopt or false.
 */
#include "installer/runtime/windows_system.h"

#include <windows.h>
#include <restartmanager.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "common/text/local_text.h"
#include "common/shell/protected_folders.h"
#include "common/shell/shell_services.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/win32/time_convert.h"
#include "platform/win32/wide.h"

namespace parcelo::installer {
namespace {

// The text a Get*Format call writes, asked for its length first.
template <typename Format>
std::string Formatted(Format format) {
    // The first call, with no buffer, returns the length including the terminating null. The
    // second writes into a buffer one byte larger, and the string is built up to the first null,
    // so the terminator never ends up in the result. A zero or negative length (the call failed)
    // gives an empty string.
    const int length = format(nullptr, 0);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    format(text.data(), length);
    return std::string(text.data());
}

}  // namespace

std::string TWindowsSystem::OwnExecutable() { return platform::ProgramFile(); }

std::string TWindowsSystem::CommandLine() {
    // The wide line, converted without best-fit look-alikes: a folder named with a letter the
    // code page lacks must not quietly become a folder of another name; "?" is refused instead.
    const std::wstring line = GetCommandLineW();
    if (line.empty()) return std::string();
    const int length = static_cast<int>(line.size());
    // Two passes: the first asks only for the byte count, the second fills a string of exactly
    // that size. Because the length passed is the wide string's own size, no terminating null is
    // counted or written.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, line.data(), length, nullptr,
                                         0, "?", nullptr);
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, line.data(), length, text.data(), size, "?",
                        nullptr);
    return text;
}

std::string TWindowsSystem::CreateTempFolder() { return platform::CreateUniqueTempFolder(); }

std::optional<std::string> TWindowsSystem::ShellFolder(const std::string& name) {
    // GetSystemDir reads a missing or empty value as "\" alone.
    const std::string folder = shell::GetSystemDir(name);
    // A size of 0 or 1 means nothing was stored. Otherwise the last character is cut, e.g.
    // "C:\Data\" gives "C:\Data".
    if (folder.size() <= 1) return std::nullopt;
    return folder.substr(0, folder.size() - 1);
}

std::string TWindowsSystem::KnownFolder(TKnownFolder folder) {
    // Zeroed so that a call which writes nothing leaves an empty path.
    char path[MAX_PATH] = {};
    switch (folder) {
        case TKnownFolder::kPrograms:
            // SHGFP_TYPE_CURRENT asks for the folder's present location; any failure gives an
            // empty string.
            if (FAILED(
                    SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path)))
                return std::string();
            return path;
        case TKnownFolder::kWindows:
        case TKnownFolder::kSystemDrive: {
            const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
            // A result of MAX_PATH or more is the size the buffer would have needed, so a path
            // that did not fit is refused.
            if (length == 0 || length >= MAX_PATH) return std::string();
            const std::string windows(path, length);
            if (folder == TKnownFolder::kWindows) return windows;
            // The drive is the first two characters when the second is a colon, e.g. "C:\Windows"
            // gives "C:\". A path without a drive letter gives an empty string.
            return windows.size() >= 2 && windows[1] == ':' ? windows.substr(0, 2) + "\\"
                                                            : std::string();
        }
    }
    // Reached only for a value outside the enumeration.
    return std::string();
}

std::vector<record::TProtectedFolder> TWindowsSystem::ProtectedFolders() {
    return shell::SystemProtectedFolders();
}

std::vector<std::string> TWindowsSystem::FolderForms(const std::string& folder) {
    return shell::FolderForms(folder);
}

void TWindowsSystem::CreateShortcut(const std::string& target, const std::string& workingFolder,
                                    const std::string& linkFile) {
    // Passes empty arguments and an empty icon location, so the link carries only its target and
    // working folder.
    shell::CreateShortcut(target, "", workingFolder, linkFile, "");
}

void TWindowsSystem::WriteRegistryValue(const std::string& key, const TRegistryValue& value) {
    HKEY handle = nullptr;
    // Creates the key when it is missing and opens it with the right to set values only.
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS) {
        switch (value.type) {
            case TRegistryType::kString:
                status = RegSetValueExA(handle, value.name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.text.c_str()),
                                        static_cast<DWORD>(value.text.size() + 1));
                break;
            case TRegistryType::kMultiString:
                status = RegSetValueExA(handle, value.name.c_str(), 0, REG_MULTI_SZ,
                                        reinterpret_cast<const BYTE*>(value.text.data()),
                                        static_cast<DWORD>(value.text.size()));
                break;
            case TRegistryType::kDword: {
                // Copied into a DWORD so that exactly four bytes are written.
                const DWORD number = value.number;
                status = RegSetValueExA(handle, value.name.c_str(), 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&number), sizeof number);
                break;
            }
        }
        // The handle is closed whether or not the set succeeded; status still holds the result the
        // check below needs.
        RegCloseKey(handle);
    }
    // A failure either to create the key or to set the value raises an exception naming the value,
    // the key under HKCU and the system's error text.
    if (status != ERROR_SUCCESS)
        throw platform::Exception(builder::LocalText("Не удалось записать в реестр значение «") +
                                  value.name + builder::LocalText("» раздела HKCU\\") + key + ": " +
                                  platform::win32::ErrorText(static_cast<DWORD>(status)));
}

std::optional<TRegistryValue> TWindowsSystem::ReadRegistryValue(const std::string& key,
                                                                const std::string& name) {
    HKEY handle = nullptr;
    // A key that cannot be opened reads as no value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<TRegistryValue> value;
    // This first query fetches only the type and the byte size.
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // Two zero bytes past the reported size, so a string stored without its terminating null,
        // single or double, still ends inside the buffer.
        std::vector<char> data(size + 2, '\0');
        if (RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
            TRegistryValue read{name, TRegistryType::kString, {}, 0};
            if (type == REG_SZ || type == REG_EXPAND_SZ) {
                // Read up to the first null. REG_EXPAND_SZ is returned unexpanded, under the plain
                // string type.
                read.text.assign(data.data());
                value = read;
            } else if (type == REG_MULTI_SZ) {
                read.type = TRegistryType::kMultiString;
                // The multi-string keeps every byte the query returned, inner nulls included.
                read.text.assign(data.data(), size);
                value = read;
            } else if (type == REG_DWORD && size == sizeof(DWORD)) {
                read.type = TRegistryType::kDword;
                read.number = *reinterpret_cast<const DWORD*>(data.data());
                value = read;
            }
        }
    }
    RegCloseKey(handle);
    return value;
}

bool TWindowsSystem::RegistryKeyExists(const std::string& key) {
    HKEY handle = nullptr;
    // Existence is tested by opening with query rights, so a key that exists but refuses those
    // rights reads as absent.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool TWindowsSystem::DeleteRegistryValue(const std::string& key, const std::string& name) {
    HKEY handle = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &handle);
    // A missing key means the value is already gone, which counts as success. Any other open
    // failure returns false.
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS) return false;
    status = RegDeleteValueA(handle, name.c_str());
    RegCloseKey(handle);
    // A missing value also counts as deleted.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool TWindowsSystem::DeleteRegistryKey(const std::string& key) {
    // Also true when the key did not exist.
    const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool TWindowsSystem::FileInUse(const std::string& path) {
    // What the install does to the file: set it aside (a rename) and write one in its place.
    // Whoever holds it without letting others write or rename it stops that.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Asking for write and delete access while sharing everything succeeds unless another handle
    // denies those rights. Success means the file is not in use, and the handle is closed at once.
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    // Only a sharing or lock violation counts as in use; a missing file, denied access or any
    // other error reads as not in use.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::vector<std::string> TWindowsSystem::ProgramsUsing(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    // Without a Restart Manager session the list stays empty.
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return names;
    std::vector<std::wstring> wide;
    // The wide copies must outlive the registration below, because the pointer array points into
    // them.
    for (const std::string& path : paths) wide.push_back(platform::win32::AnsiToWide(path));
    std::vector<LPCWSTR> files;
    for (const std::wstring& file : wide) files.push_back(file.c_str());
    UINT needed = 0, count = 0;
    DWORD reasons = 0;
    std::vector<RM_PROCESS_INFO> processes;
    if (RmRegisterResources(session, static_cast<UINT>(files.size()), files.data(), 0, nullptr, 0,
                            nullptr) == ERROR_SUCCESS &&
        RmGetList(session, &needed, &count, nullptr, &reasons) == ERROR_MORE_DATA && needed > 0) {
        processes.resize(needed);
        // count goes in as the array's capacity and comes out as the number of entries filled. If
        // the second call fails, nothing is reported.
        count = needed;
        if (RmGetList(session, &needed, &count, processes.data(), &reasons) != ERROR_SUCCESS)
            count = 0;
        for (UINT i = 0; i < count; ++i)
            names.push_back(platform::win32::WideToAnsiExact(processes[i].strAppName));
    }
    // Once a session has started, it is ended on every path.
    RmEndSession(session);
    return names;
}

std::string TWindowsSystem::FileVersion(const std::string& path) {
    // Read as data, not through version.dll: that import would be looked for beside the setup
    // program before the DLL search is restricted.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::string();
    std::string version;
    // Only the resource with the standard version ID is examined.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
    const auto* bytes =
        found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    // With no resource the size stays 0 and the loop below never runs.
    const DWORD size = found ? SizeofResource(module, found) : 0;
    // VS_VERSIONINFO: a header and the key "VS_VERSION_INFO", then the fixed part on a 32-bit
    // boundary, known by its signature.
    for (DWORD at = 0; bytes && at <= 64 && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO info;
        // Copied out rather than cast, so the alignment of the resource bytes does not matter.
        memcpy(&info, bytes + at, sizeof info);
        if (info.dwSignature != VS_FFI_SIGNATURE) continue;
        char text[24];
        wsprintfA(text, "%u.%u.%u.%u", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                  HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS));
        version = text;
        break;
    }
    // The resource bytes are not touched after the module is freed.
    FreeLibrary(module);
    return version;
}

bool TWindowsSystem::RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool TWindowsSystem::MoveFileTo(const std::string& source, const std::string& target) {
    // MOVEFILE_COPY_ALLOWED lets a move to another volume copy and then delete the source. An
    // existing target is not replaced, since MOVEFILE_REPLACE_EXISTING is not given.
    return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED) != 0;
}

void TWindowsSystem::SetCurrentFolder(const std::string& folder) {
    SetCurrentDirectoryA(folder.c_str());
}

void TWindowsSystem::StartProgram(const std::string& path, const std::string& workingFolder) {
    // The application name is the full path, so the command line's own parsing never decides
    // which file runs: an unquoted "C:\Program Files\..." could start "C:\Program.exe".
    const std::wstring application = platform::win32::AnsiToWide(path);
    // The command line repeats the path in quotes, so the started program sees its full path as
    // its first argument; no other arguments follow.
    std::wstring commandLine = L"\"" + application + L"\"";
    const std::wstring folder = platform::win32::AnsiToWide(workingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // No handle inheritance, no creation flags and the parent's environment; the program starts in
    // the given working folder.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.c_str(), &startup, &process)) {
        const DWORD error = GetLastError();
        throw platform::Exception(builder::LocalText("Не удалось запустить программу «") + path +
                                  builder::LocalText("»: ") + platform::win32::ErrorText(error));
    }
    // Both handles are closed at once: the program is not waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

platform::TLocalTime TWindowsSystem::Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The fields are copied in order; the day of the week is not kept.
    return platform::TLocalTime{st.wYear,   st.wMonth,  st.wDay,         st.wHour,
                                st.wMinute, st.wSecond, st.wMilliseconds};
}

std::string TWindowsSystem::ShortDate(const platform::TLocalTime& time) {
    const SYSTEMTIME st = platform::win32::ToSystemTime(time);
    return Formatted([&st](char* text, int length) {
        // The short date in the user's default locale, with no custom format string.
        return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, length);
    });
}

std::string TWindowsSystem::LongTime(const platform::TLocalTime& time) {
    const SYSTEMTIME st = platform::win32::ToSystemTime(time);
    return Formatted([&st](char* text, int length) {
        // The user's default time format, with no flags.
        return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, length);
    });
}

// The :: calls the Win32 Sleep rather than this member.
void TWindowsSystem::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace parcelo::installer
