// The bytes of a stored name inside an archive.
//
// In memory a stored name is ANSI text ("/" between folders). Inside the archive it is held in
// the OEM code page when Options.OEMFileNames is true, and as the ANSI bytes otherwise; the
// same rule covers local and central headers. Comments are never converted.
#pragma once

#include <string>
#include <string_view>

namespace parcelo {

// An entry whose flags carry the UTF-8 bit (general purpose bit 11) keeps its name in UTF-8,
// whatever the setting; this engine never sets the bit on the entries it makes.

// The archive bytes for `storedName`: in UTF-8 when `utf8`, else converted to the OEM code page
// when `oemFileNames`, unchanged otherwise. Raises what the platform's conversion raises.
std::string EncodeStoredName(std::string_view storedName, bool oemFileNames, bool utf8 = false);

// The stored name for name bytes read from an archive: the bytes up to the first zero byte (all
// of them when there is none), decoded from UTF-8 when `utf8` (and they are UTF-8 that the ANSI
// code page can hold), else converted back from the OEM code page when `oemFileNames`.
// No character or separator is checked or changed.
std::string DecodeStoredName(std::string_view nameBytes, bool oemFileNames, bool utf8 = false);

}  // namespace parcelo
