// Signatures, fixed record sizes, field offsets and the values this engine writes into ZIP
// records. Every magic number of the container format lives here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parcelo::zip {

// Record signatures (little-endian: 0x04034B50 is the byte sequence 50 4B 03 04).
inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr uint32_t kEndRecordSignature = 0x06054B50;
inline constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074B50;

// Every record starts with its 4-byte signature (a data descriptor may go without).
inline constexpr size_t kSignatureSize = 4;

// Fixed part of each record, in bytes (names, extra fields and comments follow it).
inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;
inline constexpr size_t kZip64EndRecordSize = 56;
inline constexpr size_t kZip64LocatorSize = 20;
inline constexpr size_t kDataDescriptorSize = 16;       // with its signature
inline constexpr size_t kZip64DataDescriptorSize = 24;  // with its signature, 8-byte sizes

// Field offsets of the local file header.
namespace local {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionNeeded = 4;
inline constexpr size_t kFlags = 6;
inline constexpr size_t kMethod = 8;
inline constexpr size_t kModTime = 10;
inline constexpr size_t kModDate = 12;
inline constexpr size_t kCrc32 = 14;
inline constexpr size_t kCompressedSize = 18;
inline constexpr size_t kUncompressedSize = 22;
inline constexpr size_t kNameLength = 26;
inline constexpr size_t kExtraLength = 28;
}  // namespace local

// Field offsets of the central directory header (the head of TDirItem).
namespace central {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionMadeBy = 4;
inline constexpr size_t kVersionNeeded = 6;
inline constexpr size_t kFlags = 8;
inline constexpr size_t kMethod = 10;
inline constexpr size_t kModTime = 12;
inline constexpr size_t kModDate = 14;
inline constexpr size_t kCrc32 = 16;
inline constexpr size_t kCompressedSize = 20;
inline constexpr size_t kUncompressedSize = 24;
inline constexpr size_t kNameLength = 28;
inline constexpr size_t kExtraLength = 30;
inline constexpr size_t kCommentLength = 32;
inline constexpr size_t kDiskStart = 34;
inline constexpr size_t kInternalAttributes = 36;
inline constexpr size_t kExternalAttributes = 38;
inline constexpr size_t kLocalHeaderOffset = 42;
}  // namespace central

// Field offsets of the end of central directory record.
namespace end_record {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kDiskNumber = 4;
inline constexpr size_t kDirStartDisk = 6;
inline constexpr size_t kEntriesOnDisk = 8;
inline constexpr size_t kTotalEntries = 10;
inline constexpr size_t kDirSize = 12;
inline constexpr size_t kDirOffset = 16;
inline constexpr size_t kCommentLength = 20;
}  // namespace end_record

// Field offsets of the Zip64 end of central directory record.
namespace zip64_end {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kRecordSize = 4;
inline constexpr size_t kVersionMadeBy = 12;
inline constexpr size_t kVersionNeeded = 14;
inline constexpr size_t kDiskNumber = 16;
inline constexpr size_t kDirStartDisk = 20;
inline constexpr size_t kEntriesOnDisk = 24;
inline constexpr size_t kTotalEntries = 32;
inline constexpr size_t kDirSize = 40;
inline constexpr size_t kDirOffset = 48;
}  // namespace zip64_end

// Field offsets of the Zip64 end of central directory locator.
namespace zip64_locator {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kZip64EndDisk = 4;
inline constexpr size_t kZip64EndOffset = 8;
inline constexpr size_t kTotalDisks = 16;
}  // namespace zip64_locator

// Field offsets of the data descriptor (with its optional signature present).
namespace data_descriptor {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kCrc32 = 4;
inline constexpr size_t kCompressedSize = 8;
inline constexpr size_t kUncompressedSize = 12;
}  // namespace data_descriptor

// "The value is in the Zip64 block" markers, and the largest values the 16/32-bit fields
// hold directly.
inline constexpr uint32_t kMarker32 = 0xFFFFFFFF;
inline constexpr uint16_t kMarker16 = 0xFFFF;

// Extra-field blocks: a 2-byte ID and a 2-byte data size in front of the data.
inline constexpr size_t kExtraBlockHeaderSize = 4;
inline constexpr uint16_t kZip64BlockId = 0x0001;
inline constexpr size_t kZip64ValueSize = 8;       // a size or an offset in a Zip64 block
inline constexpr size_t kZip64DiskSize = 4;        // the disk number start in a Zip64 block
inline constexpr size_t kMaxFieldLength = 0xFFFF;  // longest name, extra field or comment
// The local Zip64 block: header plus both sizes (uncompressed, then compressed).
inline constexpr uint16_t kLocalZip64DataSize = 16;
inline constexpr size_t kLocalZip64ExtraSize = kExtraBlockHeaderSize + kLocalZip64DataSize;

// Version values ("version made by" and "version needed to extract").
inline constexpr uint16_t kVersionOemNames = 0x0014;   // 2.0, host byte 0 (MS-DOS)
inline constexpr uint16_t kVersionAnsiNames = 0x0B14;  // 2.0, host byte 11
inline constexpr uint16_t kVersionZip64 = 0x002D;      // 4.5, host byte 0

// What the Zip64 end record holds after its first 12 bytes, and the disk count of a
// single-file archive.
inline constexpr uint64_t kZip64EndRemainingSize = kZip64EndRecordSize - 12;
inline constexpr uint32_t kSingleDiskCount = 1;

// General purpose bit flags.
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagFolder = 0x0002;  // what this engine writes for folder entries
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;  // never written by this engine

// Compression methods.
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;
inline constexpr uint16_t kMethodDeflate64 = 9;

// Windows file attributes as kept in the external attributes.
inline constexpr uint32_t kAttrFolder = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;

}  // namespace parcelo::zip
