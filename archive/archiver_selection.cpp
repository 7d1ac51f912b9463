// Seam: file selection for Add (contract in archiver.h). The component hands its directory,
// its working base folder and the exclusion list to one TZAFileSelection per Add.
#include <functional>
#include <utility>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "archive/select/file_selection.h"
#include "archive/select/path_rules.h"
#include "archive/update/update_engine.h"
#include "platform/file_identity.h"

namespace parcelo {

void TZABaseArchiver::SelectWithModule(const std::vector<std::string>& masks, int32_t searchAttr,
                                       bool recurse, bool move,
                                       const std::vector<std::string>& exclusions) {
    if (!FDirManager) return;
    // The working base folder lives for this call only; the previous one (normally empty)
    // comes back however the call ends.
    struct TRestore {
        std::string& field;
        std::string previous;
        ~TRestore() { field = std::move(previous); }
    } restore{FWorkingBaseDir, FWorkingBaseDir};
    FWorkingBaseDir = ResolveFullPath(BaseDir, {}, restore.previous);

    // The archive's own files by identity, asked once a batch: the search compares against
    // them without asking the system for each file it finds, and a batch of one Add per file
    // does not ask again for every file.
    if (!FBatchOwnFiles || FBatchOwnFiles->FileName != FileName ||
        FBatchOwnFiles->VolumeName != FCurrentVolumeName) {
        TOwnFiles own{FileName, FCurrentVolumeName, {}};
        for (const std::string* name : {&FileName, &FCurrentVolumeName}) {
            // The volume is most often the file itself: asked once then.
            if (name == &FCurrentVolumeName && FCurrentVolumeName == FileName) continue;
            if (const auto facts = platform::FileIdentityAndSizeOf(*name))
                own.Files.push_back(*facts);
        }
        FBatchOwnFiles = std::move(own);
    }
    std::function<void(int32_t)> chosen;
    if (FCompressWhileAdding) chosen = [this](int32_t index) { CompressEarly(index); };
    TZAFileSelection selection({*this, FDirManager->Dir(), FWorkingBaseDir, exclusions, searchAttr,
                                move, FBatchOwnFiles->Files, std::move(chosen)});
    for (const std::string& mask : masks) {
        if (FExactNames)
            selection.AddExactFile(mask, FWorkingBaseDir, FExactFound);
        else
            selection.SearchFiles(FWorkingBaseDir, FWorkingBaseDir, mask, FWorkingBaseDir, recurse);
    }
}

void TZABaseArchiver::CompressEarly(int32_t index) {
    if (!FCompressWhileAdding || FCompressionJobs <= 1 || !FCompressAhead) return;
    if (!FEarlyCompression) FEarlyCompression.emplace();
    TZAEarlyCompression& early = *FEarlyCompression;
    if (early.Spoiled) return;
    const TZADirArray& dir = FDirManager->Dir();
    const TDirItem& entry = dir.EntryRef(index);
    if (!ReadsSource(entry)) return;
    // The update writes the entries that read a source in directory order: a new entry at
    // the end keeps the lists alike, a replaced one (written where it stands) does not.
    if (index != dir.EntryCount() - 1 ||
        (entry.PendingOperation != poAdd && entry.PendingOperation != poMove)) {
        early.Spoiled = true;
        early.Ahead.reset();
        return;
    }
    const TZACompressJob job = CompressJobFor(entry, SourceOpenMode(Options.ShareMode));
    early.Jobs.push_back(job);
    if (early.Ahead) {
        early.Ahead->AddJob(job);
    } else if (HandOffEnd(early.Jobs, 0) < early.Jobs.size()) {
        // Threads pay only once two hand-offs can run side by side.
        early.Ahead = FCompressAhead(early.Jobs, FCompressionJobs, Name, FZip64Mode, true);
        if (!early.Ahead) early.Spoiled = true;
    }
}

}  // namespace parcelo
