/*
 * POSIX version: isatty on the standard error descriptor.
 */
#include <unistd.h>

#include "tools/terminal.h"

namespace parcelo::cli {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace parcelo::cli
