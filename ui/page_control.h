// Page control: a tab control whose tabs switch between tab sheets (panels holding controls).
// The sheets are siblings of the tab control, laid over its display area.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/panel.h"

namespace parcelo::ui {

class PageControl;

// One page of a page control; place the page's controls on it.
class TabSheet : public Panel {
  public:
    // Adds the sheet as the last tab of `pages`.
    void Create(PageControl& pages, std::string_view caption);
};

class PageControl : public Control {
  public:
    void Create(Container& parent, const Rect& bounds);
    int PageCount() const { return static_cast<int>(sheets_.size()); }
    int ActivePageIndex() const;
    TabSheet* ActivePage() const;
    // Shows the sheet at `index` and selects its tab.
    void SetActivePage(int index);
    void SetActivePage(TabSheet& sheet);

    std::function<void()> onChange;  // the user chose another tab

    LRESULT OnNotify(const NMHDR& header, bool& handled) override;
    // The tabs' new font changes the display area: the sheets are laid over it again.
    void ApplyDpi() override;

  private:
    friend class TabSheet;
    // The rectangle that sheets fill, in the parent's client coordinates at 96 dpi.
    Rect DisplayArea() const;
    void AddSheet(TabSheet& sheet, std::string_view caption);
    void ShowOnly(int index);

    std::vector<TabSheet*> sheets_;
};

}  // namespace parcelo::ui
