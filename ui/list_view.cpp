/*
 * Wraps a Win32 list-view control in report view, with text passed as UTF-8 and converted to
 * UTF-16 at each message. Columns are appended one after another, and each column's unscaled width
 * is kept in columnWidths_ at the same index, so ApplyDpi can rescale every column through the
 * owner form. Rows are appended with their first text and image, then their subitem texts.
 * BeginUpdate and EndUpdate nest through a counter that turns drawing off and back on. Key-down
 * notifications reach onKeyDown through the owner form's Fire.
 */
#include "ui/list_view.h"

#include <commctrl.h>

#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/text.h"

namespace parcelo::ui {

void ListView::Create(Container& parent, const Rect& bounds, const ListViewOptions& options) {
    // LVS_SHAREIMAGELISTS stops the control from destroying image lists set on it, which is why
    // the caller keeps ownership of them.
    DWORD style = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS;
    if (!options.multiSelect) style |= LVS_SINGLESEL;
    CreateHandle(parent, bounds, {WC_LISTVIEWW, style, WS_EX_CLIENTEDGE});
    if (options.rowSelect)
        ListView_SetExtendedListViewStyleEx(Handle(), LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void ListView::AddColumn(std::string_view caption, int width, ColumnAlign align) {
    std::wstring text = Utf8ToWide(caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = align == ColumnAlign::kCenter  ? LVCFMT_CENTER
                 : align == ColumnAlign::kRight ? LVCFMT_RIGHT
                                                : LVCFMT_LEFT;
    // The control gets the width scaled by the form, while the unscaled width is stored for later
    // rescaling by ApplyDpi.
    column.cx = OwnerForm().Scale(width);
    columnWidths_.push_back(width);
    column.pszText = text.data();
    // The header's item count is the current column count, so the new column always goes last and
    // column i keeps matching columnWidths_[i].
    const int index = Header_GetItemCount(ListView_GetHeader(Handle()));
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

void ListView::ApplyDpi() {
    Control::ApplyDpi();
    for (size_t i = 0; i < columnWidths_.size(); ++i)
        ListView_SetColumnWidth(Handle(), static_cast<int>(i), OwnerForm().Scale(columnWidths_[i]));
}

void ListView::SetSmallImages(const ImageList& images) {
    ListView_SetImageList(Handle(), images.Handle(), LVSIL_SMALL);
}

int ListView::AddRow(const std::vector<std::string>& texts, int imageIndex) {
    // With no texts at all, the row is still added, with an empty first cell.
    std::wstring first = Utf8ToWide(texts.empty() ? std::string() : texts.front());
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // Asking for index RowCount() appends the row; the index the control returns is used from here
    // on.
    item.iItem = RowCount();
    item.pszText = first.data();
    // Any negative imageIndex becomes I_IMAGENONE, so the row shows no icon.
    item.iImage = imageIndex < 0 ? I_IMAGENONE : imageIndex;
    const int row = static_cast<int>(
        SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Column 0 was set by the insert, so each remaining text goes to the subitem with the same
    // index as its position in texts.
    for (size_t column = 1; column < texts.size(); ++column) {
        std::wstring text = Utf8ToWide(texts[column]);
        LVITEMW sub{};
        sub.iSubItem = static_cast<int>(column);
        sub.pszText = text.data();
        SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&sub));
    }
    return row;
}

int ListView::RowCount() const { return ListView_GetItemCount(Handle()); }

std::string ListView::Cell(int row, int column) const {
    // LVM_GETITEMTEXT says how much it copied, not how long the text is: grow until it fits.
    for (size_t size = 256;; size *= 2) {
        std::wstring buffer(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        const auto copied = static_cast<size_t>(SendMessageW(
            Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // The copied count excludes the terminator, so a full buffer may mean cut text. For
        // example, 300 characters with size 256 copy 255, and 256 is not below 256, so the loop
        // retries with 512; that copies 300, and 301 < 512 returns.
        if (copied + 1 < size) {
            buffer.resize(copied);
            return WideToUtf8(buffer);
        }
    }
}

int ListView::ImageIndex(int row) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    // LVM_GETITEMW fails for a row that does not exist, which is reported as -1 like a row without
    // an image.
    if (!SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return item.iImage == I_IMAGENONE ? -1 : item.iImage;
}

void ListView::DeleteRow(int row) { ListView_DeleteItem(Handle(), row); }

void ListView::Clear() { ListView_DeleteAllItems(Handle()); }

// A start of -1 makes the search begin at the first row.
int ListView::Selected() const { return ListView_GetNextItem(Handle(), -1, LVNI_SELECTED); }

void ListView::Select(int row) {
    // Only this row's selected and focused bits are set; other rows keep their state, so in
    // multi-select mode they stay selected.
    ListView_SetItemState(Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
}

void ListView::BeginUpdate() {
    // Only the outermost BeginUpdate turns drawing off; nested calls just count.
    if (updates_++ == 0) SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, and only the last matching one
    // restores drawing.
    if (updates_ == 0 || --updates_ > 0) return;
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    // Drawing was off during the changes, so the whole client area is invalidated and erased to
    // show them at once.
    InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT ListView::OnNotify(const NMHDR& header, bool& handled) {
    if (header.code == LVN_KEYDOWN && onKeyDown) {
        // This cast is valid because for LVN_KEYDOWN the NMHDR is the first member of an
        // NMLVKEYDOWN.
        const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
        OwnerForm().Fire([&] { onKeyDown(key); });
        // The notification is marked handled only when a handler is set.
        handled = true;
    }
    return 0;
}

}  // namespace parcelo::ui
