/*
 * Turns file masks and names on disk into entries of the archive directory being built.
 * SearchFiles resolves a mask and lists the files it matches. When folders are selected or the
 * search recurses, it then walks the subfolders and calls itself. AddExactFile handles a single
 * named file. Every find goes through AddFound, which drops exclusions and the archive's own files
 * and asks the host; AddEntry then makes the stored name, lets the host edit it, and either
 * appends a new TDirItem or refreshes an existing one. The sets of listed search paths and entered
 * folders persist across calls, so each is visited once.
 */
#include "archive/select/file_selection.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "archive/format/dos_time.h"
#include "archive/format/zip_format.h"
#include "archive/select/file_mask.h"
#include "archive/select/path_rules.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/search.h"

namespace parcelo {
namespace {

// Attribute bits the selection looks at.
constexpr uint32_t kAttrFolder = platform::faDirectory;
// What the folder pass lists: folders, hidden and system ones included.
constexpr uint32_t kFolderSearchAttr = platform::faHidden | platform::faSysFile | kAttrFolder;
// A file without any attribute bit passes when the set holds all of these.
constexpr uint32_t kAnyPlainFile =
    platform::faArchive | platform::faReadOnly | platform::faHidden | platform::faSysFile;

constexpr uint16_t kMaxLength16 = std::numeric_limits<uint16_t>::max();

bool HasWildcard(std::string_view mask) { return mask.find_first_of("*?") != mask.npos; }

// A length for a 16-bit field. The writer recomputes it from the bytes it writes and refuses a
// name or comment that does not fit; here it only must not wrap around.
uint16_t Length16(const std::string& text) {
    return static_cast<uint16_t>(std::min<size_t>(text.size(), kMaxLength16));
}

// The entry time of `fileName`: its last-write time in DOS form; the current time for a folder
// and for a time the system cannot report or the DOS form cannot hold. A time the search
// found is taken as it is, but for the default a search record holds when the system's time
// could not be converted: the system is asked again then, which is exact either way.
TDosDateTime EntryTime(const std::string& fileName, bool isFolder,
                       const platform::TLocalTime* found) {
    if (isFolder) return DosDateTimeOrNow(std::nullopt);
    if (found != nullptr && !(*found == platform::TLocalTime{})) return DosDateTimeOrNow(*found);
    return DosDateTimeOrNow(platform::GetLastWriteTime(fileName));
}

// A stored name given back by a handler: "/" between folders.
std::string SlashName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Whether a stored name names nothing (empty, or the "/" of an empty folder name).
bool NamesNothing(const std::string& storedName) { return storedName.empty() || storedName == "/"; }

}  // namespace

TZAFileSelection::TZAFileSelection(TZASelectionContext context) : ctx_(std::move(context)) {}

// The two bases every path mask here is resolved against: the working base folder and the host's
// BaseDir setting.
TZAMaskBase TZAFileSelection::MaskBase() const {
    return {ctx_.WorkingBaseDir, ctx_.Host.Settings().BaseDir};
}

// True the first time a folder's identity is seen, and records it. A path whose identity cannot be
// read counts as new every time. Reaching the same folder again under another path returns false.
bool TZAFileSelection::FirstEntry(const std::string& path) {
    const auto identity = platform::FileIdentityOf(path);
    return !identity || entered_.insert(*identity).second;
}

// Compares the file's identity with each of ctx_.OwnFiles. When the search record holds no
// identity, a size that no own file has rules the file out without asking the system, unless it is
// a reparse point. A file whose identity cannot be read is never treated as own.
bool TZAFileSelection::IsOwnFile(const std::string& fileName, const TZAFoundFacts& facts) const {
    const auto& own = ctx_.OwnFiles;
    if (own.empty()) return false;
    std::optional<platform::TFileIdentity> identity;
    if (facts.Rec != nullptr) identity = facts.Rec->Identity;
    if (!identity) {
        if (facts.Rec != nullptr && (facts.Rec->Attr & platform::faReparsePoint) == 0 &&
            std::none_of(own.begin(), own.end(), [&](const platform::TFileIdentityAndSize& f) {
                return f.Size == facts.Rec->Size;
            }))
            return false;
        identity = platform::FileIdentityOf(fileName);
        if (!identity) return false;
    }
    return std::any_of(own.begin(), own.end(), [&](const platform::TFileIdentityAndSize& f) {
        return f.Identity == *identity;
    });
}

bool TZAFileSelection::Excluded(const std::string& fileName, bool isFolder) const {
    const TZAMaskBase base = MaskBase();
    return std::any_of(ctx_.Exclusions.begin(), ctx_.Exclusions.end(), [&](const std::string& m) {
        return MatchPathMask(fileName, m, isFolder, base);
    });
}

void TZAFileSelection::SearchFiles(const std::string& folder, const std::string& baseFolder,
                                   const std::string& mask, const std::string& defaultFolder,
                                   bool recurse) {
    // t is the search path that ResolveSearchMask makes from the mask and folder. Its folder part
    // is where files are listed.
    const TZASearchPath search = ResolveSearchMask(mask, folder, ctx_.WorkingBaseDir);
    const std::string& t = search.Path;
    // An empty mask, or a path that resolves to one listed before (a mask that stays the same
    // in every subfolder), would otherwise recurse without end.
    if (t.empty() || !listed_.insert(t).second) return;
    const std::string tFolder(platform::ExtractFilePath(t));
    const uint32_t attr = static_cast<uint32_t>(ctx_.SearchAttr);

    platform::TSearchRec rec;
    // A mask that names an existing non-folder file, without wildcards and unchanged by resolving,
    // is added straight from its search record. No folder pass follows.
    if (t == mask && !HasWildcard(mask) && platform::FindEntry(t, rec) &&
        (rec.Attr & kAttrFolder) == 0) {
        AddFound(std::string(platform::ExtractFileName(t)), {rec.Attr, &rec.Time, &rec}, tFolder,
                 baseFolder);
        return;
    }

    // Files are listed with the folder bit removed. A find is kept when it shares any attribute
    // bit with the set. A file with no bits at all is kept only when the set holds every bit of
    // kAnyPlainFile.
    const uint32_t fileAttr = attr & ~kAttrFolder;
    platform::TFileSearch files;
    for (bool more = files.First(t, fileAttr, rec); more; more = files.Next(rec)) {
        if ((rec.Attr & fileAttr) != 0 ||
            (rec.Attr == 0 && (fileAttr & kAnyPlainFile) == kAnyPlainFile))
            AddFound(rec.Name, {rec.Attr, &rec.Time, &rec}, tFolder, baseFolder);
    }
    files.Close();

    if ((attr & kAttrFolder) == 0 && !recurse) return;
    std::string d = tFolder;
    // For a plain relative mask whose listing folder, once expanded, does not contain folder, the
    // subfolders of folder itself are walked instead.
    if (search.PlainRelative && platform::ExpandFullPath(d).find(folder) == std::string::npos)
        d = WithTrailingSeparator(folder);
    const bool maskHasFolder = HasPathSeparator(mask);
    const std::string maskName(platform::ExtractFileName(t));
    // Marking the current folder first keeps a subfolder that leads back to it from being entered.
    FirstEntry(d);  // the folder searched now is never entered again from below
    platform::TFileSearch folders;
    for (bool more = folders.First(d + "*", kFolderSearchAttr, rec, true); more;
         more = folders.Next(rec)) {
        if ((rec.Attr & kAttrFolder) == 0 || rec.Name == "." || rec.Name == "..") continue;
        const std::string path = d + rec.Name;
        if (Excluded(path, true) || !FirstEntry(path)) continue;
        // A folder that the full mask selects, as it is or with a trailing ".", is added and then
        // taken whole through "*.*". It is entered only when AddFound did not drop it.
        if ((attr & kAttrFolder) != 0 &&
            (MatchWildcardMask(path, t) || MatchWildcardMask(path + ".", t))) {
            if (AddFound(rec.Name, {rec.Attr, &rec.Time}, d, baseFolder))
                SearchFiles(path, baseFolder, "*.*", defaultFolder, true);
            continue;
        }
        if (!recurse) continue;
        // A mask without a folder part goes down unchanged. One with a folder part and wildcards
        // goes down as its name part only. One with a folder part and no wildcard is not carried
        // down.
        if (!maskHasFolder)
            SearchFiles(path, baseFolder, mask, defaultFolder, true);
        else if (HasWildcard(mask))
            SearchFiles(path, baseFolder, maskName, defaultFolder, true);
    }
}

// Adds one named file from the given record, or from a fresh lookup. A folder, or a name that does
// not resolve or exist, adds nothing.
void TZAFileSelection::AddExactFile(const std::string& fileName, const std::string& baseFolder,
                                    const platform::TSearchRec* found) {
    const std::string full = ResolveFullPath(ctx_.WorkingBaseDir, fileName, ctx_.WorkingBaseDir);
    platform::TSearchRec rec;
    if (full.empty()) return;
    if (found != nullptr)
        rec = *found;
    else if (!platform::FindEntry(full, rec))
        return;
    if ((rec.Attr & kAttrFolder) != 0) return;
    AddFound(std::string(platform::ExtractFileName(full)), {rec.Attr, &rec.Time, &rec},
             std::string(platform::ExtractFilePath(full)), baseFolder);
}

bool TZAFileSelection::AddFoundFile(const std::string& name, uint32_t attr,
                                    const std::string& folder, const std::string& baseFolder) {
    return AddFound(name, {attr, nullptr}, folder, baseFolder);
}

// Returns false only when the find is excluded or is one of the archive's own files. A host
// decline, or an entry AddEntry refuses, still returns true, so SearchFiles still enters a folder
// the host declined.
bool TZAFileSelection::AddFound(const std::string& name, const TZAFoundFacts& facts,
                                const std::string& folder, const std::string& baseFolder) {
    const bool isFolder = (facts.Attr & kAttrFolder) != 0;
    std::string full = FolderPrefix(folder) + name;
    if (isFolder) full = WithTrailingSeparator(full);
    if (Excluded(full, isFolder) || (!isFolder && IsOwnFile(full, facts))) return false;
    bool confirm = true;
    ctx_.Host.DoConfirmProcessFile(full, ctx_.Move ? poMove : poAdd, facts.Rec, confirm);
    if (!confirm) return true;
    const int32_t index = AddEntry(full, baseFolder, &facts);
    if (index != -1) {
        const TZAMaskBase base = MaskBase();
        const auto& masks = ctx_.Host.Settings().NoCompressionMasks;
        // A name matching any no-compression mask is stored: PendingMode 0 and the stored method
        // override what InitEntry set.
        if (std::any_of(masks.begin(), masks.end(), [&](const std::string& m) {
                return MatchPathMask(full, m, isFolder, base);
            })) {
            TDirItem& entry = ctx_.Dir.EntryRef(index);
            entry.PendingMode = 0;
            entry.Method = zip::kMethodStored;
        }
        if (ctx_.EntryChosen) ctx_.EntryChosen(index);
    }
    return true;
}

// omAlways replaces, and any mode not listed keeps the entry. Because the date fills the high 16
// bits, a file one day newer outranks the entry whatever the times of day; only on the same date
// do the times decide.
bool TZAFileSelection::ShouldReplace(TZAOverwriteMode mode, const TDirItem& entry,
                                     const std::string& fileName, bool isFolder,
                                     const platform::TLocalTime* found) const {
    switch (mode) {
        case omAlways:
            return true;
        case omIfNewer:
        case omIfOlder: {
            // One 32-bit number each, the date in the high half; equal times keep the entry.
            const uint32_t file = DosStamp(EntryTime(fileName, isFolder, found));
            const uint32_t archived = DosStamp({entry.ModTime, entry.ModDate});
            return mode == omIfNewer ? file > archived : file < archived;
        }
        default:
            return false;
    }
}

// Without search facts, AddEntry asks the system for the folder flag, attributes and time, and
// records no found size.
int32_t TZAFileSelection::AddFileEntry(const std::string& fileName, const std::string& baseFolder) {
    return AddEntry(fileName, baseFolder, nullptr);
}

// A one-entry cache keyed by folder, so consecutive files of one folder resolve it once.
// StoredBase below keeps the same kind of cache for the stored-name base.
const std::string& TZAFileSelection::FolderPrefix(const std::string& folder) {
    if (folderPrefixOf_ != folder) {
        folderPrefix_ = WithTrailingSeparator(ResolveFullPath(folder, {}, ctx_.WorkingBaseDir));
        folderPrefixOf_ = folder;
    }
    return folderPrefix_;
}

const std::string& TZAFileSelection::StoredBase(const std::string& baseFolder) {
    if (storedBaseOf_ != baseFolder) {
        storedBase_ = StoredNameBase(baseFolder, ctx_.WorkingBaseDir);
        storedBaseOf_ = baseFolder;
    }
    return storedBase_;
}

// Returns the entry's index, or -1 when nothing was made or changed: an empty stored name, a name
// the host cleared, or a refused overwrite.
int32_t TZAFileSelection::AddEntry(const std::string& fileName, const std::string& baseFolder,
                                   const TZAFoundFacts* found) {
    const TZAOptions& options = ctx_.Host.Settings().Options;
    std::string stored = MakeStoredNameFrom(fileName, StoredBase(baseFolder), options.StorePath,
                                            ctx_.WorkingBaseDir);
    // An entry without a name cannot be written: a drive root is not added.
    if (stored.empty()) return -1;
    // What the search found is what the system would report now.
    const bool isFolder =
        found != nullptr ? (found->Attr & kAttrFolder) != 0 : platform::FolderExists(fileName);
    // Folder entries end in "/", so "docs" is stored as "docs/".
    if (isFolder && stored.back() != '/') stored += '/';
    const uint32_t reported = found != nullptr ? found->Attr : platform::GetAttributes(fileName);
    // The folder bit alone for a folder, the system's attributes for a file, or the archive bit
    // when the system reports none.
    uint32_t attr = isFolder                                   ? zip::kAttrFolder
                    : reported != platform::kInvalidAttributes ? reported
                                                               : zip::kAttrArchive;
    std::string comment;
    // The host may change the stored name, the attributes and the comment. Clearing the name, or
    // leaving only "/", drops the file.
    ctx_.Host.DoStoreFile(stored, attr, comment, fileName);
    if (NamesNothing(stored)) return -1;

    int32_t index = -1;
    if (!ctx_.Dir.FindByName(stored, index)) {
        // New: filled and named before it joins the directory, so a failure leaves no
        // half-made entry behind.
        TDirItem entry;
        InitEntry(entry, fileName, isFolder, reported, found ? found->Time : nullptr,
                  found && found->Rec ? found->Rec->Size : -1);
        entry.PendingOperation = ctx_.Move ? poMove : poAdd;
        entry.StoredName = stored;
        entry.NameLength = Length16(stored);
        entry.ExternalAttributes = attr;
        entry.EntryComment = comment;
        entry.CommentLength = Length16(comment);
        // The directory grows before the entry is set and shrinks back if setting it throws, so a
        // failure leaves the count as it was.
        index = ctx_.Dir.EntryCount();
        ctx_.Dir.Resize(index + 1);
        try {
            ctx_.Dir.SetEntry(index, std::move(entry));
        } catch (...) {
            ctx_.Dir.Resize(index);
            throw;
        }
        return index;
    }

    // With omPrompt the host may decline or give another name. Its backslashes become "/", and an
    // empty answer drops the file.
    if (options.OverwriteMode == omPrompt) {
        std::string dest = stored;
        bool confirm = true;
        ctx_.Host.DoConfirmOverwrite(fileName, dest, confirm);
        if (!confirm) return -1;
        stored = SlashName(dest);
        if (NamesNothing(stored)) return -1;
    } else if (!ShouldReplace(options.OverwriteMode, ctx_.Dir.EntryRef(index), fileName, isFolder,
                              found ? found->Time : nullptr)) {
        return -1;
    }
    // A replaced entry is filled anew and renamed through the directory, so lookups by name follow
    // the possibly new name. It is marked as an update, or as a move.
    TDirItem& entry = ctx_.Dir.EntryRef(index);
    InitEntry(entry, fileName, isFolder, reported, found ? found->Time : nullptr,
              found && found->Rec ? found->Rec->Size : -1);
    entry.PendingOperation = ctx_.Move ? poMove : poUpdate;
    ctx_.Dir.RenameEntry(index, stored);
    entry.NameLength = Length16(stored);
    entry.ExternalAttributes = attr;
    entry.EntryComment = comment;
    entry.CommentLength = Length16(comment);
    return index;
}

void TZAFileSelection::InitNewEntry(TDirItem& entry, const std::string& fileName,
                                    bool isFolder) const {
    InitEntry(entry, fileName, isFolder, platform::GetAttributes(fileName), nullptr, -1);
}

// Resets the header fields, then fills the rest from the host's settings and the file. The version
// follows OEMFileNames. A folder gets the folder flag; a file gets the encrypted flag only when a
// password is set. A file is deflated only under a non-zero CompressionMode, which it also keeps
// as PendingMode. Sizes, offsets and extra fields start at zero or empty, and a folder's found
// size is always -1.
void TZAFileSelection::InitEntry(TDirItem& entry, const std::string& fileName, bool isFolder,
                                 uint32_t reported, const platform::TLocalTime* time,
                                 int64_t size) const {
    const TZAHostSettings settings = ctx_.Host.Settings();
    static_cast<TDirItemHead&>(entry) = TDirItemHead{};
    entry.Signature = zip::kCentralHeaderSignature;
    const uint16_t version =
        settings.Options.OEMFileNames ? zip::kVersionOemNames : zip::kVersionAnsiNames;
    entry.VersionMadeBy = version;
    entry.VersionNeeded = version;
    if (isFolder)
        entry.Flags = zip::kFlagFolder;
    else if (!settings.Password.empty())
        entry.Flags = zip::kFlagEncrypted;
    const bool compress = settings.CompressionMode != 0 && !isFolder;
    entry.Method = compress ? zip::kMethodDeflate : zip::kMethodStored;
    entry.PendingMode = isFolder ? 0 : settings.CompressionMode;
    const TDosDateTime dos = EntryTime(fileName, isFolder, time);
    entry.ModTime = dos.Time;
    entry.ModDate = dos.Date;
    entry.Crc32 = isFolder ? 0 : zip::kMarker32;
    entry.ExternalAttributes =
        reported != platform::kInvalidAttributes ? reported : zip::kAttrArchive;
    entry.ExtraFields.clear();
    entry.UsesZip64 = false;
    entry.UncompressedSize64 = entry.CompressedSize64 = entry.LocalHeaderOffset64 = 0;
    entry.DiskStart32 = 0;
    entry.Marked = true;
    entry.SourceFileName = fileName;
    entry.SourceSizeFound = isFolder ? -1 : size;
    entry.PendingPassword = settings.Password;
}

}  // namespace parcelo
