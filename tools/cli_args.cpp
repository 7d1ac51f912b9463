/*
 * Turns parcelo-cli's arguments into a TRequest in two steps. One pass sorts each argument into an
 * operand or an option, and the option helpers read a following value by advancing the shared
 * index. Then the first operand chooses the command, and the number of remaining operands is
 * checked against it. Flags record which option families appeared, so options that belong to
 * another command are refused after the command is known. Every refusal goes through Refuse, which
 * fills `problem` and returns an empty result.
 */
#include "tools/cli_args.h"

#include <string>

namespace parcelo::cli {
namespace {

// The store-path modes by their option names.
std::optional<TZAStorePathMode> StorePathNamed(const std::string& name) {
    // Names match exactly and case matters, so "Full" gives nullopt and the caller refuses the
    // option.
    if (name == "none") return spNoPath;
    if (name == "relative") return spRelativePath;
    if (name == "full") return spFullPath;
    if (name == "drive") return spFullPathWithDrive;
    return std::nullopt;
}

// One option of `create` at args[i] (its value, if it takes one, at args[i + 1], and then i
// moves past it). Returns false for an option that is not one of them or lacks its value.
bool ParseCreateOption(const std::vector<std::string>& args, size_t& i, TCreateOptions& o) {
    const std::string& arg = args[i];
    if (arg == "--add") {
        o.AddToExisting = true;
        return true;
    }
    if (arg == "--recurse" || arg == "--no-recurse") {
        o.Recurse = arg == "--recurse";
        return true;
    }
    // An option that is not a create option returns false without moving i, so the caller can try
    // the build options on the same argument.
    const bool takesValue = arg == "--level" || arg == "--store-path" || arg == "--base" ||
                            arg == "--exclude" || arg == "--store";
    // The check comes before ++i, so a value option at the very end leaves i where it was.
    if (!takesValue || i + 1 >= args.size()) return false;
    const std::string& value = args[++i];
    if (arg == "--level") {
        // Digits only; a number outside 0..9 is the engine's to refuse, with its message.
        if (value.empty() || value.size() > 3 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        o.Level = value;
    } else if (arg == "--store-path") {
        const auto mode = StorePathNamed(value);
        if (!mode) return false;
        o.StorePath = *mode;
    } else if (arg == "--base") {
        o.BaseDir = value;
    } else if (arg == "--exclude") {
        if (!o.Exclude.empty()) return false;  // Add takes one exclusion mask
        o.Exclude = value;
    } else {
        // --store may repeat, and each mask is appended in the order given.
        o.Store.push_back(value);
    }
    return true;
}

// One option of `build` at args[i], with its value at args[i + 1] (i then moves past it).
// Returns false for an option that is not one of them, lacks its value or comes twice.
bool ParseBuildOption(const std::vector<std::string>& args, size_t& i, TRequest& request) {
    const std::string& arg = args[i];
    if (arg == "--profile-encoding") {
        // kGuess is the default, so a second --profile-encoding finds it already changed and is
        // refused.
        if (request.ProfileEncoding != builder::TProfileEncoding::kGuess || i + 1 >= args.size())
            return false;
        const std::string& value = args[++i];
        if (value == "utf-8")
            request.ProfileEncoding = builder::TProfileEncoding::kUtf8;
        else if (value == "ansi")
            request.ProfileEncoding = builder::TProfileEncoding::kWindowsAnsi;
        else
            return false;
        return true;
    }
    // The three path options share one rule, applied through a pointer to the field each one
    // fills.
    std::string* target = arg == "--stub"          ? &request.Stub
                          : arg == "--out"         ? &request.Output
                          : arg == "--uninstaller" ? &request.Uninstaller
                                                   : nullptr;
    // A non-empty target means the option came already, and an empty value is refused, so an empty
    // field always means the option was not given; the build check at the command relies on this.
    if (!target || !target->empty() || i + 1 >= args.size() || args[i + 1].empty()) return false;
    *target = args[++i];
    return true;
}

// --jobs at args[i] with its value at args[i + 1] (i then moves past it): a number from 1 to
// kMostJobs, given once. Returns false otherwise.
bool ParseJobs(const std::vector<std::string>& args, size_t& i, TRequest& request) {
    // Jobs stays 0 until --jobs is parsed, so 0 marks "not given" and a second --jobs is refused.
    if (request.Jobs != 0 || i + 1 >= args.size()) return false;
    const std::string& value = args[++i];
    // At most two digits lets std::stoi never throw or overflow; "65" still fails the range check
    // below, and so does "0".
    if (value.empty() || value.size() > 2 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int jobs = std::stoi(value);
    if (jobs < 1 || jobs > kMostJobs) return false;
    request.Jobs = jobs;
    return true;
}

// Whether `arg` names one of the options that take a value.
bool IsValueOption(const std::string& arg) {
    // Consulted only after both parsers have returned false, to word the refusal of a known option
    // with a bad or missing value apart from an unknown one.
    for (const char* name : {"--level", "--store-path", "--base", "--exclude", "--store", "--stub",
                             "--out", "--uninstaller", "--profile-encoding"})
        if (arg == name) return true;
    return false;
}

// Records what is wrong with the command line; the caller prints it above the usage.
std::optional<TRequest> Refuse(std::string& problem, const std::string& text) {
    problem = text;
    return std::nullopt;
}

// Wraps an argument in double quotes for the refusal messages, so an empty or spaced argument
// stays visible.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Options and operands may come in any order: each option is handled where it stands, and the
// operands are collected for the command check after the loop.
std::optional<TRequest> ParseArguments(const std::vector<std::string>& args, std::string& problem) {
    TRequest request;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    bool createOptions = false;
    bool buildOptions = false;
    bool jobsOption = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not starting with "--" is an operand, including "-", "-h" and every argument
        // after "--".
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;  // a file name that begins with "--" follows
        } else if (arg == "--no-oem-names") {
            request.OemNames = false;
        } else if (arg == "--version") {
            // Returns at once, leaving Command at its default Version; any other argument, even an
            // operand, makes this a refusal.
            if (args.size() != 1) return Refuse(problem, "--version takes no other argument");
            return request;
        } else if (arg == "--jobs") {
            if (!ParseJobs(args, i, request))
                return Refuse(problem, "--jobs takes one number from 1 to " +
                                           std::to_string(kMostJobs) + ", given once");
            jobsOption = true;
        } else if (ParseCreateOption(args, i, request.Create)) {
            createOptions = true;
        } else if (ParseBuildOption(args, i, request)) {
            buildOptions = true;
        } else if (IsValueOption(arg)) {
            return Refuse(problem, "option " + Quoted(arg) +
                                       " lacks its value, has a wrong one or is given twice");
        } else {
            return Refuse(problem, "unknown option " + Quoted(arg));
        }
    }
    // Reached only when no option ended the parse early.
    if (operands.empty()) return Refuse(problem, "no command given");
    const std::string& command = operands[0];
    // count leaves out the command itself; "extract a.zip out *.txt" gives count 3, with the mask
    // at operands[3].
    const size_t count = operands.size() - 1;
    if (command == "list" && count == 1) {
        request.Command = TCommand::List;
    } else if (command == "test" && count == 1) {
        request.Command = TCommand::Test;
    } else if (command == "extract" && (count == 2 || count == 3)) {
        request.Command = TCommand::Extract;
        // operands[1] is the archive, assigned after the command checks.
        request.Destination = operands[2];
        if (count == 3) request.Mask = operands[3];
    } else if (command == "create" && count >= 2) {
        request.Command = TCommand::Create;
        // Every operand after the archive is one file or mask, kept in order.
        request.Create.Files.assign(operands.begin() + 2, operands.end());
    } else if (command == "sfx" && count == 3) {
        request.Command = TCommand::Sfx;
        // sfx takes the stub positionally into the same field --stub fills, and the archive is the
        // middle operand.
        request.Stub = operands[1];
        request.Output = operands[3];
    } else if (command == "build" && count == 1 && !request.Stub.empty() &&
               !request.Output.empty()) {
        request.Command = TCommand::Build;
        request.Profile = operands[1];
    } else if (command == "build" && count == 1) {
        return Refuse(problem, "build needs --stub and --out");
    } else if (command == "list" || command == "test" || command == "extract" ||
               command == "create" || command == "sfx" || command == "build") {
        // A known command with the wrong operand count.
        return Refuse(problem, "wrong number of arguments for " + Quoted(command));
    } else {
        return Refuse(problem, "unknown command " + Quoted(command));
    }
    // jobsOption is checked on its own because --jobs belongs to both create and build.
    if ((createOptions && request.Command != TCommand::Create) ||
        (buildOptions && request.Command != TCommand::Build) ||
        (jobsOption && request.Command != TCommand::Create && request.Command != TCommand::Build))
        return Refuse(problem, "an option given is not one of " + Quoted(command) + "'s");
    // A setup program always stores its names in the OEM code page, as the builder does.
    if (request.Command == TCommand::Build && !request.OemNames)
        return Refuse(problem, "build always stores names in the OEM code page: no --no-oem-names");
    // For build, operands[1] is the profile, so Archive holds the profile path too.
    request.Archive = request.Command == TCommand::Sfx ? operands[2] : operands[1];
    return request;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    // "-h" is never treated as an option by ParseArguments, so help is recognised only when it is
    // the sole argument.
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

const char* UsageText() {
    // Each command line of the usage matches one command branch in ParseArguments and lists the
    // options that branch accepts.
    return "usage: parcelo-cli --version\n"
           "       parcelo-cli list [--no-oem-names] ARCHIVE\n"
           "       parcelo-cli test [--no-oem-names] ARCHIVE\n"
           "       parcelo-cli extract [--no-oem-names] ARCHIVE DEST [MASK]\n"
           "       parcelo-cli create [--add] [--level 0-9] [--store-path "
           "none|relative|full|drive]\n"
           "                          [--base DIR] [--recurse|--no-recurse] [--no-oem-names]\n"
           "                          [--exclude MASK] [--store MASK]... [--jobs 1-64]\n"
           "                          ARCHIVE FILE_OR_MASK...\n"
           "       parcelo-cli sfx STUB ARCHIVE OUTPUT\n"
           "       parcelo-cli build PROFILE --stub NAME_OR_PATH --out SETUP [--uninstaller "
           "PATH]\n"
           "                         [--profile-encoding utf-8|ansi] [--jobs 1-64]\n";
}

const char* HelpText() {
    // Begins with a blank line so that it sits apart from the usage it follows.
    return "\n"
           "Lists, tests, extracts and creates ZIP archives and makes Windows setup programs with\n"
           "Parcelo's own ZIP engine, on Linux as on Windows.\n"
           "\n"
           "Commands:\n"
           "  list ARCHIVE           every entry: method, sizes, CRC-32, time, attributes, name\n"
           "  test ARCHIVE           unpacks every entry and checks its size and CRC-32\n"
           "  extract ARCHIVE DEST [MASK]\n"
           "                         extracts the entries MASK matches (*.*) into DEST\n"
           "  create ARCHIVE FILE_OR_MASK...\n"
           "                         adds the files in one batch (a new archive unless --add)\n"
           "  sfx STUB ARCHIVE OUTPUT\n"
           "                         writes STUB followed by ARCHIVE as one program\n"
           "  build PROFILE --stub NAME_OR_PATH --out SETUP\n"
           "                         the builder's Create Setup from a saved profile (.pcl); a\n"
           "                         file line that is not a full path counts from the\n"
           "                         profile's folder\n"
           "\n"
           "Options:\n"
           "  --no-oem-names         names as stored bytes, not in the OEM code page\n"
           "  --add                  create: keeps the archive and adds to it\n"
           "  --level 0-9            create: the compression level (9)\n"
           "  --store-path none|relative|full|drive\n"
           "                         create: how much of each path is stored (relative)\n"
           "  --base DIR             create: the folder stored paths count from\n"
           "  --recurse, --no-recurse\n"
           "                         create: whether masks match in subfolders too (they do)\n"
           "  --exclude MASK         create: leaves out the files MASK matches\n"
           "  --store MASK           create: stores the files MASK matches uncompressed\n"
           "  --jobs 1-64            create, build: files compressed at once (one a processor)\n"
           "  --stub NAME_OR_PATH    build: the installer stub; a bare NAME is NAME.pcls beside\n"
           "                         parcelo-cli, else in ../share/parcelo from its folder\n"
           "  --uninstaller PATH     build: the uninstaller to pack (unistall.dll, found as the\n"
           "                         stubs are)\n"
           "  --profile-encoding utf-8|ansi\n"
           "                         build: the profile's code page (guessed: UTF-8 when it is\n"
           "                         valid UTF-8, else Windows 1251)\n"
           "  --version              the version\n"
           "  --help, -h             this text\n"
           "\n"
           "Exit status:\n"
           "  0 success, 1 a failed archive or entry, 2 wrong usage; a command stopped by\n"
           "  Ctrl+C ends as the signal would have ended it (130), after putting back what it\n"
           "  changed.\n";
}

}  // namespace parcelo::cli
