// Protected folders from the shell and the registry; a folder's long and resolved forms.
#include "common/shell/protected_folders.h"

#include <windows.h>
// after windows.h, whose types they use
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide.h"

namespace parcelo::shell {
namespace {

using record::TProtectedFolder;

std::string ExactAnsi(const std::wstring& wide) { return platform::win32::WideToAnsiExact(wide); }

// The path the system gives through `query`, which fills a buffer of `size` characters and
// returns the length needed (with its NUL when too small), or 0.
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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(platform::win32::AnsiToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The long and the resolved form of the existing folder `path`; a form without an ANSI
// spelling is empty, which the rules refuse as they should.
std::vector<std::string> SystemForms(const std::string& path) {
    std::vector<std::string> forms;
    const std::wstring wide = platform::win32::AnsiToWide(path);
    const std::wstring longForm = GrowingQuery(
        [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(wide.c_str(), buffer, size); });
    if (!longForm.empty()) forms.push_back(ExactAnsi(longForm));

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
        if (!finalForm.empty()) forms.push_back(ExactAnsi(WithoutLongPrefix(finalForm)));
    }
    return forms;
}

}  // namespace

std::vector<TProtectedFolder> SystemProtectedFolders() {
    std::vector<TProtectedFolder> folders;
    auto add = [&folders](const wchar_t* path, bool insideToo) {
        std::string ansi = ExactAnsi(path);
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

    // A 32-bit program on 64-bit Windows is told the 32-bit Program Files folder above; the
    // 64-bit one comes from the 64-bit registry view.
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

std::vector<std::string> FolderForms(const std::string& folder) {
    std::vector<std::string> forms{folder};
    // Split into the nearest existing folder and the names below it still to be made.
    std::string existing = folder;
    while (!existing.empty() && IsSeparator(existing.back())) existing.pop_back();
    std::string below;
    while (!existing.empty() && !IsFolder(existing)) {
        std::size_t cut = existing.size();
        while (cut > 0 && !IsSeparator(existing[cut - 1])) --cut;
        if (cut == 0) return forms;  // nothing of the path exists
        below = existing.substr(cut) + (below.empty() ? "" : "\\") + below;
        existing.resize(cut);
        while (!existing.empty() && IsSeparator(existing.back())) existing.pop_back();
    }
    if (existing.empty()) return forms;
    // A drive root lost its separator above ("C:"), which alone would mean the drive's
    // current folder.
    if (existing.size() == 2 && existing[1] == ':') existing += '\\';
    const bool finalSeparator = !folder.empty() && IsSeparator(folder.back());
    for (std::string form : SystemForms(existing)) {
        if (form.empty()) {
            forms.push_back(form);
            continue;
        }
        if (!below.empty()) {
            if (!IsSeparator(form.back())) form += '\\';
            form += below;
        }
        if (finalSeparator && !IsSeparator(form.back())) form += '\\';
        forms.push_back(form);
    }
    return forms;
}

}  // namespace parcelo::shell
