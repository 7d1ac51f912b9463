/*
 * Splits ZIP extra fields into ID/length/data blocks, and reads and writes the Zip64 block whose
 * layout follows from which 32/16-bit header fields hold their marker. MarkedFields turns a head
 * into that set of marked fields. Zip64DataSize, ParseZip64Block, ApplyZip64Block and
 * WriteCentralExtra all walk the set in the same order: uncompressed size, compressed size, local
 * header offset, disk start. Because of that shared order, the computed size, the bytes read and
 * the bytes written line up. CentralExtraLength must count exactly what WriteCentralExtra writes:
 * the rebuilt Zip64 block plus each non-Zip64 block with its 4-byte header.
 */
#include "archive/format/extra_field.h"

#include <limits>

#include "archive/format/record_errors.h"
#include "archive/format/zip_format.h"

namespace parcelo {
namespace {

// Largest value the signed 64-bit fields of TDirItem can hold; anything above it would turn
// negative on the cast.
constexpr uint64_t kMaxSigned64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// Data bytes of the Zip64 block for `fields`, in block order.
size_t Zip64DataSize(TZip64Fields fields) {
    // Each marked field adds its width and unmarked ones add nothing. A total of 0 therefore means
    // no Zip64 block at all, which Zip64BlockSize and WriteCentralExtra both test.
    return (fields.UncompressedSize ? zip::kZip64ValueSize : 0) +
           (fields.CompressedSize ? zip::kZip64ValueSize : 0) +
           (fields.LocalHeaderOffset ? zip::kZip64ValueSize : 0) +
           (fields.DiskStart ? zip::kZip64DiskSize : 0);
}

// Takes a 64-bit value read from a block into a signed field when it is there and fits.
bool TakeSigned(const std::optional<uint64_t>& value, int64_t& field) {
    // On failure `field` is left untouched, so the -1 that DecodeCentralHeader puts there
    // beforehand survives as "unknown".
    if (!value || *value > kMaxSigned64) return false;
    field = static_cast<int64_t>(*value);
    return true;
}

void WriteSigned(ByteWriter& out, int64_t value) {
    // The 64-bit field is unsigned on disk, so a negative value has no encoding and is refused
    // before any of its bytes are appended.
    if (value < 0) RaiseUnwritableRecord();
    out.U64(static_cast<uint64_t>(value));
}

}  // namespace

std::vector<TExtraBlock> ParseExtraField(const uint8_t* data, size_t size) {
    std::vector<TExtraBlock> blocks;
    ByteReader field(data, size);
    // Example: a 10-byte field whose block announces 20 bytes. The 4 header bytes are read,
    // leaving 6, so present = 6 and the block is kept with BlockSize 6. Then 0 bytes remain and
    // the loop ends.
    while (field.Remaining() >= zip::kExtraBlockHeaderSize) {
        TExtraBlock block;
        block.BlockId = field.U16();
        const size_t announced = field.U16();
        const size_t present = announced < field.Remaining() ? announced : field.Remaining();
        // present never exceeds the announced 16-bit value, so the cast keeps it whole.
        block.BlockSize = static_cast<uint16_t>(present);
        const uint8_t* bytes = field.Bytes(present);
        block.BlockData.assign(bytes, bytes + present);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

TZip64Values ParseZip64Block(const TExtraBlock& block, TZip64Fields fields) {
    // BlockSize and BlockData agree for parsed blocks; trust the smaller one all the same.
    const size_t size =
        block.BlockSize < block.BlockData.size() ? block.BlockSize : block.BlockData.size();
    ByteReader data(block.BlockData.data(), size);
    // Each value is read from a reader of its own width, so that a short one neither reads
    // past the block nor stops the positions of the values behind it from counting.
    auto value64 = [&data](bool wanted) -> std::optional<uint64_t> {
        if (!wanted) return std::nullopt;
        // Example: a 12-byte block with both sizes marked. The first slot gets 8 bytes, so
        // UncompressedSize is found. The second slot gets only 4, so CompressedSize stays empty.
        ByteReader slot = data.Sub(zip::kZip64ValueSize);
        const uint64_t v = slot.U64();
        return slot.Ok() ? std::optional<uint64_t>(v) : std::nullopt;
    };
    TZip64Values values;
    values.UncompressedSize = value64(fields.UncompressedSize);
    values.CompressedSize = value64(fields.CompressedSize);
    values.LocalHeaderOffset = value64(fields.LocalHeaderOffset);
    if (fields.DiskStart) {
        ByteReader slot = data.Sub(zip::kZip64DiskSize);
        const uint16_t disk = slot.U16();
        // The disk number is read as 16 bits from the start of its slot; it is reported only when
        // the slot held those bytes.
        if (slot.Ok()) values.DiskStart = disk;
    }
    return values;
}

TZip64Fields MarkedFields(const TDirItemHead& head) {
    TZip64Fields fields;
    // A field equal to its marker counts as marked whatever the true value is, so a genuine
    // 0xFFFFFFFF must also have been written as marker plus Zip64 value.
    fields.UncompressedSize = head.UncompressedSize == zip::kMarker32;
    fields.CompressedSize = head.CompressedSize == zip::kMarker32;
    fields.LocalHeaderOffset = head.LocalHeaderOffset == zip::kMarker32;
    fields.DiskStart = head.DiskStart == zip::kMarker16;
    return fields;
}

bool ApplyZip64Block(const TExtraBlock& block, TDirItem& item) {
    const TZip64Fields fields = MarkedFields(item);
    const TZip64Values values = ParseZip64Block(block, fields);
    bool complete = true;
    if (fields.UncompressedSize) {
        // `&=` does not short-circuit, so a missing value earlier in the block does not stop later
        // values from being taken.
        complete &= TakeSigned(values.UncompressedSize, item.UncompressedSize64);
    }
    if (fields.CompressedSize) {
        complete &= TakeSigned(values.CompressedSize, item.CompressedSize64);
    }
    if (fields.LocalHeaderOffset) {
        complete &= TakeSigned(values.LocalHeaderOffset, item.LocalHeaderOffset64);
    }
    if (fields.DiskStart) {
        // DiskStart32 changes only when the block really held the disk number.
        if (values.DiskStart) item.DiskStart32 = *values.DiskStart;
        complete &= values.DiskStart.has_value();
    }
    return complete;
}

size_t Zip64BlockSize(const TDirItemHead& head) {
    const size_t data = Zip64DataSize(MarkedFields(head));
    return data ? zip::kExtraBlockHeaderSize + data : 0;
}

size_t CentralExtraLength(const TDirItem& item) {
    size_t length = Zip64BlockSize(item);
    // A Zip64 block kept in ExtraFields is skipped because WriteCentralExtra rebuilds it from the
    // current values; counting it as well would make the length disagree with the bytes written.
    for (const TExtraBlock& block : item.ExtraFields) {
        if (block.BlockId != zip::kZip64BlockId) {
            length += zip::kExtraBlockHeaderSize + block.BlockData.size();
        }
    }
    return length;
}

void WriteCentralExtra(const TDirItem& item, ByteWriter& out) {
    const TZip64Fields fields = MarkedFields(item);
    // The block is built from the item's current 64-bit fields, so a parsed Zip64 block that is
    // now stale never reaches the output.
    if (const size_t data = Zip64DataSize(fields)) {
        out.U16(zip::kZip64BlockId);
        out.U16(static_cast<uint16_t>(data));
        if (fields.UncompressedSize) WriteSigned(out, item.UncompressedSize64);
        if (fields.CompressedSize) WriteSigned(out, item.CompressedSize64);
        if (fields.LocalHeaderOffset) WriteSigned(out, item.LocalHeaderOffset64);
        if (fields.DiskStart) out.U32(item.DiskStart32);
    }
    // The data's own length is written, so a BlockSize that disagrees cannot misalign the
    // blocks behind it.
    for (const TExtraBlock& block : item.ExtraFields) {
        if (block.BlockId == zip::kZip64BlockId) continue;
        // The check comes before the block header is appended, so an oversized block raises
        // without writing its ID.
        if (block.BlockData.size() > zip::kMaxFieldLength) RaiseUnwritableRecord();
        out.U16(block.BlockId);
        out.U16(static_cast<uint16_t>(block.BlockData.size()));
        out.Bytes(block.BlockData);
    }
}

}  // namespace parcelo
