// Where the file lines of a profile point. The builder's window writes full paths; a profile
// kept in a repository next to the files lists them relative to its own folder, so that it
// works on any checkout and from any current folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parcelo::builder {

// The file that the file line `line` names, for a profile in `profileFolder` (a full path
// with its final separator): a full path of this system as it is (Windows: a drive or a
// leading separator; POSIX: a leading "/"); any other line after the profile's folder,
// expanded ("." and ".." resolved). An empty line stays empty (it names no file). Nothing for
// a Windows path read on POSIX, a line with a drive ("C:\dist\a.exe") or a leading "\":
// this system cannot open it, and taken as a relative name it would name some other file.
std::optional<std::string> ProfileFilePath(std::string_view line, std::string_view profileFolder);

}  // namespace parcelo::builder
