// A fresh folder under the Windows temp folder for one test, removed afterwards.
#pragma once

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <string>

#include "platform/win32/wide.h"

namespace parcelo::testing {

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
    std::string Ansi() const { return platform::win32::WideToAnsi(path_); }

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

}  // namespace parcelo::testing
