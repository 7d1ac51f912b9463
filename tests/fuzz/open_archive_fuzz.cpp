// Fuzz target: arbitrary bytes opened as an archive through the component, as parcelo-cli
// does, then every entry listed and tested. Whatever the bytes, the engine may raise its own
// errors but must not crash, hang, leak or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

#include "archive/format/records.h"
#include "archive/archiver.h"

namespace {

// The bytes go through a real file: Open takes a file name, and the file's name decides
// whether the signed-executable path runs, so inputs of odd size open as ".exe".
std::string WriteInput(const uint8_t* data, size_t size) {
    const std::string path =
        "/tmp/parcelo-fuzz-" + std::to_string(getpid()) + (size % 2 ? ".exe" : ".zip");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::terminate();
    if (size && std::fwrite(data, 1, size, f) != size) std::terminate();
    std::fclose(f);
    return path;
}

// Reads what a listing shows, so that every decoded field is touched.
uint64_t ListEntries(const parcelo::TZADirArray& entries) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < entries.EntryCount(); ++i) {
        const parcelo::TDirItem& e = entries.EntryRef(i);
        sum += static_cast<uint64_t>(parcelo::EntryCompressedSize(e)) +
               static_cast<uint64_t>(parcelo::EntryUncompressedSize(e)) + e.Crc32 +
               parcelo::EntryAttributes(e) + e.StoredName.size();
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteInput(data, size);
    {
        parcelo::TZipArchiver archiver;
        archiver.FileName = path;
        // Every failing entry is skipped, so that the later ones are tested too.
        archiver.OnProcessFileFailure = [](parcelo::TZABaseArchiver&, const std::string&,
                                           parcelo::TZAProcessOperation, int32_t, int32_t,
                                           const std::string&, parcelo::TZAAction& action) {
            action = parcelo::fxaIgnore;
        };
        try {
            archiver.Open(parcelo::kZAModeReadOnly);
            // What parcelo-cli asks of the archive as a whole, besides its entries.
            volatile uint64_t sink = ListEntries(archiver.Directory()) +
                                     archiver.DirectoryHealth() + archiver.SpannedPiece();
            (void)sink;
            archiver.TestFiles();
        } catch (const std::exception&) {
            // The engine's errors (EZAException, stream errors, memory) are expected here.
        }
    }
    std::remove(path.c_str());
    return 0;
}
