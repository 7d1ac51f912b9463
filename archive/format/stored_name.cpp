/*
 * Converts stored names between their in-memory ANSI form and archive bytes: UTF-8, the OEM code
 * page, or the bytes unchanged. Decoding first cuts the bytes at their first zero byte.
 */
#include "archive/format/stored_name.h"

#include <optional>

#include "platform/codepage.h"

namespace parcelo {

std::string EncodeStoredName(std::string_view storedName, bool oemFileNames, bool utf8) {
    if (utf8) return platform::AnsiToUtf8(storedName);
    return oemFileNames ? platform::AnsiToOem(storedName) : std::string(storedName);
}

std::string DecodeStoredName(std::string_view nameBytes, bool oemFileNames, bool utf8) {
    // Cut before converting: the conversion must never see what lies past the terminator.
    const size_t zero = nameBytes.find('\0');
    if (zero != std::string_view::npos) nameBytes = nameBytes.substr(0, zero);
    if (utf8) {
        // Bytes that do not convert from UTF-8 fall through to the OEM or unchanged path below.
        if (std::optional<std::string> ansi = platform::Utf8ToAnsi(nameBytes)) return *ansi;
    }
    return oemFileNames ? platform::OemToAnsi(nameBytes) : std::string(nameBytes);
}

}  // namespace parcelo
