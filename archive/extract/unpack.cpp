#include "archive/extract/unpack.h"

#include <algorithm>
#include <cmath>

#include "archive/codec/crc32.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"
#include "platform/system.h"

namespace parcelo {
namespace {

// Chunks below this size are never halved further.
constexpr size_t kSmallestChunk = 512;
// Estimates up to this size are taken without asking how much memory is free: every machine
// this runs on has twenty times as much, and asking costs a file read per entry on Linux.
constexpr uint64_t kAffordableOutput = 1 << 20;
// The output buffer starts at this size so that the first small entries do not each grow it.
constexpr size_t kMinOutputBuffer = 64 << 10;
constexpr uint64_t kMinEstimate = 4 << 10;
// Output handed to zlib per call: small enough that the CRC pass right after it finds the
// bytes still in the cache, large enough that the calls cost nothing.
constexpr size_t kPumpWindow = 256 << 10;
// Bytes after the end of the deflate data that are still accepted. A decoder of the zlib
// format reads the next four as its check value and rejects the entry; raw inflate keeps that
// verdict by refusing an entry whose data runs on four bytes or more.
constexpr uint64_t kMaxTrailingBytes = 3;

}  // namespace

TZAMemoryFacts SystemMemoryFacts() {
    return {platform::AvailablePhysicalMemory(), platform::AvailableVirtualMemory()};
}

uint64_t RawOutputEstimate(uint64_t uncompressed, uint64_t compressed, uint64_t chunk) {
    const uint64_t ratio = uncompressed / std::max<uint64_t>(compressed, 1);
    if (ratio == UINT64_MAX || chunk > UINT64_MAX / 4) return UINT64_MAX;
    const uint64_t perChunk = chunk + chunk / 2 + 267;
    if (ratio + 1 > UINT64_MAX / perChunk) return UINT64_MAX;
    const uint64_t e = ((ratio + 1) * perChunk) & ~uint64_t{0xFF};  // at least 256
    const long exponent = std::lround(std::log2(static_cast<long double>(e)));
    return exponent >= 64 ? UINT64_MAX : uint64_t{1} << exponent;
}

uint64_t EstimateOutputSize(uint64_t rawEstimate, const TZAMemoryFacts& memory) {
    const uint64_t cap = std::min({kMaxOutputBuffer, memory.Physical / 20, memory.Virtual / 20});
    return std::max(std::min(rawEstimate, cap), kMinEstimate);
}

// The state of the entry being unpacked.
struct TZAUnpacker::TEntry {
    int64_t dataStart = 0;  // stream position of the entry's data
    uint16_t method = 0;
    uint64_t declaredSize = 0;  // U: the output must be exactly this long
    uint64_t total = 0;         // C: compressed bytes to take, cut at the directory
    uint64_t consumed = 0;      // compressed bytes taken
    uint64_t produced = 0;      // output bytes checked and counted in the CRC
    uint32_t crc = kCrc32Initial;
    uint64_t trailing = 0;  // compressed bytes met after the end of the deflate data
    bool streamEnded = false;
    bool memoryKnown = false;
    TZAMemoryFacts memory;
};

TZAUnpacker::TZAUnpacker(TZAMemoryProbe probe) : probe_(probe ? probe : SystemMemoryFacts) {}
TZAUnpacker::~TZAUnpacker() = default;

void TZAUnpacker::ReleaseBuffers() {
    input_.reset();
    output_.reset();
    outputCapacity_ = 0;
}

bool TZAUnpacker::UnpackItemData(TZAStream& archive, TZAStream& output, const TDirItem& entry,
                                 const TZAUnpackRun& run) {
    const int64_t headerStart = archive.Position();
    uint8_t raw[zip::kLocalHeaderSize];
    ReadExactlyAt(archive, headerStart, raw, sizeof raw);
    ByteReader reader(raw, sizeof raw);
    TLocalFileHeader local;
    DecodeLocalHeader(reader, local);
    const int64_t dataStart =
        headerStart + static_cast<int64_t>(sizeof raw) + local.NameLength + local.ExtraLength;

    if (entry.Method == zip::kMethodDeflate64) throw EZAException::Create(kNativeDeflate64);
    // Other methods and encrypted data are not decoded here: the entry fails its test.
    if (entry.Method != zip::kMethodStored && entry.Method != zip::kMethodDeflate) return false;
    if (entry.Flags & zip::kFlagEncrypted) return false;
    const int64_t declared = EntryUncompressedSize(entry);
    int64_t total = EntryCompressedSize(entry);
    if (declared < 0 || total < 0) return false;
    if (run.DirStart >= 0) total = std::min(total, std::max<int64_t>(0, run.DirStart - dataStart));

    TEntry e;
    e.dataStart = dataStart;
    e.method = entry.Method;
    e.declaredSize = static_cast<uint64_t>(declared);
    e.total = static_cast<uint64_t>(total);
    if (!ChunkLoop(archive, output, e, run)) return false;
    return e.produced == e.declaredSize && (run.SkipCrcTest || e.crc == entry.Crc32);
}

bool TZAUnpacker::ChunkLoop(TZAStream& archive, TZAStream& output, TEntry& e,
                            const TZAUnpackRun& run) {
    if (e.total == 0) return true;
    if (e.method == zip::kMethodDeflate && !pump_.Begin()) return false;
    if (!input_) input_.reset(new uint8_t[kUnpackChunkSize]);
    while (e.consumed < e.total) {
        if (run.Observer && run.Observer->BeforeChunk(static_cast<int64_t>(e.consumed),
                                                      static_cast<int64_t>(e.total)))
            return false;
        const size_t k = ChunkSize(e, e.total - e.consumed);
        if (ReadAt(archive, e.dataStart + static_cast<int64_t>(e.consumed), input_.get(), k) != k)
            return false;
        const bool ok = e.method == zip::kMethodStored ? Emit(output, e, input_.get(), k)
                                                       : InflateChunk(output, e, k);
        if (!ok) return false;
        e.consumed += k;
        if (e.trailing > kMaxTrailingBytes) return false;
    }
    return true;
}

const TZAMemoryFacts& TZAUnpacker::Memory(TEntry& e) {
    if (!e.memoryKnown) {
        e.memory = probe_();
        e.memoryKnown = true;
    }
    return e.memory;
}

// The chunk rule: at most 1 MiB, halved while the output it may give reaches a twentieth of
// the available physical memory, but not below 512 bytes. The uncapped estimate is judged,
// so that chunks, and with them the progress events, do not depend on the buffer cap.
size_t TZAUnpacker::ChunkSize(TEntry& e, uint64_t rest) {
    size_t k = static_cast<size_t>(std::min<uint64_t>(kUnpackChunkSize, rest));
    while (k >= kSmallestChunk) {
        const uint64_t estimate = RawOutputEstimate(e.declaredSize, e.total, k);
        if (estimate <= kAffordableOutput || estimate < Memory(e).Physical / 20) break;
        k /= 2;
    }
    return k;
}

// Makes the output buffer at least as large as the capped estimate for a chunk of `k` bytes
// and returns its size. It only grows, so a run of entries allocates it a few times at most.
size_t TZAUnpacker::OutputRoom(TEntry& e, size_t k) {
    const uint64_t raw = RawOutputEstimate(e.declaredSize, e.total, k);
    const uint64_t wanted = raw <= kAffordableOutput ? raw : EstimateOutputSize(raw, Memory(e));
    const size_t size = std::max(static_cast<size_t>(wanted), kMinOutputBuffer);
    if (size > outputCapacity_) {
        output_.reset();
        output_.reset(new uint8_t[size]);
        outputCapacity_ = size;
    }
    return outputCapacity_;
}

// Checks and counts `size` output bytes: false when they would pass the declared size, so
// that such output fails the entry at once, before it is written.
bool TZAUnpacker::Account(TEntry& e, const uint8_t* data, size_t size) {
    if (size > e.declaredSize - e.produced) return false;
    e.crc = Crc32Update(e.crc, data, size);
    e.produced += size;
    return true;
}

// Checks, counts and writes `size` output bytes.
bool TZAUnpacker::Emit(TZAStream& output, TEntry& e, const uint8_t* data, size_t size) {
    return size == 0 || (Account(e, data, size) && output.Write(data, size) == size);
}

// Decodes the `k` input bytes of a deflate entry. Inflate is called again while input is
// left or the last call filled its room, until a call makes no progress, so nothing zlib
// still holds is lost at the end of a chunk. A full buffer is written out and used again.
bool TZAUnpacker::InflateChunk(TZAStream& output, TEntry& e, size_t k) {
    const uint8_t* in = input_.get();
    size_t inLeft = k;
    const size_t capacity = OutputRoom(e, k);
    uint8_t* const buffer = output_.get();
    size_t used = 0;  // decoded bytes in the buffer, counted but not yet written
    for (;;) {
        if (e.streamEnded) {
            e.trailing += inLeft;
            break;
        }
        uint8_t* out = buffer + used;
        const size_t window = std::min(capacity - used, kPumpWindow);
        size_t room = window;
        const auto status = pump_.Pump(in, inLeft, out, room);
        const size_t given = window - room;
        if (!Account(e, buffer + used, given)) return false;
        used += given;
        if (status == TZAInflatePump::TStatus::Error) return false;
        if (used == capacity) {
            if (output.Write(buffer, used) != used) return false;
            used = 0;
        }
        if (status == TZAInflatePump::TStatus::StreamEnd) {
            e.streamEnded = true;
            continue;
        }
        if (status == TZAInflatePump::TStatus::NoProgress) break;
        if (inLeft == 0 && room != 0) break;
    }
    return used == 0 || output.Write(buffer, used) == used;
}

}  // namespace parcelo
