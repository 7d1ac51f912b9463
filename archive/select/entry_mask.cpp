#include "archive/select/entry_mask.h"

#include "archive/select/char_compare.h"
#include "platform/ansi_chars.h"

namespace parcelo {
namespace {

// The character of `text` that starts at `pos`.
std::string_view CharAt(std::string_view text, size_t pos) {
    const std::string_view rest = text.substr(pos);
    return rest.substr(0, platform::AnsiCharLength(rest));
}

// The extension as file names count it: from the last "." after the last "\" or ":".
std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t separator = name.find_last_of("\\:");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot))
        return {};
    return name.substr(dot);
}

}  // namespace

// Greedy matching with one remembered star, which equals trying every split recursively but
// never takes more than name length times mask length steps: when a later part fails, only the
// last star needs to take one more character. A run of stars behaves as one star, except at
// the end of the mask (see below). A star never takes the name's last character: only a mask
// rest of exactly "*" matches at the end of the name.
bool MatchWildcard(std::string_view name, std::string_view mask, bool ignoreCase) {
    if (mask == "*.*") return true;
    constexpr size_t kNone = std::string_view::npos;
    size_t i = 0, j = 0;
    size_t starName = 0, starMask = kNone;  // where the last star started, and what follows it
    for (;;) {
        if (mask.substr(j) == "*") return true;
        if (i == name.size()) return j == mask.size();
        if (j < mask.size() && mask[j] == '*') {
            const size_t run = j;
            while (j < mask.size() && mask[j] == '*') ++j;
            // A final "**", and "**.*" (whose inner star is followed by exactly "*.*", which
            // matches any name), both match here, where one character at least is left.
            if (j == mask.size() || (j - run >= 2 && mask.substr(j) == ".*")) return true;
            starMask = j;
            starName = i;
            continue;
        }
        const std::string_view nameChar = CharAt(name, i);
        if (j < mask.size()) {
            const std::string_view maskChar = CharAt(mask, j);
            const bool same = maskChar == "?" || nameChar == maskChar ||
                              (ignoreCase && SameCharIgnoreCase(nameChar, maskChar));
            if (same) {
                i += nameChar.size();
                j += maskChar.size();
                continue;
            }
        }
        // A mismatch, or the mask is used up before the name: the last star takes one more
        // character, but never the name's last one.
        if (starMask == kNone) return false;
        starName += CharAt(name, starName).size();
        if (starName >= name.size()) return false;
        i = starName;
        j = starMask;
    }
}

TZAItemMask PrepareItemMask(std::string_view mask) {
    TZAItemMask prepared;
    if (mask.empty()) return prepared;
    prepared.Empty = false;
    prepared.Pattern.assign(mask);
    const size_t any = prepared.Pattern.find("*.*");
    if (any != std::string::npos) prepared.Pattern.replace(any, 3, "*");
    if (mask.back() == '.') {
        prepared.NoExtension = true;
        prepared.Pattern.pop_back();
    }
    return prepared;
}

bool MatchItemMask(std::string_view name, const TZAItemMask& mask) {
    if (mask.Empty) return false;
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (!MatchWildcard(name, mask.Pattern, true)) return false;
    if (!mask.NoExtension) return true;
    const std::string_view extension = ExtensionOf(name);
    return extension.empty() || extension == ".";
}

}  // namespace parcelo
