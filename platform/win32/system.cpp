// Win32 machine facts.
#include "platform/system.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

MEMORYSTATUSEX MemoryStatus() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) status = MEMORYSTATUSEX{};
    return status;
}

}  // namespace

uint64_t AvailablePhysicalMemory() { return MemoryStatus().ullAvailPhys; }

uint64_t AvailableVirtualMemory() { return MemoryStatus().ullAvailVirtual; }

bool IsRemovableDrive(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        const char drive = static_cast<char>(path[0] & ~0x20);  // upper case of a letter
        if (drive == 'A' || drive == 'B') return true;
        const std::wstring root = win32::AnsiToWide(path.substr(0, 2)) + L"\\";
        return GetDriveTypeW(root.c_str()) == DRIVE_REMOVABLE;
    }
    // No drive letter: a UNC name is never removable; otherwise the current folder's drive.
    if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/'))
        return false;
    return GetDriveTypeW(nullptr) == DRIVE_REMOVABLE;
}

}  // namespace parcelo::platform
