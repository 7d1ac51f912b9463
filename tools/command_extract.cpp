#include "tools/commands.h"
#include "tools/entry_report.h"

namespace parcelo::cli {

int RunExtract(const TRequest& request) {
    TCliArchiver archiver(request.OemNames);
    archiver.FileName = request.Archive;
    archiver.OpenForReading();
    archiver.BaseDir = request.Destination;
    TEntryReport report(archiver, false);
    archiver.Extract(request.Mask);
    return report.AnyFailed() ? kExitFailed : kExitOk;
}

}  // namespace parcelo::cli
