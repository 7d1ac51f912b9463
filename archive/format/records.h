// Encoders and decoders of the ZIP records: local file header, central directory header,
// end of central directory record, Zip64 end record and locator, data descriptor; and the
// marker rules by which 64-bit sizes and offsets go into 32-bit fields.
//
// Decoders take a ByteReader positioned at the record and return false when the record runs
// past the reader's bytes (the reader is then failed). They check no signature and no value:
// what a field holds is the caller's to judge. Encoders append to a ByteWriter and, when they
// raise, append nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/format/byte_cursor.h"
#include "archive/format/dir_item.h"
#include "archive/format/zip_format.h"

namespace parcelo {

// ---- Entry values and the marker rules ----

// The version value of an entry this engine creates: 0x002D for a Zip64 entry, else 0x0014
// with OEM names and 0x0B14 with ANSI names.
uint16_t EntryVersion(bool oemFileNames, bool zip64);

// The Windows attributes of an entry. Only an archive made on MS-DOS, OS/2 or Windows (the
// upper byte of version made by 0, 6, 10, 11 or 14) holds them in its external attributes,
// and so does any entry without a Unix mode in their upper half; elsewhere the low byte means
// nothing (Unix tools leave 0xFF there) and the Unix mode tells: a folder (0x10) or a file
// (0x20), read-only (0x01) when no write bit is set.
uint32_t EntryAttributes(const TDirItem& item);

// The entry is a folder: the folder bit of its Windows attributes.
inline bool IsFolderEntry(const TDirItem& item) {
    return (EntryAttributes(item) & zip::kAttrFolder) != 0;
}

// The true sizes, offset and disk of an entry: the 64-bit field when the 32/16-bit field holds
// its marker, else the 32/16-bit field.
int64_t EntryUncompressedSize(const TDirItem& item);
int64_t EntryCompressedSize(const TDirItem& item);
int64_t EntryLocalHeaderOffset(const TDirItem& item);
uint32_t EntryDiskStart(const TDirItem& item);

// Stores both sizes of an entry. When either is 0xFFFFFFFF or more, or `forceZip64` (Zip64Mode
// zmAlways), both 32-bit fields get the marker and the 64-bit fields carry the sizes; this
// also sets UsesZip64 (which it never clears). Raises EZAException (native code 46) for a
// negative size.
void SetEntrySizes(TDirItem& item, int64_t compressed, int64_t uncompressed, bool forceZip64);

// Stores the position of an entry's local header: the marker in the 32-bit field when it is
// 0xFFFFFFFF or more or `forceZip64`, and then UsesZip64. Raises as SetEntrySizes.
void SetEntryLocalHeaderOffset(TDirItem& item, int64_t offset, bool forceZip64);

// ---- Local file header ----

// The 30 fixed bytes of a local file header, fields as found.
struct TLocalFileHeader {
    uint32_t Signature = zip::kLocalHeaderSignature;
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t ModTime = 0;
    uint16_t ModDate = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t NameLength = 0;
    uint16_t ExtraLength = 0;
};

// Whether the local header of `item` carries the 20-byte Zip64 extra field: when either of
// its size fields holds the marker. Both sizes then go into the block and both local fields
// hold the marker, as the ZIP format asks of a local Zip64 block.
bool LocalHeaderHasZip64(const TDirItemHead& head);

// Bytes from the local header's first byte to the entry's data: 30 + name + extra field.
uint64_t LocalHeaderLength(const TDirItemHead& head, size_t encodedNameLength);

// Appends the local header of `item` with the name bytes `encodedName` (already encoded by
// EncodeStoredName). Version needed, flags, method, time, date and CRC come from the head.
// Raises EZAException (native code 46) for a name longer than 65535 bytes or a negative size.
void EncodeLocalHeader(const TDirItem& item, std::string_view encodedName, ByteWriter& out);

// Reads the 30 fixed bytes of a local header.
bool DecodeLocalHeader(ByteReader& in, TLocalFileHeader& header);

// The sizes of a local header, the Zip64 values of its extra field taken by the marker rules.
struct TLocalSizes {
    uint64_t Compressed = 0;
    uint64_t Uncompressed = 0;
    bool Complete = true;  // false: a marked size has no value in the extra field
};

// Resolves the sizes of `header` from its fields and its extra field (`extra`, the
// ExtraLength bytes behind the name).
TLocalSizes LocalSizes(const TLocalFileHeader& header, const uint8_t* extra, size_t extraSize);

// ---- Central directory header ----

// Appends the central header of `item`: the head, the encoded name, the central extra field
// (WriteCentralExtra) and the entry comment. The three length fields are written from what
// follows them (the name bytes, the extra field built now, EntryComment), so the record is
// always consistent with itself; the signature is always 0x02014B50. Raises EZAException
// (native code 46) when a length exceeds 65535 or a marked 64-bit value is negative.
void EncodeCentralHeader(const TDirItem& item, bool oemFileNames, ByteWriter& out);

// Reads the 46-byte head of a central header into `head`.
bool DecodeCentralHead(ByteReader& in, TDirItemHead& head);

// Reads a whole central header into `item`: the head; the name (DecodeStoredName); the extra
// field into ExtraFields, with any Zip64 block applied (ApplyZip64Block) and kept in the list,
// UsesZip64 telling whether there was one; the comment. A size or offset whose field holds the
// marker and that no Zip64 block gives (missing, or above the signed 64-bit range) becomes -1:
// unknown, never 0. The rest of `item` is left as it is.
bool DecodeCentralHeader(ByteReader& in, bool oemFileNames, TDirItem& item);

// Some size or offset of `item` is unknown (-1, see DecodeCentralHeader).
inline bool HasUnknownZip64Value(const TDirItem& item) {
    return EntryCompressedSize(item) < 0 || EntryUncompressedSize(item) < 0 ||
           EntryLocalHeaderOffset(item) < 0;
}

// ---- End of central directory record ----

struct TEndRecord {
    uint32_t Signature = zip::kEndRecordSignature;
    uint16_t DiskNumber = 0;
    uint16_t DirStartDisk = 0;
    uint16_t EntriesOnDisk = 0;
    uint16_t TotalEntries = 0;
    uint32_t DirSize = 0;
    uint32_t DirOffset = 0;
    uint16_t CommentLength = 0;
};

// The end record this engine writes for a single-file archive: entry counts of 65535 or more
// become 0xFFFF, a directory size or offset of 0xFFFFFFFF or more becomes 0xFFFFFFFF.
TEndRecord MakeEndRecord(uint64_t entryCount, uint64_t dirSize, uint64_t dirOffset);

// Whether the Zip64 end record and locator are written: the position after the central
// directory has reached 0xFFFFFFFF or the entry count is 65535 or more.
bool NeedsZip64EndRecords(uint64_t positionAfterDirectory, uint64_t entryCount);

// Appends the 22 bytes and `comment`; the comment length field is the comment's length.
// Raises EZAException (native code 46) for a comment longer than 65535 bytes.
void EncodeEndRecord(const TEndRecord& record, std::string_view comment, ByteWriter& out);

// Reads the 22 bytes and then CommentLength comment bytes.
bool DecodeEndRecord(ByteReader& in, TEndRecord& record, std::string& comment);

// ---- Zip64 end of central directory record and locator ----

struct TZip64EndRecord {
    uint32_t Signature = zip::kZip64EndRecordSignature;
    uint64_t RecordSize = zip::kZip64EndRemainingSize;
    uint16_t VersionMadeBy = zip::kVersionZip64;
    uint16_t VersionNeeded = zip::kVersionZip64;
    uint32_t DiskNumber = 0;
    uint32_t DirStartDisk = 0;
    uint64_t EntriesOnDisk = 0;
    uint64_t TotalEntries = 0;
    uint64_t DirSize = 0;
    uint64_t DirOffset = 0;
};

// The Zip64 end record this engine writes for a single-file archive.
TZip64EndRecord MakeZip64EndRecord(uint64_t entryCount, uint64_t dirSize, uint64_t dirOffset);

// Appends the 56 bytes; no extensible data follows.
void EncodeZip64EndRecord(const TZip64EndRecord& record, ByteWriter& out);
// Reads 56 bytes; any extensible data behind them is not read.
bool DecodeZip64EndRecord(ByteReader& in, TZip64EndRecord& record);

struct TZip64Locator {
    uint32_t Signature = zip::kZip64LocatorSignature;
    uint32_t Zip64EndDisk = 0;
    uint64_t Zip64EndOffset = 0;
    uint32_t TotalDisks = zip::kSingleDiskCount;
};

void EncodeZip64Locator(const TZip64Locator& locator, ByteWriter& out);
bool DecodeZip64Locator(ByteReader& in, TZip64Locator& locator);

// ---- Data descriptor (with its signature) ----

struct TDataDescriptor {
    uint32_t Signature = zip::kDataDescriptorSignature;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
};

// The engine never writes a data descriptor; the encoder makes archives of other tools in
// tests.
void EncodeDataDescriptor(const TDataDescriptor& descriptor, ByteWriter& out);
bool DecodeDataDescriptor(ByteReader& in, TDataDescriptor& descriptor);

}  // namespace parcelo
