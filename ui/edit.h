// Edit boxes: one line (Edit) and several lines (Memo).
#pragma once

#include <string>
#include <vector>

#include "ui/control.h"

namespace parcelo::ui {

struct EditOptions {
    bool border = true;  // sunken frame
    bool readOnly = false;
    bool keepSelection = false;  // the selection stays visible without the focus
    bool selectOnEntry = true;   // the whole text is selected when Tab brings the focus
};

class Edit : public Control {
  public:
    void Create(Container& parent, const Rect& bounds, const EditOptions& options = {});
    // At most `characters` characters may be typed (a line break counts as two); 0 = no limit.
    void SetMaxLength(int characters);
    // Custom text and background colours (CLR_INVALID for the system's).
    void SetColors(COLORREF text, COLORREF background);

    HBRUSH OnCtlColor(HDC dc) override;
    ~Edit() override;

  protected:
    void CreateEdit(Container& parent, const Rect& bounds, DWORD style, const EditOptions& options);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    bool selectOnEntry_ = true;
    COLORREF textColor_ = CLR_INVALID;
    COLORREF backColor_ = CLR_INVALID;
    HBRUSH backBrush_ = nullptr;
};

// Multi-line edit box: vertical scroll bar, long lines wrap, Enter starts a new line.
class Memo : public Edit {
  public:
    void Create(Container& parent, const Rect& bounds, const EditOptions& options = {});

    // The lines as the box shows them (a wrapped paragraph gives one line per screen line).
    // A last line that is empty is not counted, so an empty box has no lines and a box
    // holding only one line break has one empty line.
    std::vector<std::string> Lines() const;
    // Replaces the text with `lines` joined by line breaks.
    void SetLines(const std::vector<std::string>& lines);
    void Clear();
};

}  // namespace parcelo::ui
