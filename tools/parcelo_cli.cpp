// parcelo-cli: lists, tests, extracts and creates ZIP archives and self-extracting programs
// with the installer's own engine.
// Exit status: 0 success, 1 the archive or an entry failed, 2 wrong usage.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/cli_args.h"
#include "tools/commands.h"

using namespace parcelo::cli;

namespace {

int Run(const TRequest& request) {
    switch (request.Command) {
        case TCommand::Version:
            std::printf("parcelo-cli 1.0.0.39\n");
            return kExitOk;
        case TCommand::List:
            return RunList(request);
        case TCommand::Test:
            return RunTest(request);
        case TCommand::Extract:
            return RunExtract(request);
        case TCommand::Create:
            return RunCreate(request);
        case TCommand::Sfx:
            return RunSfx(request);
        case TCommand::Build:
            return RunBuild(request);
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto request = ParseArguments(args);
    if (!request) {
        std::fputs(UsageText(), stderr);
        return kExitUsage;
    }
    try {
        const int status = Run(*request);
        std::fflush(stdout);
        return status;
    } catch (const std::exception& e) {
        // The engine's own message text: component, reason and native code.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFailed;
    }
}
