// Path rules of the adding side: how a relative name is resolved against a base folder, how a
// file mask becomes a search path, and how a file's path becomes the name stored in an archive.
//
// Two path styles, chosen by the system the engine runs on (platform::PathDelimiter):
// - Windows: "\" and "/" both separate folders; a name holding ":" carries a drive ("C:\x",
//   "C:x") and is taken as given; a name starting with two separators is a UNC name
//   ("\\server\share\..."); a name starting with one separator counts from a root. Full-path
//   expansion is GetFullPathName's.
// - POSIX: only "/" separates folders ("\" and ":" are ordinary characters of a name); there
//   are no drives and no UNC names. A name starting with "/" counts from the root and plays
//   the part a drive-qualified name plays on Windows: it is taken as given.
// Stored names use "/" on both (every "\" of a name becomes "/", also on POSIX, so that every
// reader sees the same folders), never carry a drive and never start with a separator (except
// that on Windows spFullPathWithDrive keeps the drive), and never hold "." or ".." segments.
//
// No function here raises; a name the system cannot expand comes back empty or unchanged as
// each contract says.
#pragma once

#include <string>
#include <string_view>

#include "archive/core/types.h"

namespace parcelo {

// Windows path style (drives, UNC names, "\" and "/" as separators) on this system.
bool DrivePathStyle();

// Whether `c` separates folders in this system's path style.
bool IsPathSeparator(char c);

// Whether `text` holds a separator of this system's path style.
bool HasPathSeparator(std::string_view text);

// `path` with the system's separator appended unless it already ends in a separator; an empty
// path gives the separator alone.
std::string WithTrailingSeparator(std::string_view path);

// Whether `path` names its own starting point and is taken as given by the rules below:
// Windows: it holds ":" (a drive); POSIX: it starts with "/".
bool IsDriveQualified(std::string_view path);

// Whether `path` holds a step up to a parent folder: ".." followed by a separator, anywhere.
bool HasParentStep(std::string_view path);

// The drive of `path`: "C:" for a path whose second character is ":", "\\server\share" for a
// UNC path, otherwise empty (always empty on POSIX).
std::string ExtractFileDrive(std::string_view path);

// `fileName` relative to the folder part of `baseName` (a folder needs its trailing
// separator): the leading folders both share (compared ignoring case in the system's code
// page) are dropped, each remaining folder of the base becomes "..", and the remaining folders
// and the file name of `fileName` follow, joined by the system's separator. A file on another
// drive than the base keeps its whole `fileName`.
std::string RelativePath(std::string_view baseName, std::string_view fileName);

// The full path of `fileName` in `folder`; `defaultFolder` stands in for an empty `folder`.
//   - `fileName` drive-qualified: returned unchanged.
//   - other non-empty `fileName`: expanded by the system, from the drive's root when it starts
//     with a separator (Windows), else after the folder with a trailing separator.
//   - empty `fileName` (the folder itself is wanted): a drive-qualified `folder` unchanged,
//     except that a drive-relative one ("C:", "C:sub") is expanded from the drive's current
//     folder, since a separator appended to it would move it to the drive's root;
//     otherwise, when the folder (with a trailing separator) exists or `folder` is empty, its
//     expansion with the trailing separator, except that an empty folder and default folder
//     (and on Windows the folder "\") give the current folder; a folder that does not exist is
//     returned as given.
// Empty only when the system cannot expand the name.
std::string ResolveFullPath(std::string_view folder, std::string_view fileName,
                            std::string_view defaultFolder);

// A file mask resolved to the search path that lists what it names.
struct TZASearchPath {
    std::string Path;            // empty for an empty mask: nothing is searched
    bool PlainRelative = false;  // the mask was a plain name or relative path below the folder
};

// Resolves `mask` against `folder` (itself resolved by ResolveFullPath with
// `workingBaseDir` as the default). With F that folder plus a trailing separator:
//   empty mask                         -> no path
//   Windows: a lone separator          -> the folder itself, no trailing separator added
//   Windows: two leading separators    -> the mask unchanged (UNC)
//   Windows: one leading separator     -> F + the mask without it
//   "." and a separator at the start   -> F + the rest
//   drive-qualified (POSIX: from "/")  -> the mask unchanged
//   a parent step anywhere             -> the mask unchanged (counts from the current folder)
//   anything else                      -> F + the mask, PlainRelative
// The rows are tested in this order.
TZASearchPath ResolveSearchMask(std::string_view mask, std::string_view folder,
                                std::string_view workingBaseDir);

// The name under which the file `path` is stored, "/" between its folders, for the base folder
// `baseFolder` and the store-path mode `mode`; relative names count from `baseFolder`, itself
// resolved with `defaultFolder` as its default. The file's full path F loses one trailing
// separator and then one trailing ".", and "." and ".." segments are resolved first, so that
// no stored name can climb out of the folder it is extracted to. Then:
//   spNoPath             the name part of F
//   spRelativePath       F relative to the base folder; F itself when it lies outside it
//   spFullPath           F
//   spFullPathWithDrive  F expanded by the system (POSIX: as spFullPath)
// Except for spFullPathWithDrive on Windows the drive goes (everything up to the first ":", or
// the server of a UNC name) and so do leading separators. Empty when nothing is left, as for a
// drive root or a name ending in ":" under spNoPath. No length limit.
std::string MakeStoredName(std::string_view path, std::string_view baseFolder,
                           TZAStorePathMode mode, std::string_view defaultFolder);

// The base folder MakeStoredName counts from: `baseFolder` resolved with `defaultFolder` as
// its default, its "." and ".." segments resolved. Worked out once for many names.
std::string StoredNameBase(std::string_view baseFolder, std::string_view defaultFolder);

// MakeStoredName with the base folder already worked out by StoredNameBase.
std::string MakeStoredNameFrom(std::string_view path, std::string_view base, TZAStorePathMode mode,
                               std::string_view defaultFolder);

// Whether the entry name `name` ("\" separators) could reach outside the folder it is joined
// to: a ":" anywhere, a leading "\", a "\\", or a segment of dots and blanks holding two dots
// or more ("..", and what Windows reads as "..", such as "..." and ".. ").
bool IsUnsafeEntryName(std::string_view name);

}  // namespace parcelo
