#include "tools/commands.h"
#include "tools/directory_warning.h"
#include "tools/entry_report.h"

namespace parcelo::cli {

int RunExtract(const TRequest& request) {
    TZipArchiver archiver;  // no name: a message is the engine's text and native code alone
    archiver.Options.OEMFileNames = request.OemNames;
    archiver.FileName = request.Archive;
    archiver.Open(kZAModeReadOnly);  // shared with everyone: the command line changes nothing
    RefuseSpannedPiece(archiver);
    archiver.BaseDir = request.Destination;
    TEntryReport report(archiver, false);
    archiver.Extract(request.Mask);
    return WarnIfDamaged(archiver, report.AnyFailed() ? kExitFailed : kExitOk);
}

}  // namespace parcelo::cli
