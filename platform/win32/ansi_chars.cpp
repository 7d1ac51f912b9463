// Windows: the system's ANSI code page, single- or double-byte.
#include "platform/ansi_chars.h"

#include <windows.h>

namespace parcelo::platform {

size_t AnsiCharLength(std::string_view text) {
    if (text.empty()) return 0;
    return text.size() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(text[0])) ? 2 : 1;
}

}  // namespace parcelo::platform
