/*
 * Windows version: the C runtime's _isatty on the descriptor behind stderr.
 */
#include <io.h>
#include <stdio.h>

#include "tools/terminal.h"

namespace parcelo::cli {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace parcelo::cli
