// The bytes of a stored name inside an archive.
//
// In memory a stored name is ANSI text ("/" between folders). Inside the archive it is held in
// the OEM code page when Options.OEMFileNames is true, and as the ANSI bytes otherwise; the
// same rule covers local and central headers. Comments are never converted.
#pragma once

#include <string>
#include <string_view>

namespace parcelo {

// The archive bytes for `storedName`: converted to the OEM code page when `oemFileNames`,
// unchanged otherwise. Raises what the platform's conversion raises.
std::string EncodeStoredName(std::string_view storedName, bool oemFileNames);

// The stored name for name bytes read from an archive: the bytes up to the first zero byte (all
// of them when there is none), converted back from the OEM code page when `oemFileNames`.
// No character or separator is checked or changed.
std::string DecodeStoredName(std::string_view nameBytes, bool oemFileNames);

}  // namespace parcelo
