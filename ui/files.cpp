#include "ui/files.h"

#include <windows.h>

#include <algorithm>

#include "ui/text.h"

namespace parcelo::ui {
namespace {

// Owns a directory search handle.
class Search {
public:
    Search(const std::wstring& pattern, WIN32_FIND_DATAW& data)
        : handle_(FindFirstFileW(pattern.c_str(), &data)) {}
    ~Search() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW& data) { return FindNextFileW(handle_, &data) != FALSE; }

private:
    HANDLE handle_;
};

}  // namespace

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return WideToAnsi(path);
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
    std::wstring pattern = AnsiToWide(folder);
    if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
    pattern += AnsiToWide(mask);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    Search search(pattern, data);
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (bool more = search.Found(); more; more = search.Next(data))
        if (!(data.dwFileAttributes & kLeftOut)) names.emplace_back(data.cFileName);
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(),
                              -1) == CSTR_LESS_THAN;
    });
    std::vector<std::string> result;
    for (const std::wstring& name : names) result.push_back(WideToAnsi(name));
    return result;
}

bool SetCurrentFolder(const std::string& folder) {
    return SetCurrentDirectoryW(AnsiToWide(folder).c_str()) != FALSE;
}

std::int64_t FindFileSize(const std::string& path) {
    WIN32_FIND_DATAW data;
    Search search(AnsiToWide(path), data);
    if (!search.Found()) return -1;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
}

}  // namespace parcelo::ui
