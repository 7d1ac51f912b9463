// Win32 files and folders by name, through the W functions on names converted from ANSI.
#include "platform/files.h"

#include <windows.h>

#include <string>

#include "platform/file_identity.h"
#include "platform/paths.h"
#include "platform/win32/time_convert.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

DWORD RawAttributes(std::string_view name) {
    // An empty name is answered as missing without a system call.
    if (name.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(win32::AnsiToWide(name).c_str());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The name without trailing separators, except where they make a root ("C:\", "\").
std::string WithoutTrailingSeparator(std::string_view path) {
    // For example, "C:\dir\\" becomes "C:\dir". "C:\" keeps its separator because three characters
    // with a colon at index 1 make a drive root, and "\" stays because a single character is never
    // cut.
    std::string s(path);
    while (s.size() > 1 && IsSeparator(s.back()) && !(s.size() == 3 && s[1] == ':')) s.pop_back();
    return s;
}

}  // namespace

bool FileExists(std::string_view fileName) {
    const DWORD attr = RawAttributes(fileName);
    // Anything that is not a folder counts here, so a device name that reports attributes passes,
    // though IsRegularFile turns it down.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsRegularFile(std::string_view path) {
    const DWORD attr = RawAttributes(path);
    return attr != INVALID_FILE_ATTRIBUTES &&
           (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool FolderExists(std::string_view folder) {
    const DWORD attr = RawAttributes(folder);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint32_t GetAttributes(std::string_view fileName) {
    const DWORD attr = RawAttributes(fileName);
    // The system's failure value is mapped to kInvalidAttributes so callers need not know it.
    return attr == INVALID_FILE_ATTRIBUTES ? kInvalidAttributes : attr;
}

bool SetAttributes(std::string_view fileName, uint32_t attributes) {
    return !fileName.empty() && SetFileAttributesW(win32::AnsiToWide(fileName).c_str(), attributes);
}

std::optional<TLocalTime> GetLastWriteTime(std::string_view fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (fileName.empty() ||
        !GetFileAttributesExW(win32::AnsiToWide(fileName).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return win32::FromFileTime(data.ftLastWriteTime);
}

bool SetLastWriteTime(std::string_view fileName, const TLocalTime& time) {
    FILETIME ft;
    if (fileName.empty() || !win32::ToFileTime(time, ft)) return false;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too.
    const HANDLE h = CreateFileW(win32::AnsiToWide(fileName).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The handle asks only for attribute writing, which SetFileTime needs; the null arguments
    // leave the creation and access times unchanged.
    const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
    CloseHandle(h);
    return ok;
}

bool CreateFolders(std::string_view folder) {
    // Trailing separators are dropped first so that FileNameStart finds the last folder, not an
    // empty name after the separator.
    const std::string path = WithoutTrailingSeparator(folder);
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
    const size_t start = FileNameStart(path);
    // Stop at a drive ("C:"), a root ("\") or a UNC share, which cannot be created.
    if (start > 0) {
        // For "C:\a\b" the parent is "C:\a", whose own parent "C:\" already exists and ends the
        // recursion; for "C:a" the parent "C:" is skipped. The parent != path test stops a call
        // that would recurse on itself.
        const std::string parent = WithoutTrailingSeparator(path.substr(0, start));
        if (parent != path && !(parent.size() == 2 && parent[1] == ':') && !CreateFolders(parent))
            return false;
    }
    // A failed CreateDirectoryW still counts as success when the folder is there afterwards, for
    // instance when another process made it in between.
    return CreateDirectoryW(win32::AnsiToWide(path).c_str(), nullptr) || FolderExists(path);
}

bool RemoveFolder(std::string_view folder) {
    return !folder.empty() && RemoveDirectoryW(win32::AnsiToWide(folder).c_str());
}

bool RemoveFile(std::string_view fileName) {
    return !fileName.empty() && DeleteFileW(win32::AnsiToWide(fileName).c_str());
}

bool CopyFileTo(std::string_view source, std::string_view target, bool failIfExists) {
    return !source.empty() && !target.empty() &&
           CopyFileW(win32::AnsiToWide(source).c_str(), win32::AnsiToWide(target).c_str(),
                     failIfExists);
}

bool SameFile(std::string_view a, std::string_view b) {
    const std::string other(b);
    // b is copied into a string because FirstSameFile takes pointers to strings.
    return FirstSameFile(a, {&other}) != nullptr;
}

const std::string* FirstSameFile(std::string_view a,
                                 const std::vector<const std::string*>& others) {
    if (a.empty()) return nullptr;
    const std::wstring fullA = win32::AnsiToWide(ExpandFullPath(a));
    // The identity of a is looked up once for the whole list; it is empty when a cannot be opened,
    // which leaves only the name comparison.
    const auto ia = FileIdentityOf(a);
    for (const std::string* b : others) {
        if (b->empty()) continue;
        // One path in two spellings ("c:\A.TXT", "C:/a.txt") is one file whether or not it
        // exists.
        const std::wstring fullB = win32::AnsiToWide(ExpandFullPath(*b));
        // Full paths are compared ordinally without regard to case; an a that cannot be expanded
        // is never matched by name.
        if (!fullA.empty() &&
            CompareStringOrdinal(fullA.c_str(), -1, fullB.c_str(), -1, TRUE) == CSTR_EQUAL)
            return b;
        // The identity test catches one file under two different names, such as through a link,
        // and runs only when a's identity is known; a b that cannot be opened gives an empty
        // identity and never matches.
        if (ia && ia == FileIdentityOf(*b)) return b;
    }
    return nullptr;
}

bool MoveFileTo(std::string_view source, std::string_view target) {
    return !source.empty() && !target.empty() &&
           MoveFileExW(win32::AnsiToWide(source).c_str(), win32::AnsiToWide(target).c_str(),
                       MOVEFILE_COPY_ALLOWED);
}

}  // namespace parcelo::platform
