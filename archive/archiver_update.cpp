// Seam: the update engine. One update over the component's directory manager, archive
// stream and run state (contracts in archiver.h and update/update_engine.h).
#include "archive/archiver.h"
#include "archive/codec/deflate_pump.h"
#include "archive/directory/dir_manager.h"
#include "archive/update/update_engine.h"

namespace parcelo {

void TZABaseArchiver::CommitUpdate() {
    if (FUpdateCount <= 0) return;
    FUpdateCount = 0;
    if (!FDirManager) return;
    if (!FDeflatePump) FDeflatePump = std::make_shared<TZADeflatePump>();
    TZAUpdateEngine update({*this, *FDirManager, FStream, FZip64Mode, FRunState, *FDeflatePump,
                            [this](const std::string& name) { return OpenTempStream(name); },
                            FCompressionJobs, FCompressAhead});
    update.CommitUpdate();
}

std::unique_ptr<TZAStream> TZABaseArchiver::OpenTempStream(const std::string& fileName) {
    return OpenTempFileStream(fileName);
}

}  // namespace parcelo
