// Self-extracting output: the steps MakeSFX puts together. The stub program's bytes and the
// archive's bytes are copied into a new file, and the copied central directory is rewritten
// so that every offset in it counts from the new file's first byte. Entry data is never
// unpacked or packed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/core/host.h"
#include "archive/core/types.h"
#include "archive/streams/stream.h"
#include "platform/replacement_file.h"

namespace parcelo {

class TZADirManager;
class TZAFileStream;

// The archive is copied in blocks of this size; a progress event comes before each.
inline constexpr size_t kSFXBlockSize = 1 << 20;

// Told `percent` (0..100) of the copy and the phase: ppStart with 0, before each block
// ppProcess with copied / total * 100, and ppEnd with 100 on every way out of the copy.
// Returns true to cancel.
using TSFXProgress = std::function<bool(double percent, TZAProgressPhase phase)>;

// Appends every byte of `archive`, from its first, at the end of `output` in blocks of
// kSFXBlockSize, telling `progress` (when set) as described above. Result: true when the whole
// archive was copied; false when a read came short before the archive's size was reached,
// when `output` took fewer bytes than given, or when `progress` asked to cancel (in any
// phase, ppEnd included: the copy is then not wanted). Raises the streams' errors.
bool AppendArchive(TZAStream& output, TZAStream& archive, const TSFXProgress& progress);

// What MakeSFX needs to know of the archive it copies.
struct TSFXSource {
    // Data lies in front of the archive: its first entry's local header offset is above 0, or
    // it has no entries and a prefix (created with a stub and never given an entry, or an
    // empty archive behind a stub). Such an archive is refused.
    bool HasPrefix = false;
    // Each entry's local header offset, in directory order: where the entry starts in the
    // archive, which is where it starts behind the stub less the stub's length.
    std::vector<int64_t> Offsets;
    // Per entry: the offset is kept in the Zip64 block (its 32-bit field holds the marker),
    // which the rewritten entry keeps too.
    std::vector<bool> Zip64Offsets;
};

// The description of the directory `manager` has read.
TSFXSource DescribeDirectory(TZADirManager& manager);

// The description of the archive in `archive`, read through a directory manager of its own
// for the component `archiver`. The stream's position is 0 afterwards. Raises the directory
// reading errors (native codes 35, 40) and the stream's errors.
TSFXSource DescribeArchiveFile(TZAStream& archive, const TZAHost& archiver);

// The output after the stub (`stubSize` bytes) and the archive described by `source` were
// copied into it: reads the copied directory and writes it over the old one with every
// offset counting from the output's first byte: each entry's offset in the archive plus the
// stub's length, folder entries included (an offset left inside the stub would name no local
// header there, and standard tools reject such a program). Names are carried as the bytes
// they are, never converted between code pages, so that no name changes on the way.
// `copiedEmpty`: the archive copied was a new archive of 0 bytes, whose directory is the
// empty one (the end record alone) written behind the stub. Raises the errors of reading and
// writing the directory (native codes 35, 40, 46, naming `componentName`) and the stream's.
void RewriteOutputDirectory(TZAStream& output, int64_t stubSize, const TSFXSource& source,
                            const std::string& componentName, bool copiedEmpty);

// MakeSFX's output file while it is written: a temporary file beside it, which takes the
// output's place only when Keep is called. A failed, cancelled or interrupted MakeSFX leaves
// no partial program behind and an existing output as it was.
class TSFXOutputFile {
  public:
    // Raises the platform's EFileStreamError when the output is not a regular file (nor
    // absent), cannot be written, or no temporary file can be made beside it.
    explicit TSFXOutputFile(const std::string& fileName);
    ~TSFXOutputFile();
    TSFXOutputFile(const TSFXOutputFile&) = delete;
    TSFXOutputFile& operator=(const TSFXOutputFile&) = delete;

    TZAStream& Stream();
    // The output is complete: it takes the output's place. Raises the platform's
    // EFileStreamError when the system refuses; the output is as it was then.
    void Keep();

  private:
    platform::TFileReplacement replacement_;
    std::unique_ptr<TZAFileStream> stream_;
};

}  // namespace parcelo
