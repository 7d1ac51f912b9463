// Seam: extraction. Selection through the item search, processing through one extraction
// pass over the component's directory, archive stream and run state; the item search also
// answers FindFirst and FindNext (contracts in archiver.h, extraction.h and item_search.h).
#include "archive/archiver.h"
#include "archive/dir_manager.h"
#include "archive/engine_lock.h"
#include "archive/extraction.h"
#include "archive/item_search.h"
#include "archive/native_codes.h"

namespace parcelo {

void TZABaseArchiver::MarkItems(const std::string& fileMask, int32_t searchAttr,
                                const std::string& exclusionMask) {
    if (!FDirManager) return;
    parcelo::MarkItems(FDirManager->FDir, Options, fileMask, searchAttr, exclusionMask);
}

bool TZABaseArchiver::FindFirst(const std::string& fileMask, TZAArchiveItem& item,
                                int32_t searchAttr, const std::string& exclusionMask) {
    if (!FActive || !FDirManager) throw Error(kNativeNotOpen);
    TZAEngineGuard lock;
    return FindFirstItem(FDirManager->FDir, Options, fileMask, item, searchAttr, exclusionMask);
}

bool TZABaseArchiver::FindNext(TZAArchiveItem& item) {
    if (!FActive || !FDirManager) throw Error(kNativeNotOpen);
    TZAEngineGuard lock;
    return FindNextItem(FDirManager->FDir, Options, item);
}

void TZABaseArchiver::ProcessMarkedItems(TZAProcessOperation operation) {
    if (!FDirManager || !FStream) return;
    FProgress = true;
    TZAExtraction pass({*this, FDirManager->FDir, *FStream, FDirManager->FDirStart, FCancel,
                        FEntriesFinished, FEntriesToWrite, FBytesDone, FBytesTotal, FUpdateCount});
    pass.ProcessMarkedItems(operation);
}

}  // namespace parcelo
