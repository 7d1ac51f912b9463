// Win32: the volume serial number and file index of an open handle.
#include "platform/file_identity.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace parcelo::platform {

std::optional<TFileIdentityAndSize> FileIdentityAndSizeOf(std::string_view path) {
    if (path.empty()) return std::nullopt;
    // No access asked for: another program's share mode does not stand in the way. The
    // backup flag lets a folder be opened too.
    const HANDLE h = CreateFileW(win32::AnsiToWide(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return std::nullopt;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return TFileIdentityAndSize{
        {info.dwVolumeSerialNumber,
         (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        folder ? 0
               : static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                      info.nFileSizeLow)};
}

std::optional<TFileIdentity> FileIdentityOf(std::string_view path) {
    const auto facts = FileIdentityAndSizeOf(path);
    if (!facts) return std::nullopt;
    return facts->Identity;
}

}  // namespace parcelo::platform
