// Label: a text drawn on its container, transparent unless given a background colour, with
// its own font, styles and colour, and mouse events for hover effects.
#pragma once

#include <memory>
#include <string>

#include "ui/font.h"
#include "ui/graphic_control.h"

namespace parcelo::ui {

class Label : public GraphicControl {
  public:
    // A one-line label at (x, y) whose size follows its text.
    void Create(Container& parent, int x, int y, std::string_view caption);
    // A label of fixed size; `wordWrap` breaks long text into lines at blanks.
    void Create(Container& parent, const Rect& bounds, std::string_view caption, bool wordWrap);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    // A font of the label's own (the form's default font otherwise).
    void SetFont(const FontSpec& spec);
    // Changes only the styles (bold, underline...) of the label's font.
    void SetFontStyle(int styles);
    int FontStyle() const;
    COLORREF TextColor() const { return textColor_; }
    void SetTextColor(COLORREF color);
    // CLR_INVALID (the default) leaves the label transparent.
    void SetBackgroundColor(COLORREF color);

    void Paint(HDC dc) override;
    // The label's own font and its size follow the form's resolution.
    void ApplyDpi() override;

  private:
    void FitToText();
    HFONT FontHandle() const;

    std::string caption_;
    std::unique_ptr<Font> font_;
    COLORREF textColor_ = GetSysColor(COLOR_BTNTEXT);
    COLORREF backgroundColor_ = CLR_INVALID;
    bool autoSize_ = true;
    bool wordWrap_ = false;
};

}  // namespace parcelo::ui
