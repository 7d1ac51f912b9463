// Entry compression: the data of one new entry, read from its source block by block,
// checked with CRC-32, deflated (or copied for a stored entry) and written to the archive
// right after the entry's local header, with per-block progress and Cancel.
//
// The caller (the update engine) writes the local header first, calls CompressEntry with the
// archive stream positioned where the data starts, and afterwards writes the header again
// with the sizes and CRC-32 recorded in the entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/codec/deflate_pump.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/core/types.h"
#include "archive/format/dir_item.h"
#include "archive/streams/stream.h"

namespace parcelo {

// Bytes read from the source per block: larger blocks for higher modes mean fewer progress
// events and sync-flush markers. Mode 0 (stored) and 4-6: 1 MiB; 1-3: 512 KiB; 7-9: 1.5 MiB.
size_t CompressBlockSize(uint8_t pendingMode);

// Told before each block is read; answers whether the entry is cancelled.
class TZACompressObserver {
  public:
    virtual ~TZACompressObserver() = default;
    // `read` of `total` source bytes are done. True cancels the entry.
    virtual bool BeforeBlock(int64_t read, int64_t total) = 0;
};

// What the running update tells the compressor.
struct TZACompressRun {
    // The deflate state to use, kept by the component across entries. Null: a state is set
    // up for this call alone.
    TZADeflatePump* Pump = nullptr;
    TZip64Mode Zip64Mode = zmDisabled;
    // Begins the messages of EZAException ("Archiver: ..."); empty for none.
    std::string_view ComponentName;
    // Null: no progress events are sent (and nothing can cancel).
    TZACompressObserver* Observer = nullptr;
    // The source's size when the caller knows it already; negative: the source is asked.
    int64_t SourceSize = -1;
    // The source stands at position 0 already (freshly opened), so it is not sought there.
    bool SourceAtStart = false;
};

// Compresses the whole of `source` (read from position 0) into `archive` at its current
// position. Deflates at level `entry.PendingMode` when `entry.Method` is 8, else copies; the
// deflated data is one raw deflate stream with a sync flush after every block but the last.
// On success records Crc32 and both sizes (Zip64 fields when a size needs them or the mode is
// zmAlways), sets Method 0 for an empty source, and returns true. Returns false, recording
// nothing, when the observer cancelled.
// Raises EZAException native code 34 when the bytes read or written fall short of the source
// size (the file shrank, a read or a write failed), and 41 (naming SourceFileName) when the
// entry needs Zip64 while Zip64Mode is zmDisabled; 41 comes after the data was written and
// the sizes recorded. Raises ECompressionError when zlib fails, and passes on the streams'
// own errors. `entry.PendingPassword` is not read: encryption is not built.
bool CompressEntry(TZAStream& source, TZAStream& archive, TDirItem& entry,
                   const TZACompressRun& run);

// CompressEntry's last step, for data `written` bytes long made from `size` source bytes whose
// CRC-32 is `crc`: records the sizes (Zip64 fields as CompressEntry says), the CRC-32 and, for
// an empty source, Method 0. Raises native code 41 when Zip64 is needed with zmDisabled.
void RecordEntryData(TDirItem& entry, int64_t written, int64_t size, uint32_t crc,
                     const TZACompressRun& run);

// CompressEntry's error for a source that gave `read` of its `size` bytes: native code 34;
// `writeFailure` is the system's reason when the archive took fewer bytes (a full disk).
EZAException ShortSourceError(int64_t size, int64_t read, const TZACompressRun& run,
                              std::string_view writeFailure = {});

}  // namespace parcelo
