/*
 * Encodes and decodes the fixed ZIP records and holds the rules by which an entry's 64-bit sizes
 * and offset are split into 32-bit fields plus a marker. Each fixed-layout record has one field
 * list (Fields), which FieldReader walks to decode and FieldWriter walks to encode, so its layout
 * is stated once. SetEntrySizes and SetEntryLocalHeaderOffset store values and markers that the
 * Entry getters read back, as do the Zip64 routines of extra_field.cpp. The encoders resolve
 * lengths and values that can be refused before appending. The central header is assembled in its
 * own buffer and appended at the end.
 */
#include "archive/format/records.h"

#include <vector>

#include "archive/format/extra_field.h"
#include "archive/format/record_errors.h"
#include "archive/format/stored_name.h"

namespace parcelo {
namespace {

// The 32-bit field for a value: the value itself, or the marker when it does not fit or the
// entry is forced into Zip64.
uint32_t Field32(uint64_t value, bool forceZip64) {
    // `>=` also marks a value exactly equal to the marker, which could otherwise not be told apart
    // from one. Example: 5,000,000,000 becomes the marker, while 1,000 is stored as is.
    return forceZip64 || value >= zip::kMarker32 ? zip::kMarker32 : static_cast<uint32_t>(value);
}

// The 16-bit length field for `length` bytes; refuses what it cannot hold.
uint16_t LengthField(size_t length) {
    // Refusing here avoids a wrapped length: a 65,536-byte name would otherwise be announced as 0.
    if (length > zip::kMaxFieldLength) RaiseUnwritableRecord();
    return static_cast<uint16_t>(length);
}

uint64_t NonNegative(int64_t value) {
    if (value < 0) RaiseUnwritableRecord();
    return static_cast<uint64_t>(value);
}

// One list of a record's fields, in record order, serves both directions: FieldReader fills
// the fields, FieldWriter appends them.
struct FieldReader {
    ByteReader& in;
    // Each overload picks its read width from the type of the field passed in, so the declared
    // types in the record struct fix the on-disk layout.
    void operator()(uint16_t& v) { v = in.U16(); }
    void operator()(uint32_t& v) { v = in.U32(); }
    void operator()(uint64_t& v) { v = in.U64(); }
};

struct FieldWriter {
    ByteWriter& out;
    void operator()(uint16_t v) { out.U16(v); }
    void operator()(uint32_t v) { out.U32(v); }
    void operator()(uint64_t v) { out.U64(v); }
};

template <class Io>
void Fields(Io& io, TLocalFileHeader& h) {
    // The calls are joined by the built-in comma operator, which runs them left to right; that
    // order is the record order for both reading and writing.
    io(h.Signature), io(h.VersionNeeded), io(h.Flags), io(h.Method), io(h.ModTime);
    io(h.ModDate), io(h.Crc32), io(h.CompressedSize), io(h.UncompressedSize);
    io(h.NameLength), io(h.ExtraLength);
}

template <class Io>
void Fields(Io& io, TEndRecord& r) {
    io(r.Signature), io(r.DiskNumber), io(r.DirStartDisk), io(r.EntriesOnDisk);
    io(r.TotalEntries), io(r.DirSize), io(r.DirOffset), io(r.CommentLength);
}

template <class Io>
void Fields(Io& io, TZip64EndRecord& r) {
    io(r.Signature), io(r.RecordSize), io(r.VersionMadeBy), io(r.VersionNeeded);
    io(r.DiskNumber), io(r.DirStartDisk), io(r.EntriesOnDisk), io(r.TotalEntries);
    io(r.DirSize), io(r.DirOffset);
}

template <class Io>
void Fields(Io& io, TZip64Locator& l) {
    io(l.Signature), io(l.Zip64EndDisk), io(l.Zip64EndOffset), io(l.TotalDisks);
}

template <class Io>
void Fields(Io& io, TDataDescriptor& d) {
    io(d.Signature), io(d.Crc32), io(d.CompressedSize), io(d.UncompressedSize);
}

// Reads a fixed record; false when it runs past the reader's bytes.
template <class R>
bool ReadFields(ByteReader& in, R& record) {
    FieldReader io{in};
    Fields(io, record);
    // A short read leaves the reader failed, so one check at the end covers every field.
    return in.Ok();
}

// Appends a fixed record, its signature always the record's own.
template <class R>
void WriteFields(ByteWriter& out, R record, uint32_t signature) {
    // The record is taken by value, so overwriting its signature leaves the caller's copy alone
    // and never emits a signature that was decoded wrongly.
    record.Signature = signature;
    FieldWriter io{out};
    Fields(io, record);
}

}  // namespace

uint16_t EntryVersion(bool oemFileNames, bool zip64) {
    if (zip64) return zip::kVersionZip64;
    return oemFileNames ? zip::kVersionOemNames : zip::kVersionAnsiNames;
}

uint32_t EntryAttributes(const TDirItem& item) {
    // The upper byte of version made by names the host system; the upper 16 bits of the external
    // attributes hold a Unix mode when that host writes one.
    const unsigned host = item.VersionMadeBy >> 8;
    const uint32_t mode = item.ExternalAttributes >> 16;
    if (host == 0 || host == 6 || host == 10 || host == 11 || host == 14 || mode == 0)
        return item.ExternalAttributes;
    // Example: host 3 with external attributes 0x81A40000 gives mode 0100644. Its type bits are
    // not the folder type and its write bits are set, so the result is kAttrArchive alone.
    constexpr uint32_t kTypeMask = 0170000, kFolderType = 0040000, kWriteBits = 0222;
    uint32_t attributes = (mode & kTypeMask) == kFolderType ? zip::kAttrFolder : zip::kAttrArchive;
    if ((mode & kWriteBits) == 0) attributes |= 0x01;
    return attributes;
}

int64_t EntryUncompressedSize(const TDirItem& item) {
    // With the marker in the 32-bit field, the 64-bit field holds the value. After
    // DecodeCentralHeader it may be -1 when no Zip64 block supplied it.
    return item.UncompressedSize == zip::kMarker32 ? item.UncompressedSize64
                                                   : item.UncompressedSize;
}

int64_t EntryCompressedSize(const TDirItem& item) {
    return item.CompressedSize == zip::kMarker32 ? item.CompressedSize64 : item.CompressedSize;
}

int64_t EntryLocalHeaderOffset(const TDirItem& item) {
    return item.LocalHeaderOffset == zip::kMarker32 ? item.LocalHeaderOffset64
                                                    : item.LocalHeaderOffset;
}

uint32_t EntryDiskStart(const TDirItem& item) {
    return item.DiskStart == zip::kMarker16 ? item.DiskStart32 : item.DiskStart;
}

void SetEntrySizes(TDirItem& item, int64_t compressed, int64_t uncompressed, bool forceZip64) {
    // Both sizes move together: the local Zip64 block holds both, and the central header
    // says what the local one says.
    const bool zip64 = forceZip64 || NonNegative(compressed) >= zip::kMarker32 ||
                       NonNegative(uncompressed) >= zip::kMarker32;
    item.CompressedSize = Field32(static_cast<uint64_t>(compressed), zip64);
    item.UncompressedSize = Field32(static_cast<uint64_t>(uncompressed), zip64);
    item.CompressedSize64 = compressed;
    item.UncompressedSize64 = uncompressed;
    if (zip64) item.UsesZip64 = true;
}

void SetEntryLocalHeaderOffset(TDirItem& item, int64_t offset, bool forceZip64) {
    // Field32 decides whether the marker is used, and the next line reads that decision back to
    // set UsesZip64.
    item.LocalHeaderOffset = Field32(NonNegative(offset), forceZip64);
    item.LocalHeaderOffset64 = offset;
    if (item.LocalHeaderOffset == zip::kMarker32) item.UsesZip64 = true;
}

// ---- Local file header ----

bool LocalHeaderHasZip64(const TDirItemHead& head) {
    // A local header has no offset or disk field, so only the two sizes can call for its Zip64
    // block.
    return head.CompressedSize == zip::kMarker32 || head.UncompressedSize == zip::kMarker32;
}

uint64_t LocalHeaderLength(const TDirItemHead& head, size_t encodedNameLength) {
    // Example: a 10-byte name with no marked size gives kLocalHeaderSize + 10.
    return uint64_t{zip::kLocalHeaderSize} + encodedNameLength +
           (LocalHeaderHasZip64(head) ? zip::kLocalZip64ExtraSize : 0);
}

void EncodeLocalHeader(const TDirItem& item, std::string_view encodedName, ByteWriter& out) {
    const bool zip64 = LocalHeaderHasZip64(item);
    const uint16_t nameLength = LengthField(encodedName.size());
    // Both sizes resolved before anything is written, so a refusal appends nothing.
    const uint64_t compressed = NonNegative(EntryCompressedSize(item));
    const uint64_t uncompressed = NonNegative(EntryUncompressedSize(item));
    TLocalFileHeader header;
    header.VersionNeeded = item.VersionNeeded;
    header.Flags = item.Flags;
    header.Method = item.Method;
    header.ModTime = item.ModTime;
    header.ModDate = item.ModDate;
    header.Crc32 = item.Crc32;
    // When either size is marked both fields get the marker, since the local Zip64 block always
    // carries both values.
    header.CompressedSize = zip64 ? zip::kMarker32 : item.CompressedSize;
    header.UncompressedSize = zip64 ? zip::kMarker32 : item.UncompressedSize;
    header.NameLength = nameLength;
    header.ExtraLength = zip64 ? static_cast<uint16_t>(zip::kLocalZip64ExtraSize) : 0;
    WriteFields(out, header, zip::kLocalHeaderSignature);
    out.Text(encodedName);
    if (zip64) {
        out.U16(zip::kZip64BlockId);
        out.U16(zip::kLocalZip64DataSize);
        // Uncompressed comes before compressed, the block order that ParseZip64Block expects when
        // it reads a local header back.
        out.U64(uncompressed);
        out.U64(compressed);
    }
}

bool DecodeLocalHeader(ByteReader& in, TLocalFileHeader& header) { return ReadFields(in, header); }

TLocalSizes LocalSizes(const TLocalFileHeader& header, const uint8_t* extra, size_t extraSize) {
    TLocalSizes sizes;
    sizes.Compressed = header.CompressedSize;
    sizes.Uncompressed = header.UncompressedSize;
    TZip64Fields fields;
    // TLocalFileHeader is not a TDirItemHead, so MarkedFields cannot be used and the two markers
    // are tested here directly.
    fields.UncompressedSize = header.UncompressedSize == zip::kMarker32;
    fields.CompressedSize = header.CompressedSize == zip::kMarker32;
    // Without a marker the extra field is not parsed at all and Complete stays true.
    if (!fields.UncompressedSize && !fields.CompressedSize) return sizes;
    sizes.Complete = false;
    // Each Zip64 block found overwrites the values and Complete of any earlier one, so the last
    // such block decides. If there is none, Complete stays false with the 32-bit markers as sizes.
    for (const TExtraBlock& block : ParseExtraField(extra, extraSize)) {
        if (block.BlockId != zip::kZip64BlockId) continue;
        const TZip64Values values = ParseZip64Block(block, fields);
        if (values.UncompressedSize) sizes.Uncompressed = *values.UncompressedSize;
        if (values.CompressedSize) sizes.Compressed = *values.CompressedSize;
        sizes.Complete = values.UncompressedSize.has_value() == fields.UncompressedSize &&
                         values.CompressedSize.has_value() == fields.CompressedSize;
    }
    return sizes;
}

// ---- Central directory header ----

void EncodeCentralHeader(const TDirItem& item, bool oemFileNames, ByteWriter& out) {
    const std::string name =
        EncodeStoredName(item.StoredName, oemFileNames, (item.Flags & zip::kFlagUtf8) != 0);
    const uint16_t nameLength = LengthField(name.size());
    // CentralExtraLength counts the same blocks WriteCentralExtra will write from this item, so
    // the length field matches the bytes that follow.
    const uint16_t extraLength = LengthField(CentralExtraLength(item));
    const uint16_t commentLength = LengthField(item.EntryComment.size());
    // The record is built aside and appended whole: a refusal halfway appends nothing.
    std::vector<uint8_t> record;
    record.reserve(zip::kCentralHeaderSize + name.size() + extraLength + commentLength);
    ByteWriter w(record);
    w.U32(zip::kCentralHeaderSignature);
    w.U16(item.VersionMadeBy);
    w.U16(item.VersionNeeded);
    w.U16(item.Flags);
    w.U16(item.Method);
    w.U16(item.ModTime);
    w.U16(item.ModDate);
    w.U32(item.Crc32);
    // The 32-bit fields go out as stored, marker or value, which matches the Zip64 block that
    // WriteCentralExtra builds from the same markers.
    w.U32(item.CompressedSize);
    w.U32(item.UncompressedSize);
    w.U16(nameLength);
    w.U16(extraLength);
    w.U16(commentLength);
    w.U16(item.DiskStart);
    w.U16(item.InternalAttributes);
    w.U32(item.ExternalAttributes);
    w.U32(item.LocalHeaderOffset);
    w.Text(name);
    WriteCentralExtra(item, w);
    w.Text(item.EntryComment);
    // Only this call touches `out`, so a refusal anywhere above leaves it unchanged.
    out.Bytes(record);
}

bool DecodeCentralHead(ByteReader& in, TDirItemHead& head) {
    head.Signature = in.U32();
    head.VersionMadeBy = in.U16();
    head.VersionNeeded = in.U16();
    head.Flags = in.U16();
    head.Method = in.U16();
    head.ModTime = in.U16();
    head.ModDate = in.U16();
    head.Crc32 = in.U32();
    head.CompressedSize = in.U32();
    head.UncompressedSize = in.U32();
    head.NameLength = in.U16();
    head.ExtraLength = in.U16();
    head.CommentLength = in.U16();
    head.DiskStart = in.U16();
    head.InternalAttributes = in.U16();
    head.ExternalAttributes = in.U32();
    head.LocalHeaderOffset = in.U32();
    return in.Ok();
}

bool DecodeCentralHeader(ByteReader& in, bool oemFileNames, TDirItem& item) {
    if (!DecodeCentralHead(in, item)) return false;
    // Name, extra field and comment are consumed in record order. Sub moves the reader past the
    // extra bytes before they are parsed.
    const std::string name = in.Text(item.NameLength);
    ByteReader extra = in.Sub(item.ExtraLength);
    item.EntryComment = in.Text(item.CommentLength);
    // One check covers all three reads, and nothing in `item` beyond the head and comment changes
    // when it fails.
    if (!in.Ok()) return false;
    item.StoredName = DecodeStoredName(name, oemFileNames, (item.Flags & zip::kFlagUtf8) != 0);
    item.ExtraFields = ParseExtraField(extra.Bytes(item.ExtraLength), item.ExtraLength);
    // Reset because `item` may hold state from earlier use; only a Zip64 block found below sets it
    // again.
    item.UsesZip64 = false;
    // Unknown until a Zip64 block gives them: a size read as 0 would pass as an empty file.
    const TZip64Fields marked = MarkedFields(item);
    if (marked.UncompressedSize) item.UncompressedSize64 = -1;
    if (marked.CompressedSize) item.CompressedSize64 = -1;
    if (marked.LocalHeaderOffset) item.LocalHeaderOffset64 = -1;
    for (const TExtraBlock& block : item.ExtraFields) {
        if (block.BlockId != zip::kZip64BlockId) continue;
        // The result is not needed here: a value that is not taken keeps the -1 set above. Every
        // Zip64 block is applied in turn.
        ApplyZip64Block(block, item);
        item.UsesZip64 = true;
    }
    return true;
}

// ---- End of central directory record ----

TEndRecord MakeEndRecord(uint64_t entryCount, uint64_t dirSize, uint64_t dirOffset) {
    TEndRecord record;
    const uint16_t count =
        entryCount >= zip::kMarker16 ? zip::kMarker16 : static_cast<uint16_t>(entryCount);
    record.EntriesOnDisk = count;
    record.TotalEntries = count;
    record.DirSize = Field32(dirSize, false);
    record.DirOffset = Field32(dirOffset, false);
    return record;
}

bool NeedsZip64EndRecords(uint64_t positionAfterDirectory, uint64_t entryCount) {
    // Example: 70,000 entries need the Zip64 records even in a small archive.
    return positionAfterDirectory >= zip::kMarker32 || entryCount >= zip::kMarker16;
}

void EncodeEndRecord(const TEndRecord& record, std::string_view comment, ByteWriter& out) {
    TEndRecord r = record;
    // The stored CommentLength is replaced by the real length, so the field always matches the
    // comment appended after it.
    r.CommentLength = LengthField(comment.size());
    WriteFields(out, r, zip::kEndRecordSignature);
    out.Text(comment);
}

bool DecodeEndRecord(ByteReader& in, TEndRecord& record, std::string& comment) {
    // A failed read leaves the reader failed, so the single in.Ok() after the comment reports a
    // failure in either read.
    ReadFields(in, record);
    comment = in.Text(record.CommentLength);
    return in.Ok();
}

// ---- Zip64 end of central directory record and locator ----

TZip64EndRecord MakeZip64EndRecord(uint64_t entryCount, uint64_t dirSize, uint64_t dirOffset) {
    TZip64EndRecord record;
    // In a single-file archive, the entries on this disk are all the entries.
    record.EntriesOnDisk = entryCount;
    record.TotalEntries = entryCount;
    record.DirSize = dirSize;
    record.DirOffset = dirOffset;
    return record;
}

void EncodeZip64EndRecord(const TZip64EndRecord& record, ByteWriter& out) {
    WriteFields(out, record, zip::kZip64EndRecordSignature);
}

bool DecodeZip64EndRecord(ByteReader& in, TZip64EndRecord& record) {
    return ReadFields(in, record);
}

void EncodeZip64Locator(const TZip64Locator& locator, ByteWriter& out) {
    WriteFields(out, locator, zip::kZip64LocatorSignature);
}

bool DecodeZip64Locator(ByteReader& in, TZip64Locator& locator) { return ReadFields(in, locator); }

// ---- Data descriptor ----

void EncodeDataDescriptor(const TDataDescriptor& descriptor, ByteWriter& out) {
    WriteFields(out, descriptor, zip::kDataDescriptorSignature);
}

bool DecodeDataDescriptor(ByteReader& in, TDataDescriptor& descriptor) {
    return ReadFields(in, descriptor);
}

}  // namespace parcelo
