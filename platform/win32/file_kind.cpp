// Win32: the attributes, the file type of a handle (disk files against devices and pipes) and
// the reparse tag a directory listing reports.
#include "platform/file_kind.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide.h"

namespace parcelo::platform {

TFileKind FileKindOf(std::string_view path) {
    if (path.empty()) return TFileKind::None;
    const std::wstring wide = win32::AnsiToWide(path);
    const DWORD attr = GetFileAttributesW(wide.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return TFileKind::Folder;
    // Device names ("NUL", "COM1", "\\.\pipe\x") may or may not report attributes: the handle
    // tells. Opened without any access, so another program's share mode does not matter.
    const HANDLE h =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return attr == INVALID_FILE_ATTRIBUTES ? TFileKind::None : TFileKind::Regular;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type == FILE_TYPE_DISK ? TFileKind::Regular : TFileKind::Special;
}

bool IsLink(std::string_view path) {
    if (path.empty()) return false;
    const std::wstring wide = win32::AnsiToWide(path);
    const DWORD attr = GetFileAttributesW(wide.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    // The listing of the name itself carries its reparse tag.
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return true;  // a reparse point we cannot look into
    FindClose(find);
    return data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
           data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

std::string ResolvedPath(std::string_view path) {
    if (path.empty()) return {};
    const HANDLE h = CreateFileW(win32::AnsiToWide(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), 32768, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= 32768) return {};
    std::wstring final(buffer.data(), n);
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.compare(0, 4, L"\\\\?\\") == 0)
        final = final.substr(4);
    return win32::WideToAnsi(final);
}

}  // namespace parcelo::platform
