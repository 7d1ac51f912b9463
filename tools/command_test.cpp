/*
 * Tests the archive's entries, reporting each one through TEntryReport and ending with status 1
 * when any entry failed.
 */
#include "tools/commands.h"
#include "tools/entry_report.h"

namespace parcelo::cli {

int RunTest(const TRequest& request) {
    TCliArchiver archiver(request.OemNames);
    archiver.FileName = request.Archive;
    archiver.OpenForReading();
    TEntryReport report(archiver, true);
    archiver.TestEntries();
    return report.AnyFailed() ? kExitFailed : kExitOk;
}

}  // namespace parcelo::cli
