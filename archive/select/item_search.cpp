/*
 * Finds directory entries that a mask selects by scanning the directory in index order, one entry
 * at a time. StartSearch fills a state record: the mask without its drive and with "/" separators,
 * the prepared masks and the folder key. Scan resumes at that record's Index and tests each entry
 * with Passes. FindFirstItem and FindNextItem describe each hit into a TZAArchiveItem, while
 * MarkItems sets Selected on every hit. The state lives in item.Handle, so FindNextItem continues
 * only what FindFirstItem started on the same item and directory.
 */
#include "archive/select/item_search.h"

#include <algorithm>

#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace parcelo {
namespace {

// Attribute bits an entry may carry only when the search asks for them.
constexpr uint32_t kGuardedAttributes =
    platform::faHidden | platform::faSysFile | platform::faVolumeID | platform::faDirectory;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The text without one trailing "/" or "\".
std::string_view WithoutTrailingSeparator(std::string_view name) {
    if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
    return name;
}

// Position just after the last "/" or "\" (0 when there is none).
size_t NameStart(std::string_view path) {
    const size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? 0 : last + 1;
}

// The folder part as the folder test compares it: "\" separators, lower case, with its
// trailing separator.
std::string FolderKey(std::string_view path) {
    // The trailing separator is kept: "Docs/Sub/a.txt" gives "docs\sub\" and "a.txt" gives an
    // empty key.
    std::string folder(path.substr(0, NameStart(path)));
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return platform::AnsiLower(folder);
}

bool NameMatches(std::string_view storedName, const TZAItemMask& mask) {
    const std::string_view name = WithoutTrailingSeparator(storedName);
    // The whole name is tried first, then its last part, so mask "b.txt" also selects "dir/b.txt".
    return MatchItemMask(name, mask) || MatchItemMask(name.substr(NameStart(name)), mask);
}

bool Passes(const TDirItem& entry, const TZAOptions& options, const TInternalSearchRec& rec) {
    // A folder entry "docs/sub/" loses its separator first, so it is tested against its parent
    // "docs\", like the files beside it.
    if (!options.Recurse && FolderKey(WithoutTrailingSeparator(entry.StoredName)) != rec.MaskFolder)
        return false;
    if (!NameMatches(entry.StoredName, rec.Prepared)) return false;
    // Only these four bits can reject an entry; archive and read-only never do. A hidden, archived
    // entry under a search set holding only the archive bit leaves the hidden bit outside the set
    // and is passed over.
    const uint32_t guarded = EntryAttributes(entry) & kGuardedAttributes;
    if ((guarded & ~static_cast<uint32_t>(rec.SearchAttr)) != 0) return false;
    return rec.PreparedExclusion.Empty || !NameMatches(entry.StoredName, rec.PreparedExclusion);
}

// The index of the next entry from rec.Index on that passes, or -1; rec.Index moves past it.
int32_t Scan(TZADirArray& dir, const TZAOptions& options, TInternalSearchRec& rec) {
    const int32_t count = dir.EntryCount();
    while (rec.Index < count) {
        // The post-increment leaves Index one past the hit, so Handle.Index - 1 is the entry just
        // returned.
        const int32_t i = rec.Index++;
        if (Passes(dir.EntryRef(i), options, rec)) return i;
    }
    return -1;
}

void StartSearch(const TZAOptions& options, const std::string& mask, int32_t searchAttr,
                 const std::string& exclusionMask, TInternalSearchRec& rec) {
    // The reset sets Index back to 0, so a new search always starts at the first entry.
    rec = TInternalSearchRec{};
    rec.Mask = options.StorePath == spFullPathWithDrive ? mask : MaskWithoutDrive(mask);
    std::replace(rec.Mask.begin(), rec.Mask.end(), '\\', '/');
    rec.SearchAttr = searchAttr;
    rec.ExclusionMask = exclusionMask;
    rec.Prepared = PrepareItemMask(rec.Mask);
    rec.PreparedExclusion = PrepareItemMask(exclusionMask);
    rec.MaskFolder = FolderKey(rec.Mask);
}

void Describe(const TDirItem& entry, int32_t index, TZAArchiveItem& item) {
    const std::string_view name = WithoutTrailingSeparator(entry.StoredName);
    const size_t start = NameStart(name);
    item.FileName.assign(name.substr(start));
    item.StoredPath.assign(name.substr(0, start));
    item.CompressedSize = EntryCompressedSize(entry);
    item.UncompressedSize = EntryUncompressedSize(entry);
    // 25 compressed of 100 gives 75; 120 of 100 gives -20; an empty entry gives 0 instead of
    // dividing by zero.
    item.CompressionRate =
        item.UncompressedSize > 0
            ? (1.0 - static_cast<double>(item.CompressedSize) / item.UncompressedSize) * 100
            : 0;
    item.Encrypted = (entry.Flags & zip::kFlagEncrypted) != 0;
    item.LastModFileTime = entry.ModTime;
    item.LastModFileDate = entry.ModDate;
    item.Crc32 = entry.Crc32;
    item.ExternalFileAttributes = EntryAttributes(entry);
    item.Comment = entry.EntryComment;
    item.Found = index;
}

}  // namespace

std::string MaskWithoutDrive(const std::string& mask) {
    // Any character followed by ":" counts as a drive: "C:\x" gives "\x".
    if (mask.size() >= 2 && mask[1] == ':') return mask.substr(2);
    if (mask.size() >= 2 && IsSeparator(mask[0]) && IsSeparator(mask[1])) {
        // "\\server\share": the drive ends before the separator that follows the share.
        size_t end = mask.find_first_of("/\\", 2);
        if (end != std::string::npos) end = mask.find_first_of("/\\", end + 1);
        return end == std::string::npos ? std::string() : mask.substr(end);
    }
    return mask;
}

bool FindFirstItem(TZADirArray& dir, const TZAOptions& options, const std::string& mask,
                   TZAArchiveItem& item, int32_t searchAttr, const std::string& exclusionMask) {
    StartSearch(options, mask, searchAttr, exclusionMask, item.Handle);
    return FindNextItem(dir, options, item);
}

bool FindNextItem(TZADirArray& dir, const TZAOptions& options, TZAArchiveItem& item) {
    const int32_t found = Scan(dir, options, item.Handle);
    if (found < 0) return false;
    Describe(dir.EntryRef(found), found, item);
    return true;
}

void MarkItems(TZADirArray& dir, const TZAOptions& options, const std::string& mask,
               int32_t searchAttr, const std::string& exclusionMask) {
    // Clearing first drops marks from an earlier call that this mask does not select.
    dir.ClearSelection();
    TInternalSearchRec rec;
    StartSearch(options, mask, searchAttr, exclusionMask, rec);
    for (int32_t i = Scan(dir, options, rec); i >= 0; i = Scan(dir, options, rec))
        dir.EntryRef(i).Selected = true;
}

}  // namespace parcelo
