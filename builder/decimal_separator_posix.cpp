// POSIX: the builder's size texts follow the C locale.
#include "builder/size_text.h"

namespace parcelo::builder {

char SystemDecimalSeparator() { return '.'; }

}  // namespace parcelo::builder
