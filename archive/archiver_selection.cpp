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

    // The archive's own files by identity, asked once: the search compares against them
    // without asking the system for each file it finds.
    std::vector<platform::TFileIdentityAndSize> ownFiles;
    for (const std::string* own : {&FileName, &FCurrentVolumeName}) {
        // The volume is most often the file itself: asked once then (an Add per file adds up).
        if (own == &FCurrentVolumeName && FCurrentVolumeName == FileName) continue;
        if (const auto facts = platform::FileIdentityAndSizeOf(*own)) ownFiles.push_back(*facts);
    }
    TZAFileSelection selection({*this, FDirManager->Dir(), FWorkingBaseDir, exclusions, searchAttr,
                                move, std::move(ownFiles)});
    for (const std::string& mask : masks) {
        if (FExactNames)
            selection.AddExactFile(mask, FWorkingBaseDir);
        else
            selection.SearchFiles(FWorkingBaseDir, FWorkingBaseDir, mask, FWorkingBaseDir, recurse);
    }
}

}  // namespace parcelo
