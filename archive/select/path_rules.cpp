#include "archive/select/path_rules.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ansi_chars.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo {
namespace {

// The index of the character after the one at `i`: a trail byte of a double-byte character
// may look like "\", so names are walked character by character.
size_t NextChar(std::string_view text, size_t i) {
    // A byte below 0x80 is one character in every code page names use.
    if (static_cast<unsigned char>(text[i]) < 0x80) return i + 1;
    return i + std::max<size_t>(1, platform::AnsiCharLength(text.substr(i)));
}

// Index of the first separator at or after `from`, or npos.
size_t FindSeparator(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); i = NextChar(text, i))
        if (IsPathSeparator(text[i])) return i;
    return std::string_view::npos;
}

// The folders of `folderPath` (a folder part without its drive), empty segments dropped.
std::vector<std::string_view> Folders(std::string_view folderPath) {
    std::vector<std::string_view> folders;
    size_t start = 0;
    while (start <= folderPath.size()) {
        size_t end = FindSeparator(folderPath, start);
        if (end == std::string_view::npos) end = folderPath.size();
        if (end > start) folders.push_back(folderPath.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The usual case of RelativePath, without splitting either name into folders: `fileName`
// begins with `baseName` (which ends in a separator) byte for byte, and what follows is
// already in the form RelativePath gives (no empty folder, every separator the system's
// own). Nothing when it is not so simple.
std::optional<std::string_view> PlainRestBelow(std::string_view baseName, std::string_view fileName,
                                               std::string_view baseDrive) {
    if (baseName.size() <= baseDrive.size() || fileName.size() <= baseName.size() ||
        fileName.substr(0, baseName.size()) != baseName)
        return std::nullopt;
    size_t last = 0;  // where the base's last character starts (a trail byte may look like "\")
    for (size_t i = 0; i < baseName.size(); i = NextChar(baseName, i)) last = i;
    if (last + 1 != baseName.size() || !IsPathSeparator(baseName[last])) return std::nullopt;
    const std::string_view rest = fileName.substr(baseName.size());
    bool afterSeparator = true;  // a separator first would make an empty folder
    for (size_t i = 0; i < rest.size(); i = NextChar(rest, i)) {
        const bool separator = IsPathSeparator(rest[i]);
        if (separator && (afterSeparator || rest[i] != platform::PathDelimiter()))
            return std::nullopt;
        afterSeparator = separator;
    }
    if (afterSeparator) return std::nullopt;  // no name after the last separator
    return rest;
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;  // the usual case, without mapping either
    return a.size() == b.size() && platform::AnsiLower(a) == platform::AnsiLower(b);
}

// Whether one of the folders of `path` is "." or "..".
bool HasDotSegment(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = FindSeparator(path, start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

// `path` with its "." and ".." segments resolved by the system's expansion (as given when the
// system cannot expand it).
std::string WithoutDotSegments(std::string path) {
    if (!HasDotSegment(path)) return path;
    std::string expanded = platform::ExpandFullPath(path);
    return expanded.empty() ? path : expanded;
}

// `name` without its drive and without leading separators (the stored-name rule): after the
// first ":" when there is one (nothing left: empty); else, for a run of two separators, after
// the separator that ends the server's name that follows it.
std::string_view WithoutDrive(std::string_view name) {
    if (DrivePathStyle()) {
        const size_t colon = name.find(':');
        if (colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        } else {
            for (size_t i = 0; i + 1 < name.size(); i = NextChar(name, i)) {
                if (IsPathSeparator(name[i]) && IsPathSeparator(name[i + 1])) {
                    const size_t shareStart = FindSeparator(name, i + 2);
                    name = shareStart == std::string_view::npos ? std::string_view()
                                                                : name.substr(shareStart + 1);
                    break;
                }
            }
        }
    }
    while (!name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
    return name;
}

// Windows: "C:" or "C:name", a name on a drive counted from that drive's current folder.
bool IsDriveRelative(std::string_view path) {
    return DrivePathStyle() && path.size() >= 2 && path[1] == ':' &&
           (path.size() == 2 || !IsPathSeparator(path[2]));
}

// A segment of dots and blanks holding two dots or more, which Windows reads as "..".
bool IsDotSegment(std::string_view segment) {
    return std::count(segment.begin(), segment.end(), '.') >= 2 &&
           segment.find_first_not_of(". ") == std::string_view::npos;
}

}  // namespace

bool DrivePathStyle() { return platform::PathDelimiter() == '\\'; }

bool IsPathSeparator(char c) { return c == '/' || (c == '\\' && DrivePathStyle()); }

bool HasPathSeparator(std::string_view text) {
    return FindSeparator(text, 0) != std::string_view::npos;
}

std::string WithTrailingSeparator(std::string_view path) {
    std::string result(path);
    if (result.empty() || !IsPathSeparator(result.back())) result += platform::PathDelimiter();
    return result;
}

bool IsDriveQualified(std::string_view path) {
    if (DrivePathStyle()) return path.find(':') != std::string_view::npos;
    return !path.empty() && path.front() == '/';
}

bool HasParentStep(std::string_view path) {
    for (size_t at = path.find(".."); at != std::string_view::npos; at = path.find("..", at + 1))
        if (at + 2 < path.size() && IsPathSeparator(path[at + 2])) return true;
    return false;
}

std::string ExtractFileDrive(std::string_view path) {
    if (!DrivePathStyle()) return {};
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        // "\\server\share": up to the separator that ends the share's name.
        const size_t server = FindSeparator(path, 2);
        if (server == std::string_view::npos) return std::string(path);
        const size_t share = FindSeparator(path, server + 1);
        return std::string(path.substr(0, share));
    }
    return {};
}

std::string RelativePath(std::string_view baseName, std::string_view fileName) {
    const std::string baseDrive = ExtractFileDrive(baseName);
    const std::string fileDrive = ExtractFileDrive(fileName);
    if (!SameTextIgnoreCase(baseDrive, fileDrive)) return std::string(fileName);
    if (const std::optional<std::string_view> below = PlainRestBelow(baseName, fileName, baseDrive))
        return std::string(*below);
    const std::vector<std::string_view> base =
        Folders(platform::ExtractFilePath(baseName).substr(baseDrive.size()));
    const std::vector<std::string_view> file =
        Folders(platform::ExtractFilePath(fileName).substr(fileDrive.size()));
    size_t common = 0;
    while (common < base.size() && common < file.size() &&
           SameTextIgnoreCase(base[common], file[common]))
        ++common;
    std::string result;
    for (size_t i = common; i < base.size(); ++i) (result += "..") += platform::PathDelimiter();
    for (size_t i = common; i < file.size(); ++i) (result += file[i]) += platform::PathDelimiter();
    result += platform::ExtractFileName(fileName);
    return result;
}

std::string ResolveFullPath(std::string_view folder, std::string_view fileName,
                            std::string_view defaultFolder) {
    const std::string_view given = folder.empty() ? defaultFolder : folder;
    const std::string t = WithTrailingSeparator(given);
    if (IsDriveQualified(fileName)) return std::string(fileName);
    if (!fileName.empty()) {
        if (IsPathSeparator(fileName.front())) return platform::ExpandFullPath(fileName);
        return platform::ExpandFullPath(t + std::string(fileName));
    }
    if (IsDriveQualified(folder)) {
        // "C:" and "C:sub" count from the drive's current folder: a separator appended to
        // them would make them count from its root instead.
        if (IsDriveRelative(folder)) {
            const std::string expanded = platform::ExpandFullPath(folder);
            if (!expanded.empty()) return expanded;
        }
        return std::string(folder);
    }
    if (!folder.empty() && !platform::FolderExists(t)) return std::string(folder);
    // Nothing given at all (or, on Windows, the bare root "\"): the current folder.
    if (given.empty() || (DrivePathStyle() && t == "\\"))
        return WithTrailingSeparator(platform::CurrentFolder());
    return platform::ExpandFullPath(t);
}

TZASearchPath ResolveSearchMask(std::string_view mask, std::string_view folder,
                                std::string_view workingBaseDir) {
    TZASearchPath result;
    if (mask.empty()) return result;
    const std::string folderPath = ResolveFullPath(folder, {}, workingBaseDir);
    const std::string f = WithTrailingSeparator(folderPath);
    const bool leadingSeparator = IsPathSeparator(mask[0]);
    if (DrivePathStyle() && leadingSeparator) {
        if (mask.size() == 1)
            result.Path = folderPath;
        else if (IsPathSeparator(mask[1]))
            result.Path = std::string(mask);
        else
            result.Path = f + std::string(mask.substr(1));
    } else if (mask.size() >= 2 && mask[0] == '.' && IsPathSeparator(mask[1])) {
        result.Path = f + std::string(mask.substr(2));
    } else if (IsDriveQualified(mask) || HasParentStep(mask)) {
        result.Path = std::string(mask);
    } else {
        result.Path = f + std::string(mask);
        result.PlainRelative = true;
    }
    return result;
}

std::string StoredNameBase(std::string_view baseFolder, std::string_view defaultFolder) {
    return WithoutDotSegments(ResolveFullPath(baseFolder, {}, defaultFolder));
}

std::string MakeStoredName(std::string_view path, std::string_view baseFolder,
                           TZAStorePathMode mode, std::string_view defaultFolder) {
    return MakeStoredNameFrom(path, StoredNameBase(baseFolder, defaultFolder), mode, defaultFolder);
}

std::string MakeStoredNameFrom(std::string_view path, std::string_view base, TZAStorePathMode mode,
                               std::string_view defaultFolder) {
    // Drive-qualified names are taken as given: their "." and ".." would reach the archive,
    // or make a file below the base folder look as if it lay outside.
    std::string full = WithoutDotSegments(ResolveFullPath(base, path, defaultFolder));
    if (!full.empty() && IsPathSeparator(full.back())) full.pop_back();
    if (!full.empty() && full.back() == '.') full.pop_back();

    std::string name;
    switch (mode) {
        case spNoPath:
            name = platform::ExtractFileName(full);
            break;
        case spRelativePath:
            if (!base.empty() && IsPathSeparator(base.back()))
                name = RelativePath(base, full);  // no copy where the separator is there
            else
                name = RelativePath(WithTrailingSeparator(base), full);
            if (HasParentStep(name)) name = full;  // not below the base folder
            break;
        case spFullPath:
            name = full;
            break;
        case spFullPathWithDrive:
            // A drive alone ("C:", what is left of a root) would expand to the drive's current
            // folder: it stores nothing, as in the other modes.
            if (DrivePathStyle() && !full.empty() && full.back() == ':') return {};
            name = DrivePathStyle() ? platform::ExpandFullPath(full) : full;
            break;
    }
    if (mode != spFullPathWithDrive || !DrivePathStyle())
        name.erase(0, name.size() - WithoutDrive(name).size());  // what is left is its tail
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool IsUnsafeEntryName(std::string_view name) {
    if (name.find(':') != std::string_view::npos) return true;
    if (!name.empty() && name.front() == '\\') return true;
    if (name.find("\\\\") != std::string_view::npos) return true;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find('\\', start);
        if (IsDotSegment(name.substr(start, end - start))) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace parcelo
