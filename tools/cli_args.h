// The command line of parcelo-cli: which command, on which archive, with which options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parcelo::cli {

enum class TCommand { Version, List, Test, Extract };

struct TRequest {
    TCommand Command = TCommand::Version;
    std::string Archive;
    std::string Destination;   // extract only
    std::string Mask = "*.*";  // extract only
    bool OemNames = true;      // stored names are in the OEM code page (--no-oem-names: not)
};

// Parses the arguments after the program name. Empty when they do not form a valid command
// line; the caller then prints the usage and ends with status 2.
std::optional<TRequest> ParseArguments(const std::vector<std::string>& args);

// The usage text, one command per line.
const char* UsageText();

}  // namespace parcelo::cli
