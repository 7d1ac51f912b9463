// The few file-system look-ups the windows make themselves. Paths and names here are ANSI
// (system code page), because they go on to the profile and the archive engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parcelo::ui {

// Names of the files in `folder` (with or without a final "\") matching `mask`, leaving out
// folders and hidden or system files, sorted by name ignoring case in the user's locale.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask);

// Makes `folder` the process's current folder; false when it cannot.
bool SetCurrentFolder(const std::string& folder);

// Size in bytes of the first file a directory search on `path` finds; -1 when none. A path
// without wildcards is asked about directly (one question instead of a search: under Wine a
// search costs ten times more); a device is no file.
std::int64_t FindFileSize(const std::string& path);

}  // namespace parcelo::ui
