// The component as the command line uses it: opened read only, its directory readable entry
// by entry, and a test pass over every entry.
#pragma once

#include "archive/archiver.h"
#include "archive/directory/dir_array.h"

namespace parcelo::cli {

class TCliArchiver : public TZipArchiver {
  public:
    // `oemNames`: stored names are read as OEM code page text (Options.OEMFileNames).
    explicit TCliArchiver(bool oemNames);

    // Opens FileName read only, sharing it with everyone: the command line never changes an
    // archive. Raises what Open raises (native code 12 for a missing file, 35 for bytes
    // without any local header, the platform's stream error for an unreadable file).
    void OpenForReading();

    // The open archive's directory, in directory order. Requires an open archive.
    const TZADirArray& Entries() const;

    // Unpacks every entry without writing anything and tests its size and CRC-32, with the
    // events of an extraction pass (operation poTest). Requires an open archive.
    void TestEntries();
};

}  // namespace parcelo::cli
