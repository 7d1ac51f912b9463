/*
 * Turns a font description kept at 96 dots per inch into a GDI font at a given resolution; the
 * Font owns that GDI font and deletes it when destroyed.
 */
#include "ui/font.h"

#include "ui/dpi.h"
#include "ui/text.h"

namespace parcelo::ui {

FontSpec FontSpec::Points(std::string name, int points, int styles) {
    // Heights are stored as negative character heights: 8 points give -MulDiv(8, 96, 72) = -11,
    // since 10.67 rounds to 11.
    return FontSpec{std::move(name), -MulDiv(points, kDesignDpi, 72), styles};
}

FontSpec FontSpec::Pixels(std::string name, int pixels, int styles) {
    return FontSpec{std::move(name), -pixels, styles};
}

Font::Font(FontSpec spec, int dpi) : spec_(std::move(spec)) {
    LOGFONTW lf{};
    lf.lfHeight = ScaleToDpi(spec_.height, dpi);
    lf.lfWeight = (spec_.styles & kFontBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (spec_.styles & kFontItalic) ? TRUE : FALSE;
    lf.lfUnderline = (spec_.styles & kFontUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (spec_.styles & kFontStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Utf8ToWide(spec_.name);
    // A face name longer than LF_FACESIZE minus one is cut, and the copy is still terminated.
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    handle_ = CreateFontIndirectW(&lf);
}

Font::~Font() {
    if (handle_) DeleteObject(handle_);
}

}  // namespace parcelo::ui
