/*
 * Decodes one UTF-8 character at a time, encodes a code point back, and checks a whole text by
 * walking it with the decoder. DecodeUtf8 narrows the allowed range of the first trail byte for
 * the lead bytes E0, ED, F0 and F4, so overlong forms, surrogates and values above U+10FFFF fail
 * at that byte. On failure, the returned length counts only the bytes that formed the broken
 * start, and the caller steps past exactly those.
 */
#include "platform/utf8.h"

namespace parcelo::platform {

TUtf8Char DecodeUtf8(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t trail;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {0, 1, false};  // a trail byte, C0, C1 or F5 to FF
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < trail; ++k) {
        // A sequence cut off by the end of the text is invalid and covers the bytes read so far;
        // for example, E2 82 at the very end gives length 2.
        if (i + len >= s.size()) return {0, len, false};
        const auto b = static_cast<unsigned char>(s[i + len]);
        // The offending byte is not counted: for E0 80, the length is 1, so the 80 is decoded next
        // as a character of its own.
        if (b < lo || b > hi) return {0, len, false};
        // Only the first trail byte has a narrowed range; the rest take the full 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        // For E2 82 AC, cp starts at 2, becomes (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++len;
    }
    return {cp, len, true};
}

// The byte count follows the magnitude of cp; for example, U+20AC is below 0x10000 and gives E2 82
// AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const TUtf8Char ch = DecodeUtf8(s, i);
        if (!ch.valid) return false;
        // The length is at least 1 even for an invalid character, so the loop always advances.
        i += ch.len;
    }
    return true;
}

}  // namespace parcelo::platform
