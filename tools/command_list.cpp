#include <cinttypes>
#include <cstdio>

#include "archive/format/records.h"
#include "archive/archiver.h"
#include "tools/commands.h"
#include "tools/directory_warning.h"

namespace parcelo::cli {
namespace {

// The MS-DOS date and time fields as stored, unpacked without validation: a careless tool's
// impossible date is shown as it is rather than hidden.
void PrintDosTime(uint16_t date, uint16_t time) {
    std::printf("%04d-%02d-%02d %02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 0x0F,
                date & 0x1F, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

}  // namespace

int RunList(const TRequest& request) {
    TZipArchiver archiver;  // no name: a message is the engine's text and native code alone
    archiver.Options.OEMFileNames = request.OemNames;
    archiver.FileName = request.Archive;
    archiver.Open(kZAModeReadOnly);  // shared with everyone: the command line changes nothing
    RefuseSpannedPiece(archiver);
    const TZADirArray& entries = archiver.Directory();
    for (int32_t i = 0; i < entries.EntryCount(); ++i) {
        const TDirItem& e = entries.EntryRef(i);
        std::printf("%u\t%" PRId64 "\t%" PRId64 "\t%08" PRIx32 "\t", e.Method,
                    EntryCompressedSize(e), EntryUncompressedSize(e), e.Crc32);
        PrintDosTime(e.ModDate, e.ModTime);
        std::printf("\t%08" PRIx32 "\t", e.ExternalAttributes);
        std::fwrite(e.StoredName.data(), 1, e.StoredName.size(), stdout);
        std::fputc('\n', stdout);
    }
    return WarnIfDamaged(archiver, kExitOk);
}

}  // namespace parcelo::cli
