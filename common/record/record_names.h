// Name rules the install record and the uninstaller's decisions share (install_record.cpp).
// The two live in separate files so that the installer stubs, which only write the record,
// do not take in the containers the uninstaller's side needs.
#pragma once

#include <string_view>
#include <vector>

namespace parcelo::record::names {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b);

// Splits on "\" and "/"; empty segments are kept so that callers can refuse them.
std::vector<std::string_view> Segments(std::string_view path);

// A segment Windows would read as something else: "." and ".." climb or stay, and a final
// point or blank is dropped by the system ("a." is "a", "..." is "").
inline bool IsAmbiguousSegment(std::string_view segment) {
    return segment.empty() || segment.back() == '.' || segment.back() == ' ';
}

bool IsForbiddenNameChar(char c);

}  // namespace parcelo::record::names
