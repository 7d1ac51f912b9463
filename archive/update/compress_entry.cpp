/*
 * Reads the source in level-sized blocks, folds each into a running CRC-32, and sends it to the
 * archive either as is or through a TZADeflatePump. TBlockWriter drains the pump's output from a
 * fixed buffer into the archive. A short read or write stops the loop and becomes
 * ShortSourceError, and only a full run reaches RecordEntryData.
 */
#include "archive/update/compress_entry.h"

#include <algorithm>
#include <memory>

#include "archive/codec/crc32.h"
#include "archive/codec/zlib_error.h"
#include "archive/core/errors.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {

constexpr size_t kRoundOutput = 256;

// Output room for a block of `chunk` source bytes: a tenth more than the input plus a little,
// which holds any deflate output of it; Deflate still goes on in pieces should it not.
size_t OutputRoomFor(size_t chunk) {
    // For a 1 MiB block, 1048576 + 104857 + 12 = 1153445, which rounds up to the multiple of 256
    // 1153536.
    const size_t room = chunk + chunk / 10 + 12;
    return (room + kRoundOutput - 1) / kRoundOutput * kRoundOutput;
}

// The working state of one call.
struct TBlockWriter {
    TZAStream& archive;
    TZADeflatePump* pump;  // null for a stored entry
    std::unique_ptr<uint8_t[]> output;
    size_t outputRoom = 0;
    int64_t written = 0;
    // Set by Put so the caller can tell a full archive from a short source and attach the system's
    // write error.
    bool shortWrite = false;

    // Writes `size` bytes; false on a short write.
    bool Put(const uint8_t* data, size_t size) {
        if (archive.Write(data, size) != size) {
            shortWrite = true;
            return false;
        }
        written += static_cast<int64_t>(size);
        return true;
    }

    // Deflates one block, writing the output whenever the buffer fills. False on a short
    // write; raises ECompressionError when zlib fails.
    bool Deflate(const uint8_t* data, size_t size, bool last) {
        const auto flush = last ? TZADeflatePump::TFlush::Finish : TZADeflatePump::TFlush::Sync;
        // Each pass writes out what fits in the buffer and repeats until the pump reports Done, so
        // output larger than the buffer still gets through.
        for (;;) {
            uint8_t* out = output.get();
            size_t outLeft = outputRoom;
            const auto status = pump->Pump(data, size, out, outLeft, flush);
            if (status == TZADeflatePump::TStatus::Error) throw ECompressionError();
            if (!Put(output.get(), outputRoom - outLeft)) return false;
            if (status == TZADeflatePump::TStatus::Done) return true;
        }
    }
};

}  // namespace

size_t CompressBlockSize(uint8_t pendingMode) {
    if (pendingMode >= 1 && pendingMode <= 3) return 0x80000;
    if (pendingMode >= 7) return 0x180000;
    return 0x100000;
}

bool CompressEntry(TZAStream& source, TZAStream& archive, TDirItem& entry,
                   const TZACompressRun& run) {
    // A known size also bounds the loop: a source that grew since then is read only that far.
    const int64_t size = run.SourceSize >= 0 ? run.SourceSize : source.Size();
    const bool deflated = entry.Method == zip::kMethodDeflate;
    const size_t blockSize = CompressBlockSize(entry.PendingMode);
    // A source smaller than a block gets a buffer of its own size, and an empty one gets none.
    const size_t bufferSize =
        static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(blockSize)));

    TZADeflatePump ownPump;
    TBlockWriter writer{archive, nullptr, nullptr};
    if (deflated && size > 0) {
        writer.pump = run.Pump ? run.Pump : &ownPump;
        if (!writer.pump->Begin(entry.PendingMode)) throw ECompressionError();
        writer.outputRoom = OutputRoomFor(bufferSize);
        writer.output = std::make_unique<uint8_t[]>(writer.outputRoom);
    }
    std::unique_ptr<uint8_t[]> input = std::make_unique<uint8_t[]>(bufferSize);

    int64_t read = 0;
    uint32_t crc = kCrc32Initial;
    // One seek, then the blocks in order: nothing else moves the source meanwhile.
    if (size > 0 && !run.SourceAtStart) source.Seek(0, TSeekOrigin::Begin);
    while (read < size) {
        // Asked before every block, the last included, so a cancel can leave data in the archive
        // while nothing is recorded in the entry.
        if (run.Observer && run.Observer->BeforeBlock(read, size)) return false;
        const size_t chunk =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(blockSize), size - read));
        // A short read means the source gave out early; breaking leaves read below size, which
        // raises ShortSourceError below.
        if (ReadHere(source, input.get(), chunk) < chunk) break;
        crc = Crc32Update(crc, input.get(), chunk);
        // Only the final block finishes the stream: 2.5 MiB at level 6 is read as 1 MiB, 1 MiB and
        // 0.5 MiB, and only the third is deflated with Finish.
        const bool last = size - read == static_cast<int64_t>(chunk);
        const bool complete =
            writer.pump ? writer.Deflate(input.get(), chunk, last) : writer.Put(input.get(), chunk);
        if (!complete) break;
        read += static_cast<int64_t>(chunk);
    }
    if (read != size)
        throw ShortSourceError(size, read, run,
                               writer.shortWrite ? archive.WriteErrorText() : std::string());
    RecordEntryData(entry, writer.written, size, crc, run);
    return true;
}

EZAException ShortSourceError(int64_t size, int64_t read, const TZACompressRun& run,
                              std::string_view writeFailure) {
    return EZAException::CreateWithReason(kNativeShortSource, {size, read}, writeFailure,
                                          run.ComponentName);
}

void RecordEntryData(TDirItem& entry, int64_t written, int64_t size, uint32_t crc,
                     const TZACompressRun& run) {
    SetEntrySizes(entry, written, size, run.Zip64Mode == zmAlways);
    entry.Crc32 = crc;
    // An empty source got no pump and no deflate data, so its entry is marked stored whatever
    // method was asked.
    if (size == 0) entry.Method = zip::kMethodStored;
    const bool needsZip64 = written >= int64_t{zip::kMarker32} || size >= int64_t{zip::kMarker32};
    if (needsZip64 && run.Zip64Mode == zmDisabled) {
        throw EZAException::CreateFmt(kNativeZip64Disabled, {entry.SourceFileName},
                                      run.ComponentName);
    }
}

}  // namespace parcelo
