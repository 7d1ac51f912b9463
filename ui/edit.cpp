/*
 * Creates one-line and multi-line edit controls from options, gives them custom colours through a
 * brush they own, and reads or writes a multi-line box line by line. Both Create methods go
 * through CreateEdit, which adds the shared styles and records whether Tab should select the whole
 * text; WindowProc applies that choice later. SetColors repaints the window, so it needs the
 * control to exist already.
 */
#include "ui/edit.h"

#include "ui/text.h"

namespace parcelo::ui {

void Edit::Create(Container& parent, const Rect& bounds, const EditOptions& options) {
    CreateEdit(parent, bounds, ES_AUTOHSCROLL, options);
}

void Edit::CreateEdit(Container& parent, const Rect& bounds, DWORD style,
                      const EditOptions& options) {
    style |= WS_VISIBLE | WS_TABSTOP | ES_LEFT;
    if (options.readOnly) style |= ES_READONLY;
    if (options.keepSelection) style |= ES_NOHIDESEL;
    selectOnEntry_ = options.selectOnEntry;
    CreateHandle(parent, bounds,
                 {L"EDIT", style, options.border ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u});
}

LRESULT Edit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The default answer comes first so that only DLGC_HASSETSEL is removed, and only when
    // selectOnEntry is off; every other code stays as the edit control reports it.
    LRESULT result = DefaultProc(message, wParam, lParam);
    // The dialog keyboard interface selects the whole text of a box that asks for it.
    if (message == WM_GETDLGCODE && !selectOnEntry_)
        result &= ~static_cast<LRESULT>(DLGC_HASSETSEL);
    return result;
}

Edit::~Edit() {
    if (backBrush_) DeleteObject(backBrush_);
}

void Edit::SetMaxLength(int characters) {
    SendMessageW(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void Edit::SetColors(COLORREF text, COLORREF background) {
    textColor_ = text;
    backColor_ = background;
    if (backBrush_) DeleteObject(backBrush_);
    // A CLR_INVALID background leaves no brush, so OnCtlColor returns nullptr and the system
    // background is used.
    backBrush_ = background == CLR_INVALID ? nullptr : CreateSolidBrush(background);
    InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH Edit::OnCtlColor(HDC dc) {
    // A text colour without a background colour still sets the text colour, but the brush stays
    // the default one.
    if (textColor_ == CLR_INVALID && !backBrush_) return nullptr;
    if (textColor_ != CLR_INVALID) SetTextColor(dc, textColor_);
    if (!backBrush_) return nullptr;
    SetBkColor(dc, backColor_);
    return backBrush_;
}

void Memo::Create(Container& parent, const Rect& bounds, const EditOptions& options) {
    CreateEdit(parent, bounds, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, options);
}

std::vector<std::string> Memo::Lines() const {
    HWND hwnd = Handle();
    int count = static_cast<int>(SendMessageW(hwnd, EM_GETLINECOUNT, 0, 0));
    const auto lineLength = [hwnd](int line) {
        const LRESULT start = SendMessageW(hwnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        return static_cast<int>(SendMessageW(hwnd, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    };
    // The text "a\r\n" reports two lines, the second empty; dropping it gives one line. An empty
    // box (count 1, length 0) gives none.
    if (count > 0 && lineLength(count - 1) == 0) --count;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const int length = lineLength(i);
        // EM_GETLINE takes the buffer size in its first WORD and adds no terminator.
        std::wstring buffer(static_cast<size_t>(length < 1 ? 1 : length), L'\0');
        // A line of length 0 still needs one character to carry the size; whatever is copied
        // overwrites that size word.
        buffer[0] = static_cast<wchar_t>(length);
        const LRESULT copied = SendMessageW(hwnd, EM_GETLINE, static_cast<WPARAM>(i),
                                            reinterpret_cast<LPARAM>(buffer.data()));
        // An empty line is cut to nothing whatever copied says, because buffer[0] held the size.
        buffer.resize(static_cast<size_t>(length > 0 ? copied : 0));
        lines.push_back(WideToUtf8(buffer));
    }
    return lines;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

void Memo::Clear() { SetText(""); }

}  // namespace parcelo::ui
