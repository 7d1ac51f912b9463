#include "tools/cli_archiver.h"

#include "archive/directory/dir_manager.h"

namespace parcelo::cli {

// No component name: the command line prints the engine's text and native code alone.
TCliArchiver::TCliArchiver(bool oemNames) { Options.OEMFileNames = oemNames; }

void TCliArchiver::OpenForReading() { Open(kZAModeReadOnly); }

const TZADirArray& TCliArchiver::Entries() const { return FDirManager->Dir(); }

void TCliArchiver::TestEntries() {
    MarkItems("*.*", kZAAnyFile, {});
    ProcessMarkedItems(poTest);
}

}  // namespace parcelo::cli
