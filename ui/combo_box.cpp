/*
 * Drop-down list combo box driven by CB_ messages; item texts are passed in and out as UTF-8 and
 * converted to and from the control's wide strings.
 */
#include "ui/combo_box.h"

#include "ui/text.h"

namespace parcelo::ui {

void ComboBox::Create(Container& parent, const Rect& bounds) {
    CreateHandle(parent, bounds,
                 {L"COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST});
}

void ComboBox::Clear() { SendMessageW(Handle(), CB_RESETCONTENT, 0, 0); }

int ComboBox::AddItem(std::string_view text) {
    const std::wstring wide = Utf8ToWide(text);
    // Without CBS_SORT the new item goes last; a negative CB_ERR or CB_ERRSPACE is returned on
    // failure.
    return static_cast<int>(
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

int ComboBox::Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }

std::string ComboBox::Item(int index) const {
    // An index out of range gives CB_ERR, which becomes an empty string.
    const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    // One extra character for the terminating null that CB_GETLBTEXT writes; the resize drops it,
    // e.g. a length of 5 allocates 6 and keeps 5.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return WideToUtf8(text);
}

std::vector<std::string> ComboBox::Items() const {
    std::vector<std::string> items;
    for (int i = 0, n = Count(); i < n; ++i) items.push_back(Item(i));
    return items;
}

int ComboBox::ItemIndex() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void ComboBox::SetItemIndex(int index) {
    // An index of -1 clears the selection.
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace parcelo::ui
