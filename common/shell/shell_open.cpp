// Shell calls of the windows: the folder browser, web addresses, file icons.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "common/shell/shell_services.h"

namespace parcelo::shell {
namespace {

// A wide path in the ANSI code page. When some character has no ANSI form the
// short (8.3) name is used instead, so the path still names the same folder.
std::string PathToAnsi(const wchar_t* path) {
    auto convert = [](const wchar_t* wide, BOOL* lossy) {
        int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, lossy);
        std::string ansi(static_cast<std::size_t>(std::max(length, 1)), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi.data(), length, nullptr, lossy);
        ansi.resize(ansi.size() - 1);  // the converted NUL
        return ansi;
    };
    BOOL lossy = FALSE;
    std::string ansi = convert(path, &lossy);
    wchar_t shortPath[MAX_PATH];
    if (lossy && GetShortPathNameW(path, shortPath, MAX_PATH) - 1u < MAX_PATH - 1u)
        ansi = convert(shortPath, nullptr);
    return ansi;
}

}  // namespace

bool BrowseForFolder(HWND owner, std::string& folder) {
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the desktop
    info.lpszTitle = L"Выберите путь установки";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (item == nullptr) return false;
    wchar_t path[MAX_PATH] = {};
    BOOL found = SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
    // An item without a file-system path leaves the folder box as it was.
    if (!found || path[0] == L'\0') return false;
    folder = PathToAnsi(path);
    return true;
}

void OpenWebAddress(HWND owner, const std::string& address) {
    ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

HICON AssociatedIcon(const std::string& path) {
    // The ANSI call cannot take a longer path (under Wine it never returns for one).
    if (path.size() >= MAX_PATH) return nullptr;
    // ExtractAssociatedIcon writes the icon's source file back into its path
    // argument, up to MAX_PATH characters: give it a private buffer that long.
    std::vector<char> buffer(MAX_PATH, '\0');
    std::copy(path.begin(), path.end(), buffer.begin());
    WORD index = 0;
    return ExtractAssociatedIconA(GetModuleHandleA(nullptr), buffer.data(), &index);
}

HICON GenericFileIcon(int size) {
    // Icon 1 of shell32 is the plain document the shell shows for an unknown file.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(L"shell32.dll"), MAKEINTRESOURCEW(1),
                                         IMAGE_ICON, size, size, 0));
}

}  // namespace parcelo::shell
