#include "platform/win32/dialog_template.h"

namespace parcelo::platform::win32 {

namespace {

// Offset, in WORDs, of the item count (cdit) in a DLGTEMPLATE: after style and extended style.
constexpr size_t kCountWord = 4;

void PutDword(std::vector<WORD>& words, DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
}

}  // namespace

TDialogTemplate::TDialogTemplate(const std::wstring& caption, short cx, short cy) {
    PutDword(words_, DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    PutDword(words_, 0);  // extended style
    words_.push_back(0);  // item count, raised by AddItem
    words_.push_back(0);  // x
    words_.push_back(0);  // y
    words_.push_back(static_cast<WORD>(cx));
    words_.push_back(static_cast<WORD>(cy));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    AddString(caption);
    words_.push_back(8);  // point size of the font
    AddString(L"MS Shell Dlg");
}

void TDialogTemplate::AddItem(WORD classAtom, const std::wstring& text, DWORD style, short x,
                              short y, short cx, short cy, WORD id) {
    AlignToDword();
    PutDword(words_, style | WS_CHILD | WS_VISIBLE);
    PutDword(words_, 0);  // extended style
    words_.push_back(static_cast<WORD>(x));
    words_.push_back(static_cast<WORD>(y));
    words_.push_back(static_cast<WORD>(cx));
    words_.push_back(static_cast<WORD>(cy));
    words_.push_back(id);
    words_.push_back(0xFFFF);  // the class follows as an atom
    words_.push_back(classAtom);
    AddString(text);
    words_.push_back(0);  // no creation data
    ++words_[kCountWord];
}

const DLGTEMPLATE* TDialogTemplate::Get() const {
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
}

void TDialogTemplate::AddString(const std::wstring& s) {
    words_.insert(words_.end(), s.begin(), s.end());
    words_.push_back(0);
}

void TDialogTemplate::AlignToDword() {
    if (words_.size() % 2 != 0) words_.push_back(0);
}

}  // namespace parcelo::platform::win32
