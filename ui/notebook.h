// Notebook: pages laid on top of each other without tabs; the program shows one at a time.
#pragma once

#include <memory>
#include <vector>

#include "ui/panel.h"

namespace parcelo::ui {

class Notebook {
  public:
    // Creates `pageCount` pages, all filling `bounds` on `parent`; page 0 is shown.
    void Create(Container& parent, const Rect& bounds, int pageCount);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    Panel& Page(int index) { return *pages_.at(static_cast<size_t>(index)); }
    int PageIndex() const { return pageIndex_; }
    // Shows page `index`; an index outside the pages is ignored.
    void SetPageIndex(int index);

  private:
    std::vector<std::unique_ptr<Panel>> pages_;
    int pageIndex_ = 0;
};

}  // namespace parcelo::ui
