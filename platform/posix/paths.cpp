// POSIX path names: "/" is the only separator and the root; no drives.
#include "platform/paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace parcelo::platform {

char PathDelimiter() { return '/'; }

bool FileNamesIgnoreCase() { return false; }

size_t FileNameStart(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string ExpandFullPath(std::string_view path) {
    if (path.empty()) return std::string();
    std::string whole;
    if (path.front() != '/') {
        whole = CurrentFolder();
        if (whole.empty()) return std::string();
        whole += '/';
    }
    whole.append(path);
    // Resolve the segments lexically, as GetFullPathName does: no links are followed.
    std::vector<std::string_view> segments;
    std::string_view rest(whole);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string full;
    for (const auto segment : segments) {
        full += '/';
        full.append(segment);
    }
    // Only an explicit trailing separator is kept ("a/" stays "a/", "a/." becomes "a"), as
    // GetFullPathName does; the root is always "/".
    if (full.empty() || path.back() == '/') full += '/';
    return full;
}

std::string TempFolder() {
    const char* dir = ::getenv("TMPDIR");
    std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string CreateTempFile(std::string_view folder, std::string_view prefix) {
    std::string name = folder.empty() ? TempFolder() : std::string(folder);
    if (name.back() != '/') name += '/';
    name.append(prefix);
    name += "XXXXXX.tmp";
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return std::string();
    ::close(fd);
    return name;
}

std::string CreateUniqueTempFolder() {
    std::string pattern = TempFolder() + "parcelo-XXXXXX";
    // mkdtemp creates the folder with mode 0700 and fails rather than reuse a name.
    if (::mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern + '/';
}

std::string ProgramFile() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string ProgramFolder() { return std::string(ExtractFilePath(ProgramFile())); }

}  // namespace parcelo::platform
