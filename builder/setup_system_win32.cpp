// Windows: CreateDirectoryA with a random name for the private folder (it fails on an
// existing name, so a folder is never shared), GetFileAttributesA for regular files, and the
// texts converted from UTF-8 to the ANSI code page.
#include <windows.h>

#include <cstdint>
#include <random>

#include "builder/setup_system.h"
#include "platform/number_text.h"
#include "platform/paths.h"

namespace parcelo::builder {

std::string CreateUniqueTempFolder() {
    const std::string temp = platform::TempFolder();
    if (temp.empty()) return std::string();
    std::random_device entropy;
    std::mt19937 random(entropy() ^ GetCurrentProcessId() ^ GetTickCount());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder =
            temp + "parcelo-" + platform::HexZeroPadded(static_cast<uint32_t>(random()), 8);
        // The folder inherits the temporary folder's rights, which belong to the user.
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + '\\';
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

bool IsRegularFile(std::string_view path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesA(std::string(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::string LocalText(std::string_view utf8) {
    if (utf8.empty()) return std::string();
    const int size = static_cast<int>(utf8.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

}  // namespace parcelo::builder
