// parcelo-cli: lists, tests, extracts and creates ZIP archives and self-extracting programs
// with the installer's own engine.
// Exit status: 0 success, 1 the archive or an entry failed, 2 wrong usage; a command stopped
// by Ctrl+C or a termination request ends as the request would have ended it (130 for Ctrl+C
// on POSIX), after putting back what it changed.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "parcelo_version.h"
#include "platform/interrupt.h"
#include "tools/cli_args.h"
#include "tools/commands.h"
#include "tools/interruption.h"

using namespace parcelo::cli;

namespace {

int Run(const TRequest& request) {
    switch (request.Command) {
        case TCommand::Version:
            std::printf("parcelo-cli %s\n", PARCELO_VERSION_TEXT);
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
    if (AsksForHelp(args)) {
        std::fputs(UsageText(), stdout);
        std::fputs(HelpText(), stdout);
        return kExitOk;
    }
    std::string problem;
    const auto request = ParseArguments(args, problem);
    if (!request) {
        std::fprintf(stderr, "parcelo-cli: %s\n", problem.c_str());
        std::fputs(UsageText(), stderr);
        return kExitUsage;
    }
    // The commands that write a file put things back when stopped; the others simply end.
    const TCommand command = request->Command;
    if (command == TCommand::Create || command == TCommand::Sfx || command == TCommand::Build)
        parcelo::platform::CatchInterrupts();
    const auto interrupted = [] {
        std::fflush(stdout);
        std::fprintf(stderr, "Interrupted: nothing was written\n");
        parcelo::platform::InterruptDone();
        return parcelo::platform::InterruptExitStatus();
    };
    try {
        const int status = Run(*request);
        std::fflush(stdout);
        parcelo::platform::InterruptDone();  // a request that came too late changes nothing
        return status;
    } catch (const std::exception& e) {
        // A request to stop may surface as the engine's error for a cancelled pass.
        if (InterruptRequested()) return interrupted();
        // The engine's own message text: component, reason and native code.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFailed;
    }
}
