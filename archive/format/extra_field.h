// Extra fields of ZIP headers: splitting one into blocks, and the Zip64 block (ID 1) that
// carries the sizes, offset and disk number whose 16/32-bit header fields hold a marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/format/byte_cursor.h"
#include "archive/format/dir_item.h"

namespace parcelo {

// Splits `size` bytes of an extra field at `data` into blocks, in order. A block whose
// announced size runs past the field keeps only the bytes that are there (its BlockSize
// says so); 1 to 3 trailing bytes too short for a block header are dropped. Nothing past
// `size` is read.
std::vector<TExtraBlock> ParseExtraField(const uint8_t* data, size_t size);

// Which values a Zip64 block holds, in this order: those whose header field holds a marker.
struct TZip64Fields {
    bool UncompressedSize = false;
    bool CompressedSize = false;
    bool LocalHeaderOffset = false;
    bool DiskStart = false;
};

// The values found in a Zip64 block. A value is present only when it was asked for and lies
// entirely inside the block's data.
struct TZip64Values {
    std::optional<uint64_t> UncompressedSize;
    std::optional<uint64_t> CompressedSize;
    std::optional<uint64_t> LocalHeaderOffset;
    std::optional<uint32_t> DiskStart;  // from the first 2 of its 4 bytes
};

// Reads the values of `fields` from a Zip64 block's data. Each value's position counts the
// widths of the values before it, whether or not those were found.
TZip64Values ParseZip64Block(const TExtraBlock& block, TZip64Fields fields);

// The fields of a central header that hold their marker.
TZip64Fields MarkedFields(const TDirItemHead& head);

// Takes the values of a central Zip64 block into the 64-bit fields of `item` by its markers.
// A value that is missing, or above the largest signed 64-bit number, is not taken and
// leaves its field unchanged. Result: every value the markers call for was taken.
bool ApplyZip64Block(const TExtraBlock& block, TDirItem& item);

// Bytes of the central Zip64 block for `head`, its 4-byte header included; 0 when no field
// of the head holds a marker (then no block is written).
size_t Zip64BlockSize(const TDirItemHead& head);

// Bytes of the central extra field of `item`: the Zip64 block built from the current values,
// then every block of ExtraFields whose ID is not 1. May exceed what the 16-bit length field
// holds; the central header encoder refuses that.
size_t CentralExtraLength(const TDirItem& item);

// Writes the central extra field of `item` (CentralExtraLength bytes): the Zip64 block built
// afresh from the 64-bit fields whose 32/16-bit fields hold the marker, then the other blocks
// in order. A Zip64 block held in ExtraFields is never copied. Raises EZAException (native
// code 46) when a marked 64-bit value is negative or a block is longer than 65535 bytes.
void WriteCentralExtra(const TDirItem& item, ByteWriter& out);

}  // namespace parcelo
