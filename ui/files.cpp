#include "ui/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/search.h"
#include "ui/text.h"

namespace parcelo::ui {

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\') pattern.push_back('\\');
    pattern += mask;
    // Attribute set 0: folders and hidden or system files are left out.
    std::vector<std::wstring> names;
    platform::TFileSearch search;
    platform::TSearchRec rec;
    for (bool more = search.First(pattern, 0, rec); more; more = search.Next(rec))
        names.push_back(AnsiToWide(rec.Name));
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
               CSTR_LESS_THAN;
    });
    std::vector<std::string> result;
    for (const std::wstring& name : names) result.push_back(WideToAnsi(name));
    return result;
}

bool SetCurrentFolder(const std::string& folder) {
    return SetCurrentDirectoryW(AnsiToWide(folder).c_str()) != FALSE;
}

std::int64_t FindFileSize(const std::string& path) {
    if (path.find_first_of("*?") == std::string::npos) {
        // A search finds no entry for a bare drive or folder name ending in a separator.
        if (path.empty() || path.find_last_of("\\/:") == path.size() - 1) return -1;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
            return -1;
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                         data.nFileSizeLow);
    }
    constexpr uint32_t kAnyEntry = 0x3F;  // files and folders, hidden and system ones included
    platform::TFileSearch search;
    platform::TSearchRec rec;
    return search.First(path, kAnyEntry, rec) ? rec.Size : -1;
}

}  // namespace parcelo::ui
