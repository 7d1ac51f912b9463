// List view in report view: columns, rows of texts with a small icon, whole-row selection.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"

namespace parcelo::ui {

class ImageList;

enum class ColumnAlign { kLeft, kCenter, kRight };

struct ListViewOptions {
    bool rowSelect = true;     // the whole row is highlighted
    bool multiSelect = false;  // one row at a time unless set
};

class ListView : public Control {
  public:
    // A read-only report view (no label editing).
    void Create(Container& parent, const Rect& bounds, const ListViewOptions& options = {});
    void AddColumn(std::string_view caption, int width, ColumnAlign align = ColumnAlign::kLeft);
    // The small icons of the rows; `images` must outlive the list view (it is not destroyed).
    void SetSmallImages(const ImageList& images);

    // Appends a row (one text per column) showing image `imageIndex` (-1: none); returns its index.
    int AddRow(const std::vector<std::string>& texts, int imageIndex = -1);
    int RowCount() const;
    std::string Cell(int row, int column) const;
    // The image the row shows (-1: none).
    int ImageIndex(int row) const;
    void DeleteRow(int row);
    void Clear();
    // Index of the (first) selected row, -1 when none is selected.
    int Selected() const;
    void Select(int row);
    // Rows added or removed between BeginUpdate and the matching EndUpdate are drawn once, at
    // the end, instead of one by one.
    void BeginUpdate();
    void EndUpdate();

    // A key went down while the list had the focus (virtual-key code).
    std::function<void(WORD key)> onKeyDown;

    LRESULT OnNotify(const NMHDR& header, bool& handled) override;
    void ApplyDpi() override;

  private:
    int updates_ = 0;                // BeginUpdate calls not yet ended
    std::vector<int> columnWidths_;  // at 96 dpi
};

}  // namespace parcelo::ui
