/*
 * Scans the arguments after the program name, setting silent for "/S" and keeping the first other
 * non-empty argument in its written form.
 */
#include "uninstaller/arguments.h"

#include "common/command_line/command_line.h"

namespace parcelo::uninstaller {

TUninstallArguments ParseUninstallArguments(std::string_view commandLine) {
    TUninstallArguments arguments;
    std::string_view rest = command_line::SkipProgramName(commandLine);
    for (;;) {
        std::string_view written;
        const std::string argument = command_line::NextArgument(rest, written);
        // An empty written span means the command line is used up, while a quoted empty argument
        // still has written text and is skipped.
        if (written.empty()) break;
        if (command_line::IsSwitch(argument, "/S"))
            arguments.silent = true;
        else if (!argument.empty() && arguments.unknown.empty())
            arguments.unknown.assign(written);
    }
    return arguments;
}

}  // namespace parcelo::uninstaller
