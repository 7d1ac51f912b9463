// The command line of parcelo-cli: which command, on which archive, with which options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/core/types.h"
#include "common/profile/profile_encoding.h"

namespace parcelo::cli {

enum class TCommand { Version, List, Test, Extract, Create, Sfx, Build };

// What `create` adds and how.
struct TCreateOptions {
    bool AddToExisting = false;  // --add: the archive is kept and added to, not made anew
    std::string Level = "9";     // --level: the compression mode as given (checked by the engine)
    TZAStorePathMode StorePath = spRelativePath;  // --store-path none|relative|full|drive
    std::string BaseDir;                          // --base
    bool Recurse = true;                          // --recurse / --no-recurse
    std::string Exclude;                          // --exclude: the exclusion mask of every Add
    std::vector<std::string> Store;               // --store: stored without compression
    std::vector<std::string> Files;               // the files or masks, one Add each
};

struct TRequest {
    TCommand Command = TCommand::Version;
    std::string Archive;
    std::string Destination;   // extract only
    std::string Mask = "*.*";  // extract only
    bool OemNames = true;      // stored names are in the OEM code page (--no-oem-names: not)
    TCreateOptions Create;     // create only
    std::string Stub;          // sfx, build (--stub): the stub program
    std::string Output;        // sfx, build (--out): the self-extracting program to write
    std::string Profile;       // build only: the distribution profile (".pcl")
    std::string Uninstaller;   // build only (--uninstaller): "unistall.dll" to pack
    // build only (--profile-encoding utf-8|ansi): how the profile is read; guessed by default
    builder::TProfileEncoding ProfileEncoding = builder::TProfileEncoding::kGuess;
    // create and build (--jobs 1-64): entries compressed at once; 0: one per processor
    int Jobs = 0;
};

// The most --jobs takes: every job holds a few blocks of memory.
inline constexpr int kMostJobs = 64;

// Parses the arguments after the program name. Empty when they do not form a valid command
// line, with `problem` saying why; the caller then prints it and the usage and ends with
// status 2.
std::optional<TRequest> ParseArguments(const std::vector<std::string>& args, std::string& problem);

// Whether the arguments ask for the usage text itself ("--help" or "-h" alone).
bool AsksForHelp(const std::vector<std::string>& args);

// The usage text, one command per line.
const char* UsageText();

// What --help prints after the usage: the commands, the options and the exit status. The
// manual page of the Debian package is made from the same text.
const char* HelpText();

}  // namespace parcelo::cli
