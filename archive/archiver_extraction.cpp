// Seam: extraction. Selection through the item search, processing through one extraction
// pass over the component's directory, archive stream and run state; the item search also
// answers FindFirst and FindNext (contracts in archiver.h, extract/extraction.h and
// select/item_search.h).
#include "archive/archiver.h"
#include "archive/core/engine_lock.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/extract/extraction.h"
#include "archive/select/item_search.h"

namespace parcelo {

void TZABaseArchiver::MarkItems(const std::string& fileMask, int32_t searchAttr,
                                const std::string& exclusionMask) {
    if (!FDirManager) return;
    parcelo::MarkItems(FDirManager->Dir(), Options, fileMask, searchAttr, exclusionMask);
}

bool TZABaseArchiver::FindFirst(const std::string& fileMask, TZAArchiveItem& item,
                                int32_t searchAttr, const std::string& exclusionMask) {
    if (!FActive || !FDirManager) throw Error(kNativeNotOpen);
    TZAEngineGuard lock;
    return FindFirstItem(FDirManager->Dir(), Options, fileMask, item, searchAttr, exclusionMask);
}

bool TZABaseArchiver::FindNext(TZAArchiveItem& item) {
    if (!FActive || !FDirManager) throw Error(kNativeNotOpen);
    TZAEngineGuard lock;
    return FindNextItem(FDirManager->Dir(), Options, item);
}

void TZABaseArchiver::ProcessMarkedItems(TZAProcessOperation operation) {
    if (!FDirManager || !FStream) return;
    FRunState.Progress = true;
    TZAExtraction pass({*this, FDirManager->Dir(), *FStream, FDirManager->DirStart(), FRunState});
    // A pass that was cancelled or aborted also ends an update that a handler began meanwhile.
    if (!pass.ProcessMarkedItems(operation)) FUpdateCount = 0;
}

}  // namespace parcelo
