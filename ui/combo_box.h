// Drop-down list combo box: the user picks one of the items and cannot type.
#pragma once

#include <string>
#include <vector>

#include "ui/control.h"

namespace parcelo::ui {

class ComboBox : public Control {
  public:
    // `bounds.height` is the height of the open list; the closed box takes the font's height.
    void Create(Container& parent, const Rect& bounds);
    void Clear();
    // Appends an item and returns its index.
    int AddItem(std::string_view text);
    int Count() const;
    std::string Item(int index) const;
    std::vector<std::string> Items() const;
    // Index of the selected item, -1 when none is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
};

}  // namespace parcelo::ui
