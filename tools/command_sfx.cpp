#include <stdexcept>

#include "archive/archiver.h"
#include "tools/commands.h"
#include "tools/interruption.h"
#include "tools/progress_display.h"
#include "tools/same_file.h"
#include "tools/terminal.h"

namespace parcelo::cli {

int RunSfx(const TRequest& request) {
    // Written over, the stub or the archive would be gone before it is read.
    for (const std::string* input : {&request.Stub, &request.Archive})
        if (SameFile(request.Output, *input))
            throw std::runtime_error("Cannot write \"" + request.Output + "\": it is the " +
                                     (input == &request.Stub ? "stub" : "archive") +
                                     " it is made from; give the output another name");
    TZipArchiver archiver;  // no name: a message is the engine's text and native code alone
    archiver.Options.OEMFileNames = request.OemNames;
    archiver.FileName = request.Archive;
    archiver.SFXStub = request.Stub;
    TProgressDisplay progress(StandardErrorIsTerminal());
    archiver.OnOverallProgress = [&](TZABaseArchiver&, double percent, TZAProcessOperation,
                                     TZAProgressPhase phase, bool& cancel) {
        if (InterruptRequested()) cancel = true;
        if (phase == ppEnd) {
            progress.Clear();
        } else {
            progress.Show(percent, request.Archive);
        }
    };
    archiver.MakeSFX(request.Output);
    return kExitOk;
}

}  // namespace parcelo::cli
