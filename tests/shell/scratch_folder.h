// A fresh folder under the Windows temp folder for one test, removed afterwards.
#pragma once

#include <shellapi.h>
#include <windows.h>

#include <string>

namespace parcelo::shell::testing {

class ScratchFolder {
  public:
    explicit ScratchFolder(const std::wstring& name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + name;
        Remove();
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(); }

    // The folder's path without a final backslash.
    const std::wstring& Wide() const { return path_; }
    std::string Ansi() const { return ToAnsi(path_); }

    static std::string ToAnsi(const std::wstring& wide) {
        int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string ansi(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), length, nullptr, nullptr);
        ansi.pop_back();
        return ansi;
    }

  private:
    void Remove() {
        std::wstring from = path_ + L'\0';  // SHFileOperation wants a double NUL
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NO_UI;
        SHFileOperationW(&operation);
    }

    std::wstring path_;
};

}  // namespace parcelo::shell::testing
