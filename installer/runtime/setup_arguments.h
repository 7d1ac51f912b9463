// The setup program's command line, as administrators' scripts and deployment tools give it:
//   /S           install without any window or message box
//   /LOG=FILE    a log of what the install did
//   /D=FOLDER    the install folder; the last argument, taking the rest of the line as it is
//                (blanks allowed, no quotes needed), so it is read from the raw line
//   /?           the list of switches instead of an install
// A caller that quotes every argument ("/S" "/D=C:\My Apps\x") gets the same result. Switches
// are read ignoring letter case; an empty argument ("") is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parcelo::installer {

// The setup program's exit codes.
inline constexpr int kExitInstalled = 0;
inline constexpr int kExitFailed = 1;    // not installed, or not everything
inline constexpr int kExitWrongUse = 2;  // wrong arguments, or no distribution in the program

// What is wrong with the arguments; the first problem found is kept.
enum class TArgumentProblem {
    kNone,
    kUnknown,       // not one of the switches
    kMissingValue,  // "/LOG", "/LOG=", "/D" or "/D=" with nothing after it
    kRepeated,      // "/LOG=" given twice
    kNotLast,       // something follows a quoted "/D=..."
    kBadName,       // a file or folder name holding characters no Windows name may hold
    kNotFullPath,   // the /D= folder is not a full path
};

struct TSetupArguments {
    bool silent = false;
    bool help = false;                   // /?: show the switches, install nothing
    std::optional<std::string> folder;   // /D=, as given
    std::optional<std::string> logFile;  // /LOG=, as given
    TArgumentProblem problem = TArgumentProblem::kNone;
    std::string argument;  // the argument the problem is about, as written

    bool Valid() const { return problem == TArgumentProblem::kNone; }
};

// Reads a whole command line as the system hands it to a program, its own name first (quoted,
// or up to the first blank). Only the syntax is checked here: unknown, repeated and
// value-less switches, and what follows a quoted /D=. The line is in any code page that keeps
// ASCII as it is (the system's ANSI code page, UTF-8). "/S" written right before another switch
// ("/S/D=C:\x") is read as the two switches.
TSetupArguments ParseSetupArguments(std::string_view commandLine);

// The checks of the values: a name holding a character no Windows file name may hold (a
// character the system's code page lacks arrives as "?") is kBadName; a /D= folder that is not
// a full path is kNotFullPath. Keeps an earlier problem.
void CheckSetupArguments(TSetupArguments& arguments);

// The message about `arguments`' problem, followed by the list of switches, in the system's
// ANSI code page (the code page of the argument it quotes).
std::string ArgumentsMessage(const TSetupArguments& arguments);

// The list of switches /? shows, in the system's ANSI code page.
std::string SwitchesHelpText();

}  // namespace parcelo::installer
