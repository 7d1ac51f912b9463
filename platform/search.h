// File search: the entries of one folder whose names match a mask, filtered by attributes.
//
// The filter is the classic one: an entry that carries the hidden, system, volume-label or
// directory bit is skipped unless the attribute set carries that bit too; every other entry
// is returned, so a plain file is returned whatever the set. "." and ".." are returned like
// other folders (Windows omits them in a drive's root).
//
// The mask is the last part of the pattern, with "*" (any run) and "?" (one character),
// compared ignoring case. Windows matches it with its own rules; POSIX with the plain ones,
// where "*.*" also matches names without a dot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/local_time.h"

namespace parcelo::platform {

struct TSearchRec {
    std::string Name;   // name only, no folder
    uint32_t Attr = 0;  // attribute bits as GetAttributes reports them
    int64_t Size = 0;   // bytes; 0 for a folder
    TLocalTime Time;    // last-write time, local
    // Neither a regular file nor a folder: a device, FIFO or socket (POSIX only; what Windows
    // lists in a folder is always one or the other). Reported with the archive attribute.
    bool Special = false;
    // What the entry names (links followed), where the listing tells it without another
    // question to the system: POSIX does; Windows does not (empty there).
    std::optional<TFileIdentity> Identity;
};

// Whether `rec` describes a regular file, as IsRegularFile tells of its path: neither a folder
// nor a device, FIFO or socket.
bool IsRegularEntry(const TSearchRec& rec);

// What a search would report of the one entry `fileName` names (a full or relative path, no
// wildcards), asked in one question, whatever its attributes; false when nothing is there.
bool FindEntry(std::string_view fileName, TSearchRec& rec);

// One running search. Move-only; the destructor ends the search.
class TFileSearch {
  public:
    TFileSearch() = default;
    ~TFileSearch();
    TFileSearch(TFileSearch&& other) noexcept;
    TFileSearch& operator=(TFileSearch&& other) noexcept;
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;

    // Starts a search of `pattern` (a folder part and a mask, e.g. "C:\src\*.txt") with the
    // attribute set `attr`; fills `rec` with the first entry found. False when there is none
    // (an unreadable or missing folder included); the search is then ended. `foldersOnly`:
    // the caller wants folders alone, so an entry the folder listing already shows to be no
    // folder may be left out without asking the system about it (POSIX: a stat each);
    // others still come, so the caller keeps its own test.
    bool First(std::string_view pattern, uint32_t attr, TSearchRec& rec, bool foldersOnly = false);
    // The next entry; false at the end.
    bool Next(TSearchRec& rec);
    // Ends the search; First may start another.
    void Close() noexcept;

  private:
    // The bits an entry must not carry for the attribute set `attr`.
    static constexpr uint32_t ExcludedBits(uint32_t attr) { return ~attr & 0x1Eu; }

    intptr_t handle_ = -1;   // a DIR* (POSIX) or a search HANDLE (Windows); -1 when none
    std::string folder_;     // the pattern's folder part (POSIX)
    std::string mask_;       // the pattern's mask (POSIX)
    uint32_t excluded_ = 0;  // hidden, system, volume and directory bits the set lacks
    bool foldersOnly_ = false;
};

}  // namespace parcelo::platform
