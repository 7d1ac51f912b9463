// POSIX: the program's texts stay UTF-8.
#include "common/text/local_text.h"

namespace parcelo::builder {

std::string LocalText(std::string_view utf8) { return std::string(utf8); }

}  // namespace parcelo::builder
