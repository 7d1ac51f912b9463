// Win32: the temporary file beside the target (GetTempFileName), MoveFileEx over it. Windows
// replaces no file that is open, so the original is let go just before the move.
#include "platform/replacement_file.h"

#include <windows.h>

#include "platform/file_kind.h"
#include "platform/paths.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {
TFileReplacement::TFileReplacement(std::string_view target) {
    OpenTarget(target);
    const std::string folder(ExtractFilePath(target_));
    temp_ = CreateTempFile(folder.empty() ? ".\\" : folder, "pcl");
    if (temp_.empty())
        throw EFileStreamError(EFileStreamError::fkCreate, target_,
                               win32::ErrorText(GetLastError()));
}

TFileReplacement::~TFileReplacement() {
    if (!committed_) DeleteFileW(win32::AnsiToWide(temp_).c_str());
}

void TFileReplacement::Commit() {
    const std::wstring temp = win32::AnsiToWide(temp_), target = win32::AnsiToWide(target_);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (original_) {
        original_.reset();
        attributes = GetFileAttributesW(target.c_str());
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        committed_ = true;  // nothing left to remove
        throw EFileStreamError(EFileStreamError::fkCreate, target_, win32::ErrorText(error));
    }
    committed_ = true;
    // The new file keeps the old one's hidden, system and other marks.
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL)
        SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

}  // namespace parcelo::platform
