#include "ui/dialogs.h"

#include <commdlg.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

// Room for a multi-selection of many files.
constexpr DWORD kSelectionBufferChars = 64 * 1024;

// "A|*.a|B|*.b" -> "A\0*.a\0B\0*.b\0\0" as OPENFILENAMEW wants it.
std::wstring FilterForDialog(const std::string& filter) {
    std::wstring wide = Utf8ToWide(filter);
    for (wchar_t& c : wide)
        if (c == L'|') c = L'\0';
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

}  // namespace

bool FileDialog::Execute(Application& app, HWND owner) {
    return app.Dialogs().RunFileDialog(owner, *this);
}

std::vector<std::wstring> SplitDialogSelection(const wchar_t* buffer) {
    std::vector<std::wstring> parts;
    for (const wchar_t* p = buffer; *p; p += parts.back().size() + 1) parts.emplace_back(p);
    if (parts.size() <= 1) return parts;
    std::wstring folder = parts.front();
    if (folder.back() != L'\\') folder.push_back(L'\\');
    std::vector<std::wstring> paths;
    for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
    return paths;
}

bool SystemDialogs::RunFileDialog(HWND owner, FileDialog& dialog) {
    std::vector<wchar_t> buffer(kSelectionBufferChars, L'\0');
    const std::wstring proposed = Utf8ToWide(dialog.fileName);
    proposed.copy(buffer.data(), std::min<size_t>(proposed.size(), buffer.size() - 2));
    const std::wstring title = Utf8ToWide(dialog.title);
    const std::wstring filter = FilterForDialog(dialog.filter);
    const std::wstring folder = Utf8ToWide(dialog.initialFolder);
    const std::wstring extension = Utf8ToWide(dialog.defaultExtension);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = dialog.filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kSelectionBufferChars;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // No OFN_NOCHANGEDIR: like the platform's dialogs, they leave the folder last chosen current.
    ofn.Flags = OFN_EXPLORER;
    if (dialog.multiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
    if (dialog.hideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (dialog.resizable) ofn.Flags |= OFN_ENABLESIZING;

    const BOOL ok =
        dialog.kind == FileDialogKind::kOpen ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    if (!ok) return false;
    dialog.files.clear();
    if (dialog.multiSelect) {
        for (const std::wstring& path : SplitDialogSelection(buffer.data()))
            dialog.files.push_back(WideToUtf8(path));
    } else {
        dialog.files.push_back(WideToUtf8(buffer.data()));
    }
    dialog.fileName = dialog.files.empty() ? std::string() : dialog.files.front();
    return true;
}

int SystemDialogs::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                  UINT type) {
    return MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), type);
}

}  // namespace parcelo::ui
