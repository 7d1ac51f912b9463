/*
 * Pairs a Win32 tab control with TabSheet panels that are siblings on the tab control's parent.
 * Each sheet is laid over DisplayArea, which is the tab control's client area minus its tabs, in
 * parent coordinates at 96 dpi. Adding a sheet inserts its tab, lays out and raises every sheet,
 * then shows only the selected one. A tab change shows the matching sheet before onChange fires.
 */
#include "ui/page_control.h"

#include <commctrl.h>

#include "ui/form.h"
#include "ui/text.h"

namespace parcelo::ui {

void TabSheet::Create(PageControl& pages, std::string_view caption) {
    // The sheet starts hidden; AddSheet shows it only if its tab is the selected one.
    Panel::Create(pages.ParentContainer(), pages.DisplayArea(), false);
    pages.AddSheet(*this, caption);
}

void PageControl::Create(Container& parent, const Rect& bounds) {
    CreateHandle(parent, bounds, {WC_TABCONTROLW, WS_VISIBLE | WS_TABSTOP});
}

Rect PageControl::DisplayArea() const {
    RECT area;
    GetClientRect(Handle(), &area);
    // With FALSE, the rectangle shrinks from the whole window area to the area below the tabs.
    TabCtrl_AdjustRect(Handle(), FALSE, &area);
    const Rect frame = Bounds();
    const Form& form = OwnerForm();
    // The client offsets are in pixels, so they are unscaled and added to the control's own origin
    // in its parent.
    return Rect{frame.left + form.Unscale(area.left), frame.top + form.Unscale(area.top),
                form.Unscale(area.right - area.left), form.Unscale(area.bottom - area.top)};
}

void PageControl::ApplyDpi() {
    Control::ApplyDpi();
    const Rect area = DisplayArea();
    for (TabSheet* each : sheets_) each->SetBounds(area);
}

void PageControl::AddSheet(TabSheet& sheet, std::string_view caption) {
    std::wstring text = Utf8ToWide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    const int index = static_cast<int>(sheets_.size());
    SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    sheets_.push_back(&sheet);
    // The first tab took room above the display area: lay every sheet out again.
    const Rect area = DisplayArea();
    for (TabSheet* each : sheets_) {
        each->SetBounds(area);
        // HWND_TOP raises each sheet above the tab control in order, which leaves the last added
        // sheet on top.
        SetWindowPos(each->Handle(), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // If no tab is selected, ActivePageIndex is -1 and ShowOnly hides every sheet.
    ShowOnly(ActivePageIndex());
}

int PageControl::ActivePageIndex() const { return TabCtrl_GetCurSel(Handle()); }

TabSheet* PageControl::ActivePage() const {
    const int index = ActivePageIndex();
    return index >= 0 && index < PageCount() ? sheets_[static_cast<size_t>(index)] : nullptr;
}

void PageControl::SetActivePage(int index) {
    // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the sheet is shown here directly and onChange
    // does not fire.
    TabCtrl_SetCurSel(Handle(), index);
    ShowOnly(index);
}

void PageControl::SetActivePage(TabSheet& sheet) {
    for (int i = 0; i < PageCount(); ++i)
        if (sheets_[static_cast<size_t>(i)] == &sheet) SetActivePage(i);
}

void PageControl::ShowOnly(int index) {
    for (int i = 0; i < PageCount(); ++i)
        if (i != index) sheets_[static_cast<size_t>(i)]->SetVisible(false);
    if (index >= 0 && index < PageCount()) sheets_[static_cast<size_t>(index)]->SetVisible(true);
}

LRESULT PageControl::OnNotify(const NMHDR& header, bool& handled) {
    if (header.code == TCN_SELCHANGE) {
        ShowOnly(ActivePageIndex());
        // The new sheet is already visible when the handler runs.
        OwnerForm().Fire(onChange);
        handled = true;
    }
    return 0;
}

}  // namespace parcelo::ui
