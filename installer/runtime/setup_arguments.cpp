/*
 * Turns the setup program's raw command line into a TSetupArguments and words the message for
 * whatever is wrong with it. ParseSetupArguments walks the line once, left to right, setting flags
 * and values and recording syntax problems. CheckSetupArguments must run after it, because it
 * checks the values the parser stored. ArgumentsMessage then turns the kept problem into text
 * followed by the switch list. Every problem goes through Note, which keeps only the first, so the
 * order of the checks decides which problem the user is told about.
 */
#include "installer/runtime/setup_arguments.h"

#include "common/text/local_text.h"
#include "common/command_line/command_line.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/installer.h"

namespace parcelo::installer {
namespace {

using command_line::IsSwitch;
using command_line::StartsWithSwitch;

// Once a problem is stored, Valid() is false and later calls return at once; for "/X /LOG=" the
// message names «/X», not the missing log value.
void Note(TSetupArguments& arguments, TArgumentProblem problem, std::string_view argument) {
    if (!arguments.Valid()) return;
    arguments.problem = problem;
    arguments.argument.assign(argument);
}

// The /D= folder from `value`, the rest of the line after "/D=": as it is, without the blanks
// around it, and without a pair of quotes around the whole folder.
void TakeFolder(TSetupArguments& arguments, std::string_view value) {
    // Trims the blanks, then removes one pair of enclosing quotes: `  "C:\My Apps"  ` gives C:\My
    // Apps, and `""` becomes empty and is kMissingValue; a lone `"` is kept as the folder and
    // later fails CheckSetupArguments as kBadName.
    value = command_line::TrimBlanks(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty())
        Note(arguments, TArgumentProblem::kMissingValue, "/D=");
    else
        arguments.folder.emplace(value);
}

// Only control bytes and the listed characters are refused; bytes of 0x80 and above pass, so ANSI
// or UTF-8 names are accepted, and ':' and both separators pass because full paths need them.
bool HasBadCharacter(const std::string& name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\"*<>?|").find(c) != std::string_view::npos)
            return true;
    return false;
}

}  // namespace

TSetupArguments ParseSetupArguments(std::string_view commandLine) {
    TSetupArguments arguments;
    std::string_view rest = command_line::SkipProgramName(commandLine);
    for (;;) {
        rest = command_line::TrimBlanks(rest);
        if (rest.empty()) break;
        // Checked before /D= and before NextArgument, so "/S/D=C:\x" turns silent and
        // remove_prefix(2) leaves "/D=C:\x" for the next round of the loop.
        if (StartsWithSwitch(rest, "/S/")) {
            // "/S/D=C:\x": meant as a silent install, and read as one (a message box would
            // hang the script that started it).
            arguments.silent = true;
            rest.remove_prefix(2);
            continue;
        }
        // The rest of the line is the folder, whatever it holds, so the loop ends here and nothing
        // after /D= is read as a switch.
        if (StartsWithSwitch(rest, "/D=")) {
            TakeFolder(arguments, rest.substr(3));
            break;
        }
        if (StartsWithSwitch(rest, "\"/D=")) {
            // Quoted as a whole: the folder ends at the closing quote, and nothing may follow.
            const size_t close = rest.find('"', 4);
            TakeFolder(arguments,
                       rest.substr(4, close == std::string_view::npos ? std::string_view::npos
                                                                      : close - 4));
            if (close != std::string_view::npos) {
                const std::string_view after = command_line::TrimBlanks(rest.substr(close + 1));
                if (!after.empty()) Note(arguments, TArgumentProblem::kNotLast, after);
            }
            break;
        }
        std::string_view written;
        const std::string argument = command_line::NextArgument(rest, written);
        // An argument written as "" yields an empty string and is skipped.
        if (argument.empty()) continue;
        if (IsSwitch(argument, "/S")) {
            arguments.silent = true;
        } else if (argument == "/?") {
            arguments.help = true;
        } else if (StartsWithSwitch(argument, "/LOG=")) {
            // A size of 5 means the argument is exactly "/LOG=", with no name after it; otherwise
            // the name is kept as written after the '='.
            if (arguments.logFile)
                Note(arguments, TArgumentProblem::kRepeated, "/LOG=");
            else if (argument.size() == 5)
                Note(arguments, TArgumentProblem::kMissingValue, "/LOG=");
            else
                arguments.logFile = argument.substr(5);
        } else if (IsSwitch(argument, "/LOG") || IsSwitch(argument, "/D")) {
            // The message adds the '=' the user left out, keeping their letter case: "/log" is
            // reported as «/log=».
            Note(arguments, TArgumentProblem::kMissingValue, argument + "=");
        } else {
            // Quotes `written`, the text as it stood on the line, rather than the parsed argument.
            Note(arguments, TArgumentProblem::kUnknown, written);
        }
    }
    return arguments;
}

// The log name is checked before the folder, and the folder's characters before its form, so a
// folder failing both checks is reported as kBadName.
void CheckSetupArguments(TSetupArguments& arguments) {
    if (arguments.logFile && HasBadCharacter(*arguments.logFile))
        Note(arguments, TArgumentProblem::kBadName, *arguments.logFile);
    if (arguments.folder && HasBadCharacter(*arguments.folder))
        Note(arguments, TArgumentProblem::kBadName, *arguments.folder);
    if (arguments.folder && !IsFullFolderPath(*arguments.folder))
        Note(arguments, TArgumentProblem::kNotFullPath, *arguments.folder);
}

std::string ArgumentsMessage(const TSetupArguments& arguments) {
    std::string text;
    const std::string quoted =
        builder::LocalText("«") + arguments.argument + builder::LocalText("»");
    switch (arguments.problem) {
        // No problem gives an empty first part, and the result is then only the two line breaks
        // and the switch list.
        case TArgumentProblem::kNone:
            break;
        case TArgumentProblem::kUnknown:
            text = builder::LocalText(kUnknownArgument) + quoted + ".";
            break;
        case TArgumentProblem::kMissingValue:
            text = builder::LocalText(kArgumentWithoutValue) + quoted + ".";
            break;
        case TArgumentProblem::kRepeated:
            text = builder::LocalText(kArgumentRepeated) + quoted + ".";
            break;
        case TArgumentProblem::kNotLast:
            text = builder::LocalText(kFolderNotLast) + quoted + ".";
            break;
        case TArgumentProblem::kBadName:
            text = builder::LocalText(kBadNameArgument) + quoted + ".";
            break;
        case TArgumentProblem::kNotFullPath:
            text = builder::LocalText(kFolderNotFullPath) + quoted + ".";
            break;
    }
    return text + "\n\n" + SwitchesHelpText();
}

std::string SwitchesHelpText() { return builder::LocalText(kSwitchesHelp); }

}  // namespace parcelo::installer
