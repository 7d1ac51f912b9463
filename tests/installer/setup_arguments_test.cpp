// The setup program's command line as a table: order, /D= with blanks and quotes, missing
// values, unknown and repeated switches; then the checks of the values and the message.
#include "installer/runtime/setup_arguments.h"

#include <gtest/gtest.h>

#include "common/text/local_text.h"
#include "platform/paths.h"

namespace parcelo::installer {
namespace {

using P = TArgumentProblem;

struct ParseCase {
    const char* line;
    bool silent;
    const char* folder;  // nullptr: none
    const char* log;     // nullptr: none
    P problem;
    const char* argument;
};

const ParseCase kParseCases[] = {
    {"Setup.exe", false, nullptr, nullptr, P::kNone, ""},
    {"Setup.exe   ", false, nullptr, nullptr, P::kNone, ""},
    {"\"C:\\My Downloads\\Setup.exe\"", false, nullptr, nullptr, P::kNone, ""},
    {"\"C:\\My Downloads\\Setup.exe\" /S", true, nullptr, nullptr, P::kNone, ""},
    {"\"C:\\My Downloads\\Setup.exe\"/S", true, nullptr, nullptr, P::kNone, ""},
    // /D= takes the rest of the line, blanks and all; what follows it is part of the folder.
    {"Setup.exe /S /D=C:\\My Apps\\x", true, "C:\\My Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe /D=C:\\My Apps\\x /S", false, "C:\\My Apps\\x /S", nullptr, P::kNone, ""},
    {"Setup.exe /D=C:\\My  Apps\\x  ", false, "C:\\My  Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe /S\t/D=C:\\x\\", true, "C:\\x\\", nullptr, P::kNone, ""},
    {"Setup.exe /D=C:\\Программы\\Моя программа", false, "C:\\Программы\\Моя программа", nullptr,
     P::kNone, ""},
    // Quoted as a whole, or the folder alone: the same folder.
    {"Setup.exe \"/D=C:\\My Apps\\x\"", false, "C:\\My Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe \"/S\" \"/D=C:\\My Apps\\x\"  ", true, "C:\\My Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe /D=\"C:\\My Apps\\x\"", false, "C:\\My Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe \"/D=C:\\My Apps\\x", false, "C:\\My Apps\\x", nullptr, P::kNone, ""},
    {"Setup.exe \"/D=C:\\My Apps\\x\" /S", false, "C:\\My Apps\\x", nullptr, P::kNotLast, "/S"},
    // /LOG= before /D=, in any order with /S; quoted or not; letter case does not matter.
    {"Setup.exe /LOG=C:\\l.txt /S /D=C:\\x", true, "C:\\x", "C:\\l.txt", P::kNone, ""},
    {"Setup.exe /S /LOG=C:\\l.txt", true, nullptr, "C:\\l.txt", P::kNone, ""},
    {"Setup.exe \"/LOG=C:\\my logs\\l.txt\" \"/S\"", true, nullptr, "C:\\my logs\\l.txt", P::kNone,
     ""},
    {"Setup.exe /LOG=\"C:\\my logs\\l.txt\"", false, nullptr, "C:\\my logs\\l.txt", P::kNone, ""},
    {"Setup.exe /log=C:\\l.txt /s /d=C:\\x", true, "C:\\x", "C:\\l.txt", P::kNone, ""},
    {"Setup.exe /D=C:\\x /LOG=C:\\l.txt", false, "C:\\x /LOG=C:\\l.txt", nullptr, P::kNone, ""},
    // Missing values.
    {"Setup.exe /D=", false, nullptr, nullptr, P::kMissingValue, "/D="},
    {"Setup.exe /S /D=   ", true, nullptr, nullptr, P::kMissingValue, "/D="},
    {"Setup.exe /D=\"\"", false, nullptr, nullptr, P::kMissingValue, "/D="},
    {"Setup.exe /D C:\\x", false, nullptr, nullptr, P::kMissingValue, "/D="},
    {"Setup.exe /LOG= /S", true, nullptr, nullptr, P::kMissingValue, "/LOG="},
    {"Setup.exe /LOG /S", true, nullptr, nullptr, P::kMissingValue, "/LOG="},
    // Unknown arguments, reported as written; /S after them still counts (no message box).
    {"Setup.exe /X /S", true, nullptr, nullptr, P::kUnknown, "/X"},
    {"Setup.exe /SILENT", false, nullptr, nullptr, P::kUnknown, "/SILENT"},
    {"Setup.exe C:\\x", false, nullptr, nullptr, P::kUnknown, "C:\\x"},
    {"Setup.exe \"my arg\" /S", true, nullptr, nullptr, P::kUnknown, "\"my arg\""},
    // /S glued to the next switch: still a silent run, never a message box.
    {"Setup.exe /S/D=C:\\x", true, "C:\\x", nullptr, P::kNone, ""},
    {"Setup.exe /s/d=C:\\x", true, "C:\\x", nullptr, P::kNone, ""},
    {"Setup.exe /S/LOG=C:\\l.txt /D=C:\\x", true, "C:\\x", "C:\\l.txt", P::kNone, ""},
    {"Setup.exe /S/X", true, nullptr, nullptr, P::kUnknown, "/X"},
    {"Setup.exe /X /Y", false, nullptr, nullptr, P::kUnknown, "/X"},
    // Repeated switches: /S twice is still /S; two logs are one too many.
    {"Setup.exe /S /S", true, nullptr, nullptr, P::kNone, ""},
    {"Setup.exe /LOG=a.txt /LOG=b.txt", false, nullptr, "a.txt", P::kRepeated, "/LOG="},
    // An empty argument, as launchers pass for an empty field, is no argument.
    {"Setup.exe \"\" /S", true, nullptr, nullptr, P::kNone, ""},
};

TEST(SetupArgumentsTest, ParseTable) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.line);
        const TSetupArguments parsed = ParseSetupArguments(c.line);
        EXPECT_EQ(parsed.silent, c.silent);
        EXPECT_EQ(parsed.folder.value_or("(none)"), c.folder ? c.folder : "(none)");
        EXPECT_EQ(parsed.logFile.value_or("(none)"), c.log ? c.log : "(none)");
        EXPECT_EQ(parsed.problem, c.problem);
        EXPECT_EQ(parsed.argument, c.argument);
        EXPECT_EQ(parsed.Valid(), c.problem == P::kNone);
    }
}

TEST(SetupArgumentsTest, ValueChecks) {
    // A full path as this system writes one.
    const std::string full = platform::PathDelimiter() == '/' ? "/opt/My Apps" : "C:\\My Apps";
    struct Case {
        std::string line;
        P problem;
        std::string argument;
    };
    const Case cases[] = {
        {"Setup.exe /S /LOG=setup.log /D=" + full, P::kNone, ""},
        {"Setup.exe /D=My Apps", P::kNotFullPath, "My Apps"},
        // A character the code page lacks arrives as "?"; a wildcard or a pipe is no name.
        {"Setup.exe /D=" + full + "?", P::kBadName, full + "?"},
        {"Setup.exe /LOG=a|b.txt /D=" + full, P::kBadName, "a|b.txt"},
        {"Setup.exe /LOG=a*.txt", P::kBadName, "a*.txt"},
        // The first problem is the one told.
        {"Setup.exe /X /D=My Apps", P::kUnknown, "/X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TSetupArguments arguments = ParseSetupArguments(c.line);
        CheckSetupArguments(arguments);
        EXPECT_EQ(arguments.problem, c.problem);
        EXPECT_EQ(arguments.argument, c.argument);
    }
}

TEST(SetupArgumentsTest, QuestionMarkAsksForTheListOfSwitches) {
    struct Case {
        const char* line;
        bool help;
        bool silent;
        P problem;
    };
    const Case cases[] = {
        {"Setup.exe /?", true, false, P::kNone},
        {"Setup.exe /S /?", true, true, P::kNone},
        {"Setup.exe \"/?\" /D=C:\\x", true, false, P::kNone},
        {"Setup.exe /??", false, false, P::kUnknown},
        {"Setup.exe /D=C:\\x /?", false, false, P::kNone},  // part of the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TSetupArguments parsed = ParseSetupArguments(c.line);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.silent, c.silent);
        EXPECT_EQ(parsed.problem, c.problem);
    }
    const std::string help = SwitchesHelpText();
    EXPECT_EQ(help.find(builder::LocalText("Неизвестный")), std::string::npos);
    for (const char* part : {"/S", "/LOG=", "/D=", "Код завершения"})
        EXPECT_NE(help.find(builder::LocalText(part)), std::string::npos) << part;
}

TEST(SetupArgumentsTest, MessageQuotesTheArgumentAndListsTheSwitches) {
    const std::string text = ArgumentsMessage(ParseSetupArguments("Setup.exe /X"));
    const std::string L = builder::LocalText("Неизвестный параметр «/X».\n\n");
    EXPECT_EQ(text.substr(0, L.size()), L);
    for (const char* part : {"/S", "/LOG=", "/D=", "Код завершения"})
        EXPECT_NE(text.find(builder::LocalText(part)), std::string::npos) << part;
}

}  // namespace
}  // namespace parcelo::installer
