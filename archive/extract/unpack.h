// Entry unpacking: one entry's stored or deflated data back into the file's bytes, written to
// an output stream chunk by chunk, with per-chunk progress and the size and CRC-32 tests.
//
// Nothing the archive declares is trusted for memory: the compressed input is taken at most
// 1 MiB at a time, the output buffer is capped at a few MiB whatever the sizes claim, a full
// buffer is written out and reused, and output beyond the declared uncompressed size fails the
// entry at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/codec/inflate_pump.h"
#include "archive/format/dir_item.h"
#include "archive/streams/stream.h"

namespace parcelo {

// Available memory as the chunk rule sees it.
struct TZAMemoryFacts {
    uint64_t Physical = 0;
    uint64_t Virtual = 0;
};
using TZAMemoryProbe = TZAMemoryFacts (*)();
// What the platform reports now.
TZAMemoryFacts SystemMemoryFacts();

// Compressed bytes taken per chunk at most.
inline constexpr size_t kUnpackChunkSize = 1 << 20;
// The output buffer never grows past this, whatever an entry's sizes promise.
inline constexpr uint64_t kMaxOutputBuffer = 4 << 20;

// The output expected from a chunk of `chunk` compressed bytes of an entry with sizes
// `uncompressed` and `compressed`: E = ((U div C) + 1) * (k + k div 2 + 267) with its low 8
// bits cleared, rounded to the nearest power of two (in log2). Saturating: sizes that would
// overflow give UINT64_MAX. C = 0 counts as 1.
uint64_t RawOutputEstimate(uint64_t uncompressed, uint64_t compressed, uint64_t chunk);

// The output buffer for such a chunk: the raw estimate capped at kMaxOutputBuffer and at a
// twentieth of the available physical and virtual memory (never below 4 KiB).
uint64_t EstimateOutputSize(uint64_t rawEstimate, const TZAMemoryFacts& memory);

// Told before each chunk; answers whether the run is cancelled.
class TZAChunkObserver {
  public:
    virtual ~TZAChunkObserver() = default;
    // `consumed` of `total` compressed bytes are done. True stops the entry (Cancel).
    virtual bool BeforeChunk(int64_t consumed, int64_t total) = 0;
};

// What the running extraction tells the unpacker about one entry.
struct TZAUnpackRun {
    // Stream position of the central directory's first byte: entry data is never read past
    // it. Negative: no limit (an archive of several volumes).
    int64_t DirStart = -1;
    // The CRC-32 test is passed over (an entry skipped at its password prompt).
    bool SkipCrcTest = false;
    TZAChunkObserver* Observer = nullptr;
};

// The unpacking state. One lives with the archive component: its inflate state and buffers
// are reused from entry to entry and released by ReleaseBuffers.
class TZAUnpacker {
  public:
    explicit TZAUnpacker(TZAMemoryProbe probe = SystemMemoryFacts);
    ~TZAUnpacker();
    TZAUnpacker(const TZAUnpacker&) = delete;
    TZAUnpacker& operator=(const TZAUnpacker&) = delete;

    // Unpacks `entry` from `archive`, which stands at its local header, into `output`.
    // True when the data unpacked and its size and CRC-32 match the directory entry (sizes,
    // CRC and method come from the directory entry, never from the local header).
    // False for a mismatch, output beyond the declared size, a method other than stored and
    // deflate, an encrypted entry, a short read of the data, invalid deflate data, a short
    // write, or when the observer cancelled.
    // Raises EZAException native code 55 for Deflate64 (method 9), and the platform's
    // EStreamError when the local header cannot be read in full.
    bool UnpackItemData(TZAStream& archive, TZAStream& output, const TDirItem& entry,
                        const TZAUnpackRun& run);

    // Frees the buffers (the inflate state stays for the next run).
    void ReleaseBuffers();
    // Bytes the input and output buffers hold now.
    size_t BufferBytes() const { return (input_ ? kUnpackChunkSize : 0) + outputCapacity_; }

  private:
    struct TEntry;

    bool ChunkLoop(TZAStream& archive, TZAStream& output, TEntry& e, const TZAUnpackRun& run);
    size_t ChunkSize(TEntry& e, uint64_t rest);
    bool InflateChunk(TZAStream& output, TEntry& e, size_t k);
    bool Account(TEntry& e, const uint8_t* data, size_t size);
    bool Emit(TZAStream& output, TEntry& e, const uint8_t* data, size_t size);
    size_t OutputRoom(TEntry& e, size_t k);
    const TZAMemoryFacts& Memory(TEntry& e);

    TZAMemoryProbe probe_;
    TZAInflatePump pump_;
    std::unique_ptr<uint8_t[]> input_;  // kUnpackChunkSize bytes once allocated
    std::unique_ptr<uint8_t[]> output_;
    size_t outputCapacity_ = 0;
};

}  // namespace parcelo
