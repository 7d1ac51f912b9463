// What the uninstaller asks the system: protected folders, the true form of the install folder,
// the files on disk, its own file name and its own deletion.
#include <windows.h>
// after windows.h, whose types they use
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "archive/codec/crc32.h"
#include "platform/paths.h"
#include "platform/win32/module_file.h"
#include "platform/win32/wide.h"
#include "uninstaller/uninstaller.h"

namespace parcelo::uninstaller {
namespace {

using record::TDiskKind;
using record::TObservedFile;
using record::TProtectedFolder;

// A wide path in the ANSI code page; empty when some character has no ANSI form, since such a
// path could not be compared with the ANSI install folder anyway.
std::string AnsiPath(const wchar_t* wide) {
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, &lossy);
    if (n <= 1 || lossy) return {};
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi.data(), n, nullptr, nullptr);
    ansi.resize(static_cast<std::size_t>(n - 1));
    return ansi;
}

// The path the system gives for `path` through `query`, which fills a buffer of `size`
// characters and returns the length needed (with its NUL when too small), or 0.
template <typename Query>
std::wstring GrowingQuery(Query query) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = query(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

}  // namespace

std::vector<TProtectedFolder> SystemProtectedFolders() {
    std::vector<TProtectedFolder> folders;
    auto add = [&folders](const wchar_t* path, bool insideToo) {
        std::string ansi = AnsiPath(path);
        if (!ansi.empty()) folders.push_back({std::move(ansi), insideToo});
    };
    struct Known {
        int csidl;
        bool insideToo;
    };
    const Known known[] = {
        {CSIDL_WINDOWS, true},
        {CSIDL_SYSTEM, true},
        {CSIDL_SYSTEMX86, true},
        {CSIDL_PROGRAM_FILES, false},
        {CSIDL_PROGRAM_FILESX86, false},
        {CSIDL_PROGRAM_FILES_COMMON, false},
        {CSIDL_PROGRAM_FILES_COMMONX86, false},
        {CSIDL_PROFILE, false},
        {CSIDL_DESKTOPDIRECTORY, false},
        {CSIDL_PERSONAL, false},
        {CSIDL_MYMUSIC, false},
        {CSIDL_MYPICTURES, false},
        {CSIDL_MYVIDEO, false},
        {CSIDL_APPDATA, false},
        {CSIDL_LOCAL_APPDATA, false},
        {CSIDL_STARTMENU, false},
        {CSIDL_PROGRAMS, false},
        {CSIDL_COMMON_APPDATA, false},
        {CSIDL_COMMON_DESKTOPDIRECTORY, false},
        {CSIDL_COMMON_DOCUMENTS, false},
    };
    for (const Known& k : known) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetFolderPathW(nullptr, k.csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK)
            add(path, k.insideToo);
    }
    wchar_t* downloads = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &downloads)))
        add(downloads, false);
    CoTaskMemFree(downloads);

    // A 32-bit uninstaller on 64-bit Windows is told the 32-bit Program Files folder above;
    // the 64-bit one comes from the 64-bit registry view.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        for (const wchar_t* value :
             {L"ProgramFilesDir", L"ProgramW6432Dir", L"CommonFilesDir", L"CommonW6432Dir"}) {
            wchar_t path[MAX_PATH] = {};
            DWORD size = sizeof path - sizeof(wchar_t);  // room for a NUL the data may lack
            DWORD type = 0;
            if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(path),
                                 &size) == ERROR_SUCCESS &&
                type == REG_SZ)
                add(path, false);
        }
        RegCloseKey(key);
    }
    return folders;
}

std::vector<std::string> LocationForms(const std::string& location) {
    std::vector<std::string> forms{location};
    const std::wstring wide = platform::win32::AnsiToWide(location);
    const std::wstring longForm = GrowingQuery(
        [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(wide.c_str(), buffer, size); });
    if (!longForm.empty()) forms.push_back(AnsiPath(longForm.c_str()));

    // Where the folder really is, through junctions and symbolic links on the way.
    HANDLE folder = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder != INVALID_HANDLE_VALUE) {
        const std::wstring finalForm = GrowingQuery([&](wchar_t* buffer, DWORD size) {
            return GetFinalPathNameByHandleW(folder, buffer, size,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        });
        CloseHandle(folder);
        if (!finalForm.empty()) forms.push_back(AnsiPath(WithoutLongPrefix(finalForm).c_str()));
    }
    // A form without an ANSI spelling is empty: the rules refuse it as they should.
    return forms;
}

TObservedFile ObserveFile(const std::string& folder, const std::string& name) {
    TObservedFile seen{name, TDiskKind::kMissing, 0, 0};
    const std::string relative = WithBackslashes(name);

    // Every folder between the install folder and the file must be a plain folder: a link
    // there would lead the removal somewhere else.
    for (std::size_t cut = relative.find('\\'); cut != std::string::npos;
         cut = relative.find('\\', cut + 1)) {
        const DWORD attributes = GetFileAttributesA((folder + relative.substr(0, cut)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return seen;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            seen.kind = TDiskKind::kNotAFile;
            return seen;
        }
    }

    const std::string path = folder + relative;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            seen.kind = TDiskKind::kUnreadable;
        return seen;
    }
    if ((attributes & kNotPlainAttributes) != 0) {
        seen.kind = TDiskKind::kNotAFile;
        return seen;
    }
    // The link itself, never what it points to; others may read while we do, not write.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        seen.kind = TDiskKind::kUnreadable;
        return seen;
    }
    seen.kind = GetFileType(file) == FILE_TYPE_DISK ? TDiskKind::kFile : TDiskKind::kNotAFile;
    std::vector<unsigned char> buffer(256 * 1024);
    uint32_t crc = kCrc32Initial;
    uint64_t size = 0;
    while (seen.kind == TDiskKind::kFile) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            seen.kind = TDiskKind::kUnreadable;
            break;
        }
        if (read == 0) break;
        crc = Crc32Update(crc, buffer.data(), read);
        size += read;
    }
    CloseHandle(file);
    seen.size = size;
    seen.crc32 = crc;
    return seen;
}

std::string OwnFileName() {
    const std::string ansi = AnsiPath(platform::win32::ModuleFileName().c_str());
    return std::string(platform::ExtractFileName(ansi));
}

bool ScheduleSelfDeletion() {
    const std::wstring path = platform::win32::ModuleFileName();
    return !path.empty() && MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace parcelo::uninstaller
