// File selection for Add: finds the files and folders a mask names on disk, filters them by
// attributes and exclusion masks, works out their stored names and records them in the
// directory as new or replacing entries, marked for the update engine. Nothing is read from
// the files here; the update engine opens each source when it compresses it.
//
// Path forms and stored names follow path_rules.h; masks are TMask's (file_mask.h) and
// MatchPathMask's (path_mask.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/core/host.h"
#include "archive/core/types.h"
#include "archive/directory/dir_array.h"
#include "archive/select/path_mask.h"
#include "platform/file_identity.h"
#include "platform/local_time.h"
#include "platform/search.h"

namespace parcelo {

// What one selection works with. The component supplies it for the length of one Add.
struct TZASelectionContext {
    // Options, Password, CompressionMode, NoCompressionMasks, BaseDir and the dispatchers of
    // OnConfirmProcessFile, OnStoreFile and OnConfirmOverwrite (whose default question may
    // switch Options.OverwriteMode for the rest of the selection).
    TZAHost& Host;
    TZADirArray& Dir;                     // the current directory, edited in place
    std::string WorkingBaseDir;           // BaseDir resolved to a full path
    std::vector<std::string> Exclusions;  // masks of files never added
    int32_t SearchAttr = 0;               // attribute set of the Add
    bool Move = false;                    // sources are deleted after the batch (poMove)
    // The archive's own files (its file, the current volume): never added, whatever name
    // reaches them (another spelling, a hard or symbolic link).
    std::vector<platform::TFileIdentityAndSize> OwnFiles = {};
    // Told the index of each entry the selection has added or replaced, once its pending
    // change is complete. Null: nobody is told.
    std::function<void(int32_t index)> EntryChosen = nullptr;
};

class TZAFileSelection {
  public:
    explicit TZAFileSelection(TZASelectionContext context);

    // Searches `mask` in `folder` and adds what it names through AddFoundFile:
    // 1. The mask is resolved to a search path T (ResolveSearchMask). An empty T, or a T this
    //    selection has listed already, selects nothing: the search never repeats itself.
    // 2. A mask that is already a full path without wildcards and names an existing file adds
    //    that file alone, whatever its attributes.
    // 3. Files of T whose attributes share a bit with the attribute set (without the folder
    //    bit), or have none at all when the set holds archive, read-only, hidden and system.
    // 4. With the folder bit in the set or `recurse`: the folders of T's folder, in the
    //    platform's order, except those an exclusion mask selects. With the folder bit, a
    //    folder that T matches is added with its whole content; otherwise, with `recurse`, the
    //    search goes on inside it (a mask with a folder part only when it has a wildcard).
    // Results come in this order: a folder's files, then its folders, each folder's content
    // complete before the next. A failed platform search ends that level silently. Raises what
    // the masks (EMaskException), the directory and the event handlers raise.
    void SearchFiles(const std::string& folder, const std::string& baseFolder,
                     const std::string& mask, const std::string& defaultFolder, bool recurse);

    // Adds the file `fileName` names, a full path or a name relative to the working base
    // folder, through AddFoundFile, as a name: no character of it is a wildcard, nothing is
    // searched and no folder is entered. Whatever its attributes, like step 2 above; a name
    // that is not an existing file (a folder, nothing) adds nothing. `found`, when given, is
    // what platform::FindEntry told of the resolved name, taken instead of asking again.
    void AddExactFile(const std::string& fileName, const std::string& baseFolder,
                      const platform::TSearchRec* found = nullptr);

    // The entry `name` with attributes `attr` found in `folder`: false when an exclusion mask
    // selects it or it is one of the archive's own files; otherwise raises OnConfirmProcessFile
    // (poAdd, or poMove when moving) and, when confirmed, records it with AddFileEntry; a recorded
    // name that a line of NoCompressionMasks selects is stored without compression (PendingMode 0,
    // Method 0). True in every case but the exclusion.
    bool AddFoundFile(const std::string& name, uint32_t attr, const std::string& folder,
                      const std::string& baseFolder);

    // Records the file or folder `fileName` (a full path; a folder may end in a separator):
    // its stored name (MakeStoredName, "/" appended for a folder) and attributes go through
    // OnStoreFile; a name not in the directory becomes a new entry at the end; an existing one
    // is replaced in place or kept as Options.OverwriteMode decides (omPrompt asks
    // OnConfirmOverwrite, whose DestFileName renames the replaced entry). Returns the entry's
    // index, or -1 when nothing was recorded: the archived entry stays, or the stored name is
    // empty (a drive root, a name ending in ":", a handler that cleared it).
    int32_t AddFileEntry(const std::string& fileName, const std::string& baseFolder);

    // Fills `entry` for the file about to be added: the head cleared, then signature, versions
    // (by Options.OEMFileNames), flags, method, time (DOS form of the last-write time; the
    // current time for a folder or an unreadable time), CRC placeholder, zero sizes and offset,
    // attributes as the system reports them (0x20 for a vanished file), Marked,
    // SourceFileName, PendingPassword and PendingMode. Extra blocks and Zip64 values of an
    // entry being replaced go: they described the old data. The stored name is left to the
    // caller, who names the entry through the directory's index.
    void InitNewEntry(TDirItem& entry, const std::string& fileName, bool isFolder) const;

  private:
    // What a search record tells of a found entry, so the system is not asked again.
    struct TZAFoundFacts {
        uint32_t Attr = 0;                           // as GetAttributes reports them
        const platform::TLocalTime* Time = nullptr;  // last-write time; null: ask the system
        const platform::TSearchRec* Rec = nullptr;   // the listing's record; null: none
    };

    TZAMaskBase MaskBase() const;
    // Whether the folder `path` is entered for the first time in this selection. A folder
    // reached again through a link (one back to a parent leads round without end) is not
    // entered twice; a folder whose identity cannot be told always counts as new.
    bool FirstEntry(const std::string& path);
    bool Excluded(const std::string& fileName, bool isFolder) const;
    // Whether the file at `fileName` is one of the archive's own files. The listing's identity
    // where it has one; otherwise the system is asked, but only for a file of an own file's
    // size (a link's listing tells the link's size: asked too), so a search costs nothing more.
    bool IsOwnFile(const std::string& fileName, const TZAFoundFacts& facts) const;
    // AddFoundFile, AddFileEntry and InitNewEntry with what the search found (null `found` or
    // `time`: the system is asked) and, for InitEntry, the attributes the system reports.
    bool AddFound(const std::string& name, const TZAFoundFacts& facts, const std::string& folder,
                  const std::string& baseFolder);
    int32_t AddEntry(const std::string& fileName, const std::string& baseFolder,
                     const TZAFoundFacts* found);
    // The full path of `folder` with a separator behind it, worked out once for the files
    // found in one folder.
    const std::string& FolderPrefix(const std::string& folder);
    // StoredNameBase of `baseFolder`, worked out once for the files of one base folder.
    const std::string& StoredBase(const std::string& baseFolder);
    // `size`: the file's size as found, -1 when not known.
    void InitEntry(TDirItem& entry, const std::string& fileName, bool isFolder, uint32_t reported,
                   const platform::TLocalTime* time, int64_t size) const;
    // Whether the file at `fileName` (last written at `found`, null: ask the system) should
    // replace the archived `entry` under `mode`.
    bool ShouldReplace(TZAOverwriteMode mode, const TDirItem& entry, const std::string& fileName,
                       bool isFolder, const platform::TLocalTime* found) const;

    TZASelectionContext ctx_;
    std::set<std::string> listed_;               // search paths listed so far
    std::set<platform::TFileIdentity> entered_;  // folders searched so far
    std::optional<std::string> folderPrefixOf_;  // the folder folderPrefix_ was made for
    std::string folderPrefix_;
    std::optional<std::string> storedBaseOf_;  // the base folder storedBase_ was made for
    std::string storedBase_;
};

}  // namespace parcelo
