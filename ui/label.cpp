/*
 * Draws text in the form's default font or a font of the label's own. A label made at a point
 * sizes itself: FitToText measures the caption on the screen dc after each caption, font or
 * resolution change and takes that size through SetSize. A label made with bounds keeps them and
 * may wrap.
 */
#include "ui/label.h"

#include "ui/container.h"
#include "ui/form.h"
#include "ui/text.h"

namespace parcelo::ui {

void Label::Create(Container& parent, int x, int y, std::string_view caption) {
    caption_ = caption;
    autoSize_ = true;
    wordWrap_ = false;
    GraphicControl::Create(parent, Rect{x, y, 0, 0});
    // Create must come first: FitToText does nothing without a container.
    FitToText();
}

void Label::Create(Container& parent, const Rect& bounds, std::string_view caption, bool wordWrap) {
    caption_ = caption;
    autoSize_ = false;
    wordWrap_ = wordWrap;
    GraphicControl::Create(parent, bounds);
}

void Label::SetCaption(std::string_view caption) {
    caption_ = caption;
    FitToText();
    Invalidate();
}

void Label::SetFont(const FontSpec& spec) {
    // The font is made at the form's resolution, or at 96 dpi before Create.
    font_ = std::make_unique<Font>(spec, Parent() ? Parent()->HostForm().Dpi() : kDesignDpi);
    FitToText();
    Invalidate();
}

void Label::SetFontStyle(int styles) {
    // Starts from the current font, the label's own or else the form's default, and changes only
    // its styles.
    FontSpec spec = font_ ? font_->Spec() : Parent()->HostForm().DefaultFont().Spec();
    spec.styles = styles;
    SetFont(spec);
}

int Label::FontStyle() const {
    return font_ ? font_->Spec().styles : Parent()->HostForm().DefaultFont().Spec().styles;
}

void Label::SetTextColor(COLORREF color) {
    textColor_ = color;
    Invalidate();
}

void Label::SetBackgroundColor(COLORREF color) {
    backgroundColor_ = color;
    Invalidate();
}

HFONT Label::FontHandle() const {
    return font_ ? font_->Handle() : Parent()->HostForm().DefaultFont().Handle();
}

void Label::FitToText() {
    if (!autoSize_ || !Parent()) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    // An empty caption is measured as one blank, so the label keeps a line's height while its
    // width becomes 0.
    const std::wstring text = Utf8ToWide(caption_.empty() ? std::string(" ") : caption_);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SetSize(caption_.empty() ? 0 : r.right, r.bottom);
}

void Label::ApplyDpi() {
    // The font is remade for the new resolution first, and FitToText runs last because the base
    // ApplyDpi restores the design size.
    if (font_) font_ = std::make_unique<Font>(font_->Spec(), Parent()->HostForm().Dpi());
    GraphicControl::ApplyDpi();
    FitToText();
}

void Label::Paint(HDC dc) {
    RECT r = BoundsRect();
    // CLR_INVALID leaves the background unpainted, so what lies under it shows through.
    if (backgroundColor_ != CLR_INVALID) {
        HBRUSH brush = CreateSolidBrush(backgroundColor_);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    SelectObject(dc, FontHandle());
    ::SetTextColor(dc, textColor_);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = Utf8ToWide(caption_);
    // Text is drawn inside the bounds: wrapped at blanks, or on one line.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_NOPREFIX | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE));
}

}  // namespace parcelo::ui
