// Byte fixtures written as hex text in tests: "50 4B 03 04" (blanks and line breaks ignored).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parcelo::testing {

// Pairs hex digits into bytes, the first digit of a pair being the high nibble: "4B" gives 4*16+11
// = 0x4B. Blanks and line breaks are skipped even between the two digits of a pair, so "4 B" also
// gives 0x4B. Tabs and any other character throw.
inline std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c == ' ' || c == '\n')
            continue;
        else
            throw std::invalid_argument("bad hex fixture");
        // A high value of -1 means no nibble is waiting for its partner.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    // A lone digit at the end would otherwise be dropped without notice.
    if (high >= 0) throw std::invalid_argument("odd hex fixture");
    return bytes;
}

// Copies the characters as raw bytes, with no terminating zero.
inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Appends the parts in the order given, so fixtures can be built as header bytes followed by name
// bytes.
inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace parcelo::testing
