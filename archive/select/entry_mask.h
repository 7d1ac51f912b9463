// Masks of the entry side, matched against the stored names of an archive's entries (the item
// search of Extract): "*" for any run of characters ("/" and "\" included), "?" for one
// character, every other character for itself, letter case ignored in the user's locale. (The
// adding side, matching files on disk, is file_mask.h.)
#pragma once

#include <string>
#include <string_view>

namespace parcelo {

// True when `name` matches `mask`. A mask that is exactly "*.*" matches every name. A "*"
// stands for any run of characters, except that at the end of the name only a mask rest of
// exactly "*" still matches (a rest of "**" needs one more character), and a run of two stars
// or more followed by ".*" at the end of the mask matches any rest of one character or more.
// "?" takes one character. Other characters must be equal; with `ignoreCase` as the user's locale
// compares them without regard to case (SameCharIgnoreCase), otherwise byte for byte. Masks and
// names of any length; the time is bounded by name length times mask length.
bool MatchWildcard(std::string_view name, std::string_view mask, bool ignoreCase);

// A mask prepared once for matching many names as MatchItemName does.
struct TZAItemMask {
    bool Empty = true;         // an empty mask matches nothing
    bool NoExtension = false;  // the mask ended in ".": a matching name has no extension
    std::string Pattern;       // the mask as MatchWildcard takes it
};

// Prepares `mask`: its first "*.*" (exact case) becomes "*", and a trailing "." is dropped and
// remembered as NoExtension.
TZAItemMask PrepareItemMask(std::string_view mask);

// MatchItemName with a prepared mask: a trailing "." of the name is dropped, the rest must
// match the pattern ignoring case, and under NoExtension the name's extension (from its last
// "." after its last "\" or ":") must be empty or ".".
bool MatchItemMask(std::string_view name, const TZAItemMask& mask);

// True when `name` matches the file mask `mask` ('*.' selects names without an extension).
inline bool MatchItemName(std::string_view name, std::string_view mask) {
    return MatchItemMask(name, PrepareItemMask(mask));
}

}  // namespace parcelo
