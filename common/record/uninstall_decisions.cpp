// The uninstaller's decisions on the install record: reading it back, planning the removal,
// the shortcuts to remove. Kept apart from the record itself (install_record.cpp), which every
// installer stub writes: the sets here would otherwise come into every stub with it.
#include <algorithm>
#include <set>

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

TRemovalPlan PlanRemoval(const std::vector<TInstalledFile>& record,
                         const std::vector<TObservedFile>& observed) {
    TRemovalPlan plan;
    std::vector<std::string> folderKeys;
    for (const TInstalledFile& file : record) {
        const std::string key = NameKey(file.name);
        const auto seen =
            std::find_if(observed.begin(), observed.end(),
                         [&](const TObservedFile& o) { return NameKey(o.name) == key; });
        TKeepReason reason = TKeepReason::kMissing;
        bool matches = false;
        if (seen != observed.end()) {
            switch (seen->kind) {
                case TDiskKind::kFile:
                    matches = seen->size == file.size && seen->crc32 == file.crc32;
                    reason = TKeepReason::kChanged;
                    break;
                case TDiskKind::kMissing:
                    reason = TKeepReason::kMissing;
                    break;
                case TDiskKind::kNotAFile:
                    reason = TKeepReason::kNotAFile;
                    break;
                case TDiskKind::kUnreadable:
                    reason = TKeepReason::kUnreadable;
                    break;
            }
        }
        if (matches)
            plan.remove.push_back(file.name);
        else
            plan.kept.push_back(TKeptFile{file.name, reason});

        // Every folder above the file, the install folder excluded.
        for (std::size_t cut = key.rfind('\\'); cut != std::string::npos && cut > 0;
             cut = key.rfind('\\', cut - 1)) {
            if (std::find(folderKeys.begin(), folderKeys.end(), key.substr(0, cut)) !=
                folderKeys.end())
                break;  // this one and those above it are listed already
            folderKeys.push_back(key.substr(0, cut));
            plan.folders.push_back(file.name.substr(0, cut));
        }
    }
    // Deepest first: a folder can only be empty once the folders inside it are gone. Depth by
    // depth, each in the order listed: a path has a few dozen levels at most, and this is a
    // fraction of the code std::stable_sort brings into the uninstaller.
    std::vector<std::size_t> depths;
    std::size_t deepest = 0;
    for (const std::string& folder : plan.folders) {
        depths.push_back(
            static_cast<std::size_t>(std::count_if(folder.begin(), folder.end(), IsSeparator)));
        deepest = std::max(deepest, depths.back());
    }
    std::vector<std::string> ordered;
    ordered.reserve(plan.folders.size());
    for (std::size_t depth = deepest + 1; depth-- > 0;)
        for (std::size_t i = 0; i < plan.folders.size(); ++i)
            if (depths[i] == depth) ordered.push_back(std::move(plan.folders[i]));
    plan.folders = std::move(ordered);
    return plan;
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
        // The installer gives a program whose name holds "unistall" the uninstaller's link.
        if (name.find("unistall") == std::string::npos) add(name + ".lnk");
    }
    add(uninstallLink);
    return links;
}

}  // namespace parcelo::record
