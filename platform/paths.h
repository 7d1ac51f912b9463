// Path names: the parts of a path, full-path expansion, the current folder and temporary
// files.
//
// Windows paths use "\" (and "/"), drives ("C:") and UNC names; the expansion has
// GetFullPathName semantics. POSIX paths use "/" only, "/" is the root and there are no
// drives; "\" is an ordinary character of a name there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parcelo::platform {

// The system's preferred separator: '\' on Windows, '/' on POSIX.
char PathDelimiter();

// Whether two paths that differ only in letter case name one file: true on Windows, false on
// POSIX (whose file systems are taken as case-sensitive).
bool FileNamesIgnoreCase();

// Index of the first character of the file-name part: just after the last separator (on
// Windows "\", "/" or the ":" of a drive; double-byte characters are skipped whole), or 0.
size_t FileNameStart(std::string_view path);

// The file-name part ("" when the path ends in a separator).
inline std::string_view ExtractFileName(std::string_view path) {
    return path.substr(FileNameStart(path));
}
// The folder part with its trailing separator ("" when there is none).
inline std::string_view ExtractFilePath(std::string_view path) {
    return path.substr(0, FileNameStart(path));
}

// The full form of `path`: the current folder (Windows: of the path's drive) applied, "." and
// ".." segments resolved (".." never climbs above the root), repeated separators joined, a
// trailing separator kept. Windows also applies its own rules (trailing dots and blanks of
// the last name dropped, "/" turned into "\"). Empty for an empty path or when the system
// refuses.
std::string ExpandFullPath(std::string_view path);

// The process's current folder, without a trailing separator (except for a root).
std::string CurrentFolder();

// The system's temporary folder with a trailing separator (Windows: GetTempPath, read with a
// buffer as long as the system asks for; POSIX: $TMPDIR, else "/tmp/").
std::string TempFolder();

// Creates a new, empty file with a unique name in `folder` (the system's temporary folder
// when empty) whose name starts with `prefix` (Windows uses its first three characters), and
// returns its path. Empty when no file could be created.
std::string CreateTempFile(std::string_view folder, std::string_view prefix);

// Creates a new folder with a unique name ("parcelo-" and a random part) in the temporary
// folder, accessible to the user alone where the system has such rights, and returns its path
// with a trailing separator. The folder did not exist before this call, so no other process
// can have placed files or links in it. Empty when no folder could be created.
std::string CreateUniqueTempFolder();

// The running program's file, as a full path (Windows: in the ANSI code page; POSIX: from
// /proc/self/exe). Empty when the system cannot tell.
std::string ProgramFile();

// The folder of the running program with a trailing separator: where the programs find the
// files that ship beside them (stubs, the uninstaller). Empty when the system cannot tell, so
// that a name joined to it is taken from the current folder.
std::string ProgramFolder();

}  // namespace parcelo::platform
