#include "tools/cli_args.h"

namespace parcelo::cli {

std::optional<TRequest> ParseArguments(const std::vector<std::string>& args) {
    TRequest request;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;  // a file name that begins with "--" follows
        } else if (arg == "--no-oem-names") {
            request.OemNames = false;
        } else if (arg == "--version") {
            if (args.size() != 1) return std::nullopt;
            return request;
        } else {
            return std::nullopt;
        }
    }
    if (operands.empty()) return std::nullopt;
    const std::string& command = operands[0];
    const size_t count = operands.size() - 1;
    if (command == "list" && count == 1) {
        request.Command = TCommand::List;
    } else if (command == "test" && count == 1) {
        request.Command = TCommand::Test;
    } else if (command == "extract" && (count == 2 || count == 3)) {
        request.Command = TCommand::Extract;
        request.Destination = operands[2];
        if (count == 3) request.Mask = operands[3];
    } else {
        return std::nullopt;
    }
    request.Archive = operands[1];
    return request;
}

const char* UsageText() {
    return "usage: parcelo-cli --version\n"
           "       parcelo-cli list [--no-oem-names] ARCHIVE\n"
           "       parcelo-cli test [--no-oem-names] ARCHIVE\n"
           "       parcelo-cli extract [--no-oem-names] ARCHIVE DEST [MASK]\n";
}

}  // namespace parcelo::cli
