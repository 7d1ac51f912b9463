// POSIX: ANSI text is UTF-8.
#include "platform/ansi_chars.h"

#include "platform/utf8.h"

namespace parcelo::platform {

size_t AnsiCharLength(std::string_view text) { return text.empty() ? 0 : DecodeUtf8(text, 0).len; }

}  // namespace parcelo::platform
