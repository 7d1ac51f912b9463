// Seam: the update engine. One update over the component's directory manager, archive
// stream and run state (contracts in archiver.h and update/update_engine.h). BeginUpdate is
// here because it is the way into every update: it hands the base's writing seams their
// modules, so that only a program that changes archives links them.
#include "archive/archiver.h"
#include "archive/codec/deflate_pump.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/update/update_engine.h"
#include "platform/file_stream.h"

namespace parcelo {

void TZABaseArchiver::BeginUpdate() {
    static constexpr TZAWriteModules kModules{&TZABaseArchiver::SelectWithModule,
                                              &TZABaseArchiver::CommitWithEngine};
    FWriteModules = &kModules;
    if (FUpdateCount == 0) {
        if (!FActive) Open();
        const bool readOnly = (FOpenMode & platform::fmAccessMask) == platform::fmOpenRead;
        if (readOnly && !FCustomStream) throw Error(kNativeReadOnly);
        SaveDirectory();
        FBatchOwnFiles.reset();
    }
    ++FUpdateCount;
}

void TZABaseArchiver::CommitWithEngine() {
    FUpdateCount = 0;
    if (!FDirManager) return;
    if (!FDeflatePump) FDeflatePump = std::make_shared<TZADeflatePump>();
    // The batch's early compression goes with it, however the update ends.
    struct TDrop {
        std::optional<TZAEarlyCompression>& early;
        ~TDrop() { early.reset(); }
    } drop{FEarlyCompression};
    TZAUpdateEngine update({*this, *FDirManager, FStream, FZip64Mode, FRunState, *FDeflatePump,
                            [this](const std::string& name) { return OpenTempStream(name); },
                            FCompressionJobs, FCompressAhead,
                            FEarlyCompression ? &*FEarlyCompression : nullptr});
    update.CommitUpdate();
}

}  // namespace parcelo
