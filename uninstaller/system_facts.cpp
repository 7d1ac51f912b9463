// What the uninstaller asks the system: the files on disk, its own file name and its own
// deletion.
#include <windows.h>

#include <vector>

#include "archive/codec/crc32.h"
#include "platform/paths.h"
#include "platform/win32/module_file.h"
#include "platform/win32/wide.h"
#include "uninstaller/uninstaller.h"

namespace parcelo::uninstaller {

using record::TDiskKind;
using record::TObservedFile;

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
    const std::string ansi = platform::win32::WideToAnsiExact(platform::win32::ModuleFileName());
    return std::string(platform::ExtractFileName(ansi));
}

bool ScheduleSelfDeletion() {
    const std::wstring path = platform::win32::ModuleFileName();
    return !path.empty() && MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace parcelo::uninstaller
