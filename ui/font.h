// Fonts of forms and controls: a description and the GDI font made from it.
#pragma once

#include <windows.h>

#include <string>

namespace parcelo::ui {

enum FontStyle : int {
    kFontRegular = 0,
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

struct FontSpec {
    std::string name;  // face name, UTF-8
    int height = 0;    // LOGFONT height at 96 dots per inch: negative = character height
    int styles = kFontRegular;

    // A font of `points` typographic points.
    static FontSpec Points(std::string name, int points, int styles = kFontRegular);
    // A font whose characters are `pixels` high.
    static FontSpec Pixels(std::string name, int pixels, int styles = kFontRegular);
};

// Owns one GDI font made from a FontSpec, at a window's resolution.
class Font {
  public:
    explicit Font(FontSpec spec, int dpi = 96);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Handle() const { return handle_; }
    const FontSpec& Spec() const { return spec_; }

  private:
    FontSpec spec_;
    HFONT handle_;
};

}  // namespace parcelo::ui
