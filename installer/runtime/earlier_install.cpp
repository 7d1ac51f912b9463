/*
 * Decides, for a second install into an earlier install's folder, what becomes of each recorded
 * file, by comparing the record with the incoming names and with what ObserveFile finds on disk.
 * Names are matched without regard to case through AnsiLower. PlanUpgrade only sorts names into
 * remove, keep and saveCopy, and its caller acts on them. UnusedCopyName and SameFolder are small
 * helpers for that caller.
 */
#include "installer/runtime/earlier_install.h"

#include <unordered_map>
#include <unordered_set>

#include "archive/codec/crc32.h"
#include "platform/codepage.h"
#include "platform/file_stream.h"
#include "platform/files.h"

namespace parcelo::installer {
namespace {

// Example: "C:\App\" and "c:/app" both give "c:\app", and a bare "C:\" gives "c:".
std::string FolderKey(const std::string& folder) {
    std::string key = platform::AnsiLower(folder);
    for (char& c : key)
        if (c == '/') c = '\\';
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

}  // namespace

TUpgradePlan PlanUpgrade(const std::vector<record::TInstalledFile>& earlier,
                         const std::vector<std::string>& incoming,
                         const std::vector<record::TObservedFile>& observed) {
    // Lower-cased keys make the lookups ignore case; when two observed names differ only in case,
    // emplace keeps the first.
    std::unordered_set<std::string> coming;
    for (const std::string& name : incoming) coming.insert(platform::AnsiLower(name));
    std::unordered_map<std::string, const record::TObservedFile*> seen;
    for (const record::TObservedFile& file : observed)
        seen.emplace(platform::AnsiLower(file.name), &file);

    TUpgradePlan plan;
    for (const record::TInstalledFile& file : earlier) {
        const std::string key = platform::AnsiLower(file.name);
        const auto found = seen.find(key);
        const record::TObservedFile* now = found == seen.end() ? nullptr : found->second;
        // A recorded file that is now missing needs nothing, and a name never observed is treated
        // the same way.
        if (!now || now->kind == record::TDiskKind::kMissing) continue;
        // Only a plain file matching both the recorded size and the CRC counts; an unreadable
        // entry or one that is no plain file is never unchanged.
        const bool unchanged = now->kind == record::TDiskKind::kFile && now->size == file.size &&
                               now->crc32 == file.crc32;
        // A file the new version brings again: only a changed plain file is saved, and an
        // unreadable or non-file entry goes into no list.
        if (coming.count(key) != 0) {
            // Replaced either way; a file the user changed is not lost with it.
            if (!unchanged && now->kind == record::TDiskKind::kFile)
                plan.saveCopy.push_back(file.name);
        } else if (unchanged) {
            plan.remove.push_back(file.name);
        } else {
            // Example: a recorded readme.txt the new version lacks and that was edited since is
            // kept; had it still matched its size and CRC it would be removed.
            plan.keep.push_back(file.name);
        }
    }
    return plan;
}

record::TObservedFile ObserveFile(const std::string& name, const std::string& path) {
    // Starts as missing, with zero size and CRC, so each early return reports what was found so
    // far.
    record::TObservedFile seen{name, record::TDiskKind::kMissing, 0, 0};
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return seen;
    if (!platform::IsRegularFile(path)) {
        seen.kind = record::TDiskKind::kNotAFile;
        return seen;
    }
    try {
        platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
        // Reads in 256 KiB blocks, and the size is summed from the bytes actually read.
        std::vector<unsigned char> buffer(256 * 1024);
        uint32_t crc = kCrc32Initial;
        for (size_t read; (read = file.Read(buffer.data(), buffer.size())) > 0;) {
            crc = Crc32Update(crc, buffer.data(), read);
            seen.size += read;
        }
        seen.crc32 = crc;
        seen.kind = record::TDiskKind::kFile;
    } catch (const std::exception&) {
        seen.kind = record::TDiskKind::kUnreadable;
    }
    return seen;
}

std::string UnusedCopyName(const std::string& path) {
    std::string copy = path + ".bak";
    // Example: with x.bak taken and x.bak2 free the result is x.bak2; a folder of that name counts
    // as taken too.
    for (int n = 2; platform::FileExists(copy) || platform::FolderExists(copy); ++n)
        copy = path + ".bak" + std::to_string(n);
    return copy;
}

bool SameFolder(const std::string& a, const std::string& b) { return FolderKey(a) == FolderKey(b); }

}  // namespace parcelo::installer
