/*
 * Splits a raw command line: SkipProgramName drops the program's name, then each NextArgument call
 * skips blanks and takes one argument, where a quote toggles whether blanks end it and is never
 * copied. The switch tests upper-case only the ASCII letters of the argument and compare them with
 * an upper-case name, so every other byte must match exactly.
 */
#include "common/command_line/command_line.h"

namespace parcelo::command_line {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view SkipProgramName(std::string_view line) {
    size_t end = 0;
    if (!line.empty() && line[0] == '"') {
        end = line.find('"', 1);
        // With no closing quote the whole line is the name; otherwise the cut falls just past that
        // quote.
        end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
        while (end < line.size() && !IsBlank(line[end])) ++end;
    }
    return line.substr(end);
}

std::string NextArgument(std::string_view& rest, std::string_view& written) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    std::string argument;
    bool quoted = false;
    size_t i = 0;
    // Example: rest `a"b c" d` gives `ab c`, written `a"b c"`, and leaves ` d`.
    for (; i < rest.size() && (quoted || !IsBlank(rest[i])); ++i) {
        if (rest[i] == '"')
            quoted = !quoted;
        else
            argument += rest[i];
    }
    written = rest.substr(0, i);
    rest.remove_prefix(i);
    return argument;
}

bool StartsWithSwitch(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[i]) != prefix[i]) return false;
    return true;
}

bool IsSwitch(std::string_view text, std::string_view name) {
    return text.size() == name.size() && StartsWithSwitch(text, name);
}

}  // namespace parcelo::command_line
