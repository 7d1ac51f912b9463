// Files and folders by name: existence, attributes, last-write times, folders with parents,
// delete, copy and move. Names are ANSI strings (UTF-8 on POSIX).
//
// Attributes are the 32-bit Windows attribute bits. Windows reports its own. POSIX
// synthesises them: a folder is 0x10, any other file 0x20 (archive); 0x01 (read-only) is
// added when the owner may not write. Hidden, system and normal are never reported there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace parcelo::platform {

inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;
inline constexpr uint32_t faSysFile = 0x04;
inline constexpr uint32_t faVolumeID = 0x08;
inline constexpr uint32_t faDirectory = 0x10;
inline constexpr uint32_t faArchive = 0x20;
inline constexpr uint32_t faNormal = 0x80;
// Windows: a symbolic link or junction; a listing reports the link's own size, not its target's.
inline constexpr uint32_t faReparsePoint = 0x400;
// What GetAttributes returns for a name that does not exist.
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// A file (not a folder) of that name exists.
bool FileExists(std::string_view fileName);
// A folder of that name exists.
bool FolderExists(std::string_view folder);
// An existing regular file: not a folder, nor a device (on POSIX neither a pipe nor a socket);
// a symbolic link counts as what it points to.
bool IsRegularFile(std::string_view path);

// The attributes of a file or folder, or kInvalidAttributes.
uint32_t GetAttributes(std::string_view fileName);
// Sets the attributes; true on success. POSIX honours only the read-only bit (it takes away
// every write permission, and clearing it gives the owner write permission back).
bool SetAttributes(std::string_view fileName, uint32_t attributes);

// The file's last-write time in local time; empty when the system cannot tell.
std::optional<TLocalTime> GetLastWriteTime(std::string_view fileName);
// Sets the file's last-write time, given in local time; true on success.
bool SetLastWriteTime(std::string_view fileName, const TLocalTime& time);

// Creates the folder and every missing folder above it; true when the folder exists
// afterwards (also when it existed before). A trailing separator is allowed.
bool CreateFolders(std::string_view folder);
// Removes an empty folder; true on success.
bool RemoveFolder(std::string_view folder);
// Deletes a file; true on success. Windows refuses a read-only file, POSIX does not.
bool RemoveFile(std::string_view fileName);
// Copies a file with its last-write time (and attributes where the system keeps them).
// With `failIfExists` an existing target is left alone and false returned; otherwise it is
// replaced. A failed copy leaves no partial target behind.
bool CopyFileTo(std::string_view source, std::string_view target, bool failIfExists);
// Whether the two names reach one and the same file: by identity where both exist (POSIX:
// device and inode, so links and other spellings count; Windows: volume serial number and
// file index), otherwise by their full paths (compared ignoring case on Windows). False when
// either name is empty.
bool SameFile(std::string_view a, std::string_view b);
// The first of `others` that SameFile(a, it) finds; null when none. `a` is asked about once,
// and with `a` not there no other name is asked about at all.
const std::string* FirstSameFile(std::string_view a, const std::vector<const std::string*>& others);
// Moves or renames a file or folder; never replaces an existing target. A file moves across
// file systems by copy and delete. True on success.
bool MoveFileTo(std::string_view source, std::string_view target);

}  // namespace parcelo::platform
