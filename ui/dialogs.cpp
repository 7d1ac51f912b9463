#include "ui/dialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

// "A|*.a|B|*.b" -> "A\0*.a\0B\0*.b\0\0" as OPENFILENAMEW wants it.
std::wstring FilterForDialog(const std::string& filter) {
    std::wstring wide = Utf8ToWide(filter);
    for (wchar_t& c : wide)
        if (c == L'|') c = L'\0';
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

// Where a dialog writes what the user chose. The dialog reads the buffer's place and size
// from its OPENFILENAMEW when it writes, so a multi-selection dialog grows the buffer while
// it is open, before the choice can outgrow it (Wine then writes past the end instead of
// failing with FNERR_BUFFERTOOSMALL).
struct ResultBuffer {
    std::vector<wchar_t> chars;
    OPENFILENAMEW* ofn = nullptr;  // the caller's structure, which the dialog reads

    // Makes room for `needed` characters, at least doubling when it grows.
    void Reserve(size_t needed) {
        if (needed <= chars.size()) return;
        chars.resize(std::max(needed, 2 * chars.size()), L'\0');
        ofn->lpstrFile = chars.data();
        ofn->nMaxFile = static_cast<DWORD>(chars.size());
    }
};

constexpr wchar_t kBufferProp[] = L"Parcelo.ResultBuffer";
constexpr wchar_t kProcProp[] = L"Parcelo.DialogProc";

// What the choice shown in `dialog` needs: the folder and its NUL, each name and its NUL, and
// a final NUL. The file-name box holds the names, each in quotes and blanks between them, so
// its length with the folder's bounds that.
size_t ChoiceNeeds(HWND dialog) {
    const LRESULT folder = SendMessageW(dialog, CDM_GETFOLDERPATH, 0, 0);
    HWND names = GetDlgItem(dialog, cmb13);
    if (!names) names = GetDlgItem(dialog, edt1);
    const LRESULT typed = names ? SendMessageW(names, WM_GETTEXTLENGTH, 0, 0)
                                : SendMessageW(dialog, CDM_GETSPEC, 0, 0);
    return static_cast<size_t>(std::max<LRESULT>(folder, 0) + std::max<LRESULT>(typed, 0)) + 2;
}

// The open dialog itself: before it takes the typed or chosen names (OK, Enter), room for them.
LRESULT CALLBACK GrowingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* buffer = static_cast<ResultBuffer*>(GetPropW(dialog, kBufferProp));
    auto original = reinterpret_cast<WNDPROC>(GetPropW(dialog, kProcProp));
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && buffer)
        buffer->Reserve(ChoiceNeeds(dialog));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(dialog, kBufferProp);
        RemovePropW(dialog, kProcProp);
    }
    return CallWindowProcW(original, dialog, message, wParam, lParam);
}

// The hook of a multi-selection dialog: room for the selection whenever it changes (Enter or a
// double click in the list opens it without OK), and for typed names at OK.
UINT_PTR CALLBACK GrowingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    HWND dialog = GetParent(hook);
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        auto* buffer = reinterpret_cast<ResultBuffer*>(ofn->lCustData);
        // Only the caller's own structure can move the buffer; a dialog that works on a copy
        // fails with FNERR_BUFFERTOOSMALL instead, and is asked again.
        if (ofn != buffer->ofn) return TRUE;
        SetPropW(dialog, kBufferProp, buffer);
        SetPropW(dialog, kProcProp,
                 reinterpret_cast<HANDLE>(GetWindowLongPtrW(dialog, GWLP_WNDPROC)));
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GrowingDialogProc));
        return TRUE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_SELCHANGE) {
        if (auto* buffer = static_cast<ResultBuffer*>(GetPropW(dialog, kBufferProp)))
            buffer->Reserve(ChoiceNeeds(dialog));
    }
    return 0;
}

}  // namespace

bool FileDialog::Execute(Application& app, HWND owner) {
    if (DialogService* installed = app.InstalledDialogs())
        return installed->RunFileDialog(owner, *this);
    return SystemDialogs().RunFileDialog(owner, *this);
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
    const std::wstring proposed = Utf8ToWide(dialog.fileName);
    const std::wstring title = Utf8ToWide(dialog.title);
    const std::wstring filter = FilterForDialog(dialog.filter);
    const std::wstring folder = Utf8ToWide(dialog.initialFolder);
    const std::wstring extension = Utf8ToWide(dialog.defaultExtension);

    ResultBuffer buffer;
    size_t size = std::max<size_t>(firstBufferChars_, proposed.size() + 2);
    OPENFILENAMEW ofn{};
    for (;;) {
        buffer.chars.assign(size, L'\0');
        proposed.copy(buffer.chars.data(), proposed.size());
        ofn = OPENFILENAMEW{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = dialog.filter.empty() ? nullptr : filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer.chars.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.chars.size());
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
        ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        // No OFN_NOCHANGEDIR: like the platform's dialogs, they leave the folder last chosen
        // current.
        ofn.Flags = OFN_EXPLORER;
        if (dialog.multiSelect) {
            ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK;
            ofn.lpfnHook = &GrowingHook;
            ofn.lCustData = reinterpret_cast<LPARAM>(&buffer);
            buffer.ofn = &ofn;
        }
        // A chosen file that exists is replaced only after the user says so.
        if (dialog.kind == FileDialogKind::kSave) ofn.Flags |= OFN_OVERWRITEPROMPT;
        if (dialog.hideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
        if (dialog.resizable) ofn.Flags |= OFN_ENABLESIZING;

        const BOOL ok =
            dialog.kind == FileDialogKind::kOpen ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
        if (ok) break;
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return false;
        // The choice did not fit: the dialog says how much it needs (in a WORD, so at most
        // 65535); ask again with that room, or twice the room, whichever is more.
        const size_t needed = *reinterpret_cast<const WORD*>(ofn.lpstrFile);
        size = std::max(needed + 2, 2 * buffer.chars.size());
    }
    const wchar_t* chosen = ofn.lpstrFile;
    dialog.files.clear();
    if (dialog.multiSelect) {
        for (const std::wstring& path : SplitDialogSelection(chosen))
            dialog.files.push_back(WideToUtf8(path));
    } else {
        dialog.files.push_back(WideToUtf8(chosen));
    }
    dialog.fileName = dialog.files.empty() ? std::string() : dialog.files.front();
    return true;
}

int SystemMessages::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                   UINT type) {
    return MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), type);
}

int SystemDialogs::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                  UINT type) {
    return SystemMessages().ShowMessageBox(owner, text, caption, type);
}

}  // namespace parcelo::ui
