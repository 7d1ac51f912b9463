/*
 * Keeps a stack of tab-less Panel pages that all share the same bounds on one parent. SetPageIndex
 * hides every other page and then shows the chosen one.
 */
#include "ui/notebook.h"

namespace parcelo::ui {

void Notebook::Create(Container& parent, const Rect& bounds, int pageCount) {
    for (int i = 0; i < pageCount; ++i) {
        pages_.push_back(std::make_unique<Panel>());
        // Only page 0 is created visible.
        pages_.back()->Create(parent, bounds, i == 0);
    }
    pageIndex_ = 0;
}

void Notebook::SetPageIndex(int index) {
    if (index < 0 || index >= PageCount()) return;
    pageIndex_ = index;
    for (int i = 0; i < PageCount(); ++i)
        if (i != index) Page(i).SetVisible(false);
    Page(index).SetVisible(true);
}

}  // namespace parcelo::ui
