// Seam: extraction. Selection through the item search, processing through one extraction
// pass over the component's directory, archive stream and run state (contracts in archiver.h,
// extract/extraction.h and select/item_search.h).
#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "archive/extract/extraction.h"
#include "archive/select/item_search.h"

namespace parcelo {

void TZABaseArchiver::MarkItems(const std::string& fileMask, int32_t searchAttr,
                                const std::string& exclusionMask) {
    if (!FDirManager) return;
    parcelo::MarkItems(FDirManager->Dir(), Options, fileMask, searchAttr, exclusionMask);
}

void TZABaseArchiver::ProcessMarkedItems(TZAProcessOperation operation) {
    if (!FDirManager || !FStream) return;
    FRunState.Progress = true;
    TZAExtraction pass({*this, FDirManager->Dir(), *FStream, FDirManager->DirStart(), FRunState});
    // A pass that was cancelled or aborted also ends an update that a handler began meanwhile.
    if (!pass.ProcessMarkedItems(operation)) FUpdateCount = 0;
}

}  // namespace parcelo
