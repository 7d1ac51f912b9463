// The item search: finds the entries of a directory that a file mask, an attribute set and an
// exclusion mask select, one at a time (FindFirstItem / FindNextItem) or all at once
// (MarkItems, which sets their Selected flags).
//
// A mask selects an entry when it matches the entry's stored name (without one trailing
// separator) or that name's last part, as MatchItemName decides ("*" also crosses "/", so
// "dir/*" selects everything below "dir/"). Masks have no length limit.
#pragma once

#include <cstdint>
#include <string>

#include "archive/core/options.h"
#include "archive/directory/dir_array.h"
#include "archive/select/entry_mask.h"

namespace parcelo {

// The search state kept between FindFirstItem and FindNextItem.
struct TInternalSearchRec {
    int32_t Index = 0;  // the directory index where the search continues
    std::string Mask;   // "/" separators, without its drive
    int32_t SearchAttr = 0;
    std::string ExclusionMask;  // entries it matches are passed over; empty: none
    // Derived once from the masks for the scan.
    TZAItemMask Prepared;
    TZAItemMask PreparedExclusion;
    std::string MaskFolder;  // folder part of Mask as the folder test compares it
};

// One entry found, described; extraction uses only Handle.Index - 1 (the entry's index).
struct TZAArchiveItem {
    std::string FileName;    // name part of the stored name
    std::string StoredPath;  // folder part of the stored name, with its trailing "/"
    int64_t CompressedSize = 0;
    int64_t UncompressedSize = 0;
    double CompressionRate = 0;  // percent saved; 0 for an empty entry
    bool Encrypted = false;
    uint16_t LastModFileTime = 0;
    uint16_t LastModFileDate = 0;
    uint32_t Crc32 = 0;
    uint32_t ExternalFileAttributes = 0;
    std::string Comment;
    int32_t Found = -1;  // the entry's directory index
    TInternalSearchRec Handle;
};

// Starts a search over `dir` and finds the first entry. The drive (a letter with its colon, or
// the server and share of a UNC name) is removed from `mask` unless `options.StorePath` is
// spFullPathWithDrive, and every "\" becomes "/". With `options.Recurse` false only entries in
// the mask's own folder pass. The attribute test admits an entry whose hidden, system,
// volume-label and directory bits all lie within `searchAttr`.
bool FindFirstItem(TZADirArray& dir, const TZAOptions& options, const std::string& mask,
                   TZAArchiveItem& item, int32_t searchAttr, const std::string& exclusionMask);

// Finds the next entry after the last one found. False when there is none.
bool FindNextItem(TZADirArray& dir, const TZAOptions& options, TZAArchiveItem& item);

// Clears every Selected flag, then sets it on each entry the search finds.
void MarkItems(TZADirArray& dir, const TZAOptions& options, const std::string& mask,
               int32_t searchAttr, const std::string& exclusionMask);

// The mask without its drive: "C:" or "\\server\share" (either separator) at its start.
std::string MaskWithoutDrive(const std::string& mask);

}  // namespace parcelo
