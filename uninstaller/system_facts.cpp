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

TObservedFile ObserveFile(const platform::TBaseFolder& base, const std::string& name,
                          platform::TFileBelow& file) {
    TObservedFile seen{name, TDiskKind::kMissing, 0, 0};
    switch (base.OpenFile(name, file)) {
        case platform::TBelow::kDone:
            break;
        case platform::TBelow::kMissing:
            return seen;
        case platform::TBelow::kNotPlain:
            seen.kind = TDiskKind::kNotAFile;
            return seen;
        case platform::TBelow::kFailed:
            seen.kind = TDiskKind::kUnreadable;
            return seen;
    }
    seen.kind = TDiskKind::kFile;
    // One buffer for the whole run: a fresh one a file (mapped and cleared each time) cost more
    // than reading and checking the small files that most installs are made of.
    static std::vector<unsigned char> buffer(256 * 1024);
    uint32_t crc = kCrc32Initial;
    uint64_t size = 0;
    for (std::size_t read = 0;;) {
        if (!file.Read(buffer.data(), buffer.size(), read)) {
            seen.kind = TDiskKind::kUnreadable;
            file.Close();
            break;
        }
        if (read == 0) break;
        crc = Crc32Update(crc, buffer.data(), read);
        size += read;
    }
    seen.size = size;
    seen.crc32 = crc;
    return seen;
}

std::string OwnFileName() {
    const std::string ansi = platform::win32::WideToAnsiExact(platform::win32::ModuleFileName());
    return std::string(platform::ExtractFileName(ansi));
}

std::string OwnFolder() {
    const std::string ansi = platform::win32::WideToAnsiExact(platform::win32::ModuleFileName());
    return std::string(platform::ExtractFilePath(ansi));
}

bool ScheduleSelfDeletion() {
    const std::wstring path = platform::win32::ModuleFileName();
    if (path.empty()) return false;
    // A setup run before the restart puts a new uninstaller at this path: the delete must not
    // take it. The running file is renamed aside first (Windows lets a running program's file
    // be renamed), and only that name is deleted at the restart.
    const std::wstring aside = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64()) + L".old";
    const bool renamed = MoveFileExW(path.c_str(), aside.c_str(), 0) != 0;
    const std::wstring& doomed = renamed ? aside : path;
    return MoveFileExW(doomed.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace parcelo::uninstaller
