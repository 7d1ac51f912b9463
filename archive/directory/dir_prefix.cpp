// TZADirManager: the data in front of an archive (an installer stub) and the stored offsets
// that do or do not count it.
#include <limits>

#include "archive/directory/dir_manager.h"
#include "archive/directory/signature_search.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {
// The prefix search reads this much at a time.
constexpr size_t kPrefixSearchChunk = 10000;
}  // namespace

// Sets FPrefixSize from the first entry: its local header is searched for from its stored
// offset onwards, and the first local header that agrees with its central header is taken as
// the start of the archive's data. `endPosition` is where the end records start; for an
// archive without entries everything in front of them is prefix (whatever its end record's
// count claims).
void TZADirManager::DetectPrefix(int64_t endPosition) {
    if (FDir.EntryCount() == 0) {
        FPrefixSize = endPosition;
        return;
    }
    const int64_t size = FStream->Size();
    TSignatureScanner scanner(*FStream, zip::kLocalHeaderSignature, kPrefixSearchChunk);
    int64_t s = EntryLocalHeaderOffset(FDir.EntryRef(0));
    while (s >= 0 && s < size) {
        const std::optional<int64_t> c = scanner.Find(s, size);
        if (!c) return;
        if (LocalHeaderMatches(*c)) {
            FPrefixSize = *c;
            return;
        }
        s = *c + 1;
    }
}

// Whether a local header at `c` can be the first entry's: at position 0 any local header
// is; elsewhere its version, method, time, date, CRC-32 and sizes must equal the first
// central header's. The name must be there in full. Leaves the stream's position as it was.
bool TZADirManager::LocalHeaderMatches(int64_t c) {
    TStreamPositionKeeper keep(*FStream);
    uint8_t bytes[zip::kLocalHeaderSize];
    if (ReadAt(*FStream, c, bytes, sizeof bytes) != sizeof bytes) return false;
    ByteReader in(bytes, sizeof bytes);
    TLocalFileHeader local;
    DecodeLocalHeader(in, local);
    std::vector<uint8_t> name(local.NameLength);
    const int64_t nameAt = c + static_cast<int64_t>(sizeof bytes);
    if (ReadAt(*FStream, nameAt, name.data(), name.size()) != name.size()) return false;
    if (local.Signature != zip::kLocalHeaderSignature) return false;
    if (c == 0) return true;
    const TDirItem& first = FDir.EntryRef(0);
    // A local header written before its data descriptor holds no CRC-32 and no sizes, and a
    // size may stand as the Zip64 marker on one side only (then the local version needed is
    // Zip64's, whatever the central one says): such fields tell nothing.
    const bool descriptor = (local.Flags & zip::kFlagDataDescriptor) != 0;
    const bool zip64Local =
        local.CompressedSize == zip::kMarker32 || local.UncompressedSize == zip::kMarker32;
    const auto sameSize = [](uint32_t a, uint32_t b) {
        return a == b || a == zip::kMarker32 || b == zip::kMarker32;
    };
    return (zip64Local || local.VersionNeeded == first.VersionNeeded) &&
           local.Method == first.Method && local.ModTime == first.ModTime &&
           local.ModDate == first.ModDate &&
           (descriptor ||
            (local.Crc32 == first.Crc32 && sameSize(local.CompressedSize, first.CompressedSize) &&
             sameSize(local.UncompressedSize, first.UncompressedSize)));
}

// Whether the stored offsets already count the prefix (MakeSFX rewrote them): judged by the
// first entry with data, whose local header cannot lie inside the prefix. Without such an
// entry there is nothing to move.
bool TZADirManager::OffsetsIncludePrefix() {
    for (int32_t i = 0; i < FDir.EntryCount(); ++i) {
        const TDirItem& item = FDir.EntryRef(i);
        if (EntryCompressedSize(item) > 0) return EntryLocalHeaderOffset(item) >= FPrefixSize;
    }
    return true;
}

// Adds FPrefixSize to the local header offset of every entry but folders, whose offsets
// MakeSFX leaves as they were too. In 64 bits: an offset pushed past 4 GiB moves into the
// Zip64 field, one kept there stays there; one that would leave the signed 64-bit range stays
// as it was (it names no position of this file either way).
void TZADirManager::ShiftOffsets() {
    for (int32_t i = 0; i < FDir.EntryCount(); ++i) {
        TDirItem& item = FDir.EntryRef(i);
        if (IsFolderEntry(item)) continue;
        const int64_t offset = EntryLocalHeaderOffset(item);
        // An unknown offset (a missing Zip64 value) stays unknown.
        if (offset < 0 || offset > std::numeric_limits<int64_t>::max() - FPrefixSize) continue;
        SetEntryLocalHeaderOffset(item, offset + FPrefixSize,
                                  item.LocalHeaderOffset == zip::kMarker32);
    }
}

}  // namespace parcelo
