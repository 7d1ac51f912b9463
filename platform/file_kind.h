// What a name stands for: nothing, a regular file, a folder, or something else (a device, a
// FIFO, a socket), and whether the name itself is a link. Commands that write a file refuse
// to write to anything but a regular file; searches skip what is neither file nor folder.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::platform {

enum class TFileKind {
    None,     // nothing of that name (a link to nothing included)
    Regular,  // a regular file
    Folder,
    Special,  // a device, FIFO or socket (POSIX); a device or pipe name (Windows)
};

// The kind of what `path` names, links followed.
TFileKind FileKindOf(std::string_view path);

// Whether `path` itself is a link: a symbolic link (POSIX), or a symbolic link or junction (a
// reparse point that names another place, Windows). False for nothing of that name.
bool IsLink(std::string_view path);

// The full path of what `path` names with every link on the way resolved (POSIX: realpath;
// Windows: the system's final path, without its "\\?\" form); empty when nothing of that
// name exists or the system cannot tell.
std::string ResolvedPath(std::string_view path);

// The kind in words for messages: "a folder", "a device, FIFO or socket", ...
std::string FileKindText(TFileKind kind);
// The reason a file of kind `kind` is refused where a regular file is needed: "It is a
// folder, not a regular file", "It is a device, FIFO or socket, not a regular file".
std::string NotRegularFileText(TFileKind kind);

}  // namespace parcelo::platform
