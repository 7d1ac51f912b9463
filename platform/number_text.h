// Fixed-width number texts without the C library's printf family: the installer stubs travel
// inside every setup program, and one snprintf call links the whole formatter (about 25 KB).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace parcelo::platform {

// The decimal text of `value`, padded on the left with zeros to `width` characters; a minus
// sign counts as a character and stays where "%*d" puts it ("000-5" for -5 in five places).
inline std::string ZeroPadded(long long value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// The lower-case hexadecimal text of `value`, padded on the left with zeros to `width`.
inline std::string HexZeroPadded(std::uint32_t value, std::size_t width) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    std::string text(digits, end);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace parcelo::platform
