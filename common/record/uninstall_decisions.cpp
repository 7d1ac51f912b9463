// The uninstaller's decisions on the install record: reading it back, planning the removal,
// the shortcuts to remove. Kept apart from the record itself (install_record.cpp), which every
// installer stub writes: the sets here would otherwise come into every stub with it.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/record/install_record.h"
#include "common/record/record_names.h"
#include "platform/codepage.h"

namespace parcelo::record {

using namespace names;

namespace {

// The key a name is compared by: upper case in the ANSI code page, "/" as "\".
std::string NameKey(std::string_view name) {
    std::string key = platform::AnsiUpper(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

}  // namespace

TInstallRecord ParseInstallRecord(std::string_view data) {
    TInstallRecord record;
    std::set<std::string> seen;
    while (!data.empty()) {
        const std::size_t end = std::min(data.find('\0'), data.size());
        const std::string_view line = data.substr(0, end);
        if (line.empty()) break;  // the list's end
        data.remove_prefix(std::min(end + 1, data.size()));
        std::optional<TInstalledFile> file = ParseRecordLine(line);
        if (file && seen.insert(NameKey(file->name)).second)
            record.files.push_back(std::move(*file));
        else
            record.rejected.emplace_back(line);
    }
    return record;
}

std::optional<TKeepReason> KeepReason(const TInstalledFile& file, const TObservedFile& seen) {
    switch (seen.kind) {
        case TDiskKind::kFile:
            if (seen.size == file.size && seen.crc32 == file.crc32) return std::nullopt;
            return TKeepReason::kChanged;
        case TDiskKind::kMissing:
            return TKeepReason::kMissing;
        case TDiskKind::kNotAFile:
            return TKeepReason::kNotAFile;
        case TDiskKind::kUnreadable:
            return TKeepReason::kUnreadable;
    }
    return TKeepReason::kUnreadable;
}

std::vector<std::string> RecordedFolders(const std::vector<TInstalledFile>& record) {
    std::vector<std::string> folders;
    std::unordered_set<std::string> folderKeys;
    for (const TInstalledFile& file : record) {
        const std::string key = NameKey(file.name);
        // Every folder above the file, the install folder excluded.
        for (std::size_t cut = key.rfind('\\'); cut != std::string::npos && cut > 0;
             cut = key.rfind('\\', cut - 1)) {
            if (!folderKeys.insert(key.substr(0, cut)).second)
                break;  // this one and those above it are listed already
            folders.push_back(file.name.substr(0, cut));
        }
    }
    // Deepest first: a folder can only be empty once the folders inside it are gone. Depth by
    // depth, each in the order listed: a path has a few dozen levels at most, and this is a
    // fraction of the code std::stable_sort brings into the uninstaller.
    std::vector<std::size_t> depths;
    std::size_t deepest = 0;
    for (const std::string& folder : folders) {
        depths.push_back(
            static_cast<std::size_t>(std::count_if(folder.begin(), folder.end(), IsSeparator)));
        deepest = std::max(deepest, depths.back());
    }
    std::vector<std::vector<std::size_t>> byDepth(folders.empty() ? 0 : deepest + 1);
    for (std::size_t i = 0; i < folders.size(); ++i) byDepth[depths[i]].push_back(i);
    std::vector<std::string> ordered;
    ordered.reserve(folders.size());
    for (std::size_t depth = byDepth.size(); depth-- > 0;)
        for (std::size_t i : byDepth[depth]) ordered.push_back(std::move(folders[i]));
    return ordered;
}

TRemovalPlan PlanRemoval(const std::vector<TInstalledFile>& record,
                         const std::vector<TObservedFile>& observed) {
    // Each observed name once by its key, the first one counting: one look-up a recorded file.
    std::unordered_map<std::string, const TObservedFile*> seenByKey;
    seenByKey.reserve(observed.size());
    for (const TObservedFile& seen : observed) seenByKey.emplace(NameKey(seen.name), &seen);

    TRemovalPlan plan;
    for (const TInstalledFile& file : record) {
        const auto seen = seenByKey.find(NameKey(file.name));
        const std::optional<TKeepReason> reason =
            seen == seenByKey.end() ? std::optional<TKeepReason>(TKeepReason::kMissing)
                                    : KeepReason(file, *seen->second);
        if (reason)
            plan.kept.push_back(TKeptFile{file.name, *reason});
        else
            plan.remove.push_back(file.name);
    }
    plan.folders = RecordedFolders(record);
    return plan;
}

void TSharedFiles::Add(const std::vector<TInstalledFile>& files, const std::string& owner) {
    for (const TInstalledFile& file : files) owners_.emplace(FileKey(file), owner);
}

const std::string* TSharedFiles::OwnerOf(const TInstalledFile& file) const {
    const auto found = owners_.find(FileKey(file));
    return found == owners_.end() ? nullptr : &found->second;
}

std::string TSharedFiles::FileKey(const TInstalledFile& file) {
    return NameKey(file.name) + '|' + std::to_string(file.size) + '|' + std::to_string(file.crc32);
}

std::vector<std::string> ExpectedShortcuts(const std::vector<TInstalledFile>& record,
                                           const std::string& uninstallLink) {
    std::vector<std::string> links;
    std::set<std::string> seen;
    auto add = [&](const std::string& link) {
        if (seen.insert(NameKey(link)).second) links.push_back(link);
    };
    for (const TInstalledFile& file : record) {
        const std::string& name = file.name;
        if (name.find_first_of("\\/") != std::string::npos || name.size() < 4 ||
            !EqualsAsciiIgnoreCase(std::string_view(name).substr(name.size() - 4), ".exe"))
            continue;
        // Every program file gets its own; the uninstaller itself is never in the record.
        add(name + ".lnk");
    }
    add(uninstallLink);
    return links;
}

}  // namespace parcelo::record
