// POSIX: ANSI text is UTF-8.
#include "platform/ansi_chars.h"

namespace parcelo::platform {

size_t AnsiCharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return 1;
    size_t trail;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        if (b0 == 0xF0) lo = 0x90;  // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;  // a trail byte, C0, C1 or F5 to FF
    }
    size_t len = 1;
    for (size_t k = 0; k < trail && len < text.size(); ++k, ++len) {
        const auto b = static_cast<unsigned char>(text[len]);
        if (b < lo || b > hi) break;
        lo = 0x80;
        hi = 0xBF;
    }
    return len;
}

}  // namespace parcelo::platform
