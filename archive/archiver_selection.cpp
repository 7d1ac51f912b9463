// Seam: file selection for Add (contract in archiver.h). The component hands its directory,
// its working base folder and the exclusion list to one TZAFileSelection per Add.
#include <utility>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "archive/select/file_selection.h"
#include "archive/select/path_rules.h"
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
    TZAFileSelection selection({*this, FDirManager->Dir(), FWorkingBaseDir, exclusions, searchAttr,
                                move, FBatchOwnFiles->Files});
    for (const std::string& mask : masks) {
        if (FExactNames)
            selection.AddExactFile(mask, FWorkingBaseDir, FExactFound);
        else
            selection.SearchFiles(FWorkingBaseDir, FWorkingBaseDir, mask, FWorkingBaseDir, recurse);
    }
}

}  // namespace parcelo
