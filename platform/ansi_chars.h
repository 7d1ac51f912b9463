// Character boundaries in ANSI text, for matching names character by character.
//
// An ANSI character is one byte in the single-byte code pages of Windows, one or two bytes in
// its double-byte code pages, and one UTF-8 sequence on POSIX.
#pragma once

#include <cstddef>
#include <string_view>

namespace parcelo::platform {

// The length in bytes of the character that starts `text`: 0 for empty text, otherwise 1 to
// 4. Ill-formed input counts piece by piece: a byte that starts no character is 1, the valid
// start of a sequence that breaks off is as long as it runs (POSIX: Unicode's maximal
// subparts; Windows: a lead byte at the end of the text is 1).
size_t AnsiCharLength(std::string_view text);

}  // namespace parcelo::platform
