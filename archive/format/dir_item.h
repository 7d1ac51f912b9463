// One entry of an archive's directory: the 46-byte central directory header (the head) plus
// the fields that exist in memory only (the tail).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/core/types.h"
#include "archive/format/zip_format.h"

namespace parcelo {

// The head has exactly the order and widths of the central directory file header. It is never
// read from disk as raw memory: the record codecs encode and decode it field by field,
// little-endian, so the layout below documents the record and the static_assert keeps it honest.
#pragma pack(push, 1)
struct TDirItemHead {
    uint32_t Signature = 0;  // 0x02014B50; taken as found when read, never checked
    uint16_t VersionMadeBy = 0;
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;    // general purpose bit flags
    uint16_t Method = 0;   // 0 stored, 8 deflate
    uint16_t ModTime = 0;  // MS-DOS time
    uint16_t ModDate = 0;  // MS-DOS date
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;    // 0xFFFFFFFF: CompressedSize64 holds it
    uint32_t UncompressedSize = 0;  // 0xFFFFFFFF: UncompressedSize64 holds it
    uint16_t NameLength = 0;        // bytes of the encoded name in the archive
    uint16_t ExtraLength = 0;       // recomputed whenever the directory is written
    uint16_t CommentLength = 0;
    uint16_t DiskStart = 0;  // 0xFFFF: DiskStart32 holds it
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;  // Windows file attributes (0x10 folder, 0x20 archive)
    uint32_t LocalHeaderOffset = 0;   // from the archive stream's first byte; 0xFFFFFFFF: 64-bit
};
#pragma pack(pop)
static_assert(sizeof(TDirItemHead) == zip::kCentralHeaderSize,
              "the head is the 46-byte central directory header");

// One extra-field block; the entry that holds it owns its bytes.
struct TExtraBlock {
    uint16_t BlockId = 0;
    uint16_t BlockSize = 0;  // equals BlockData.size()
    std::vector<uint8_t> BlockData;
};

struct TDirItem : TDirItemHead {
    std::string StoredName;                // ANSI, "/" between folders, folders end in "/"
    std::string EntryComment;              // bytes as held, no code-page conversion
    std::vector<TExtraBlock> ExtraFields;  // central extra blocks in archive order
    bool UsesZip64 = false;
    int64_t UncompressedSize64 = 0;   // valid when UncompressedSize == 0xFFFFFFFF
    int64_t CompressedSize64 = 0;     // valid when CompressedSize == 0xFFFFFFFF
    int64_t LocalHeaderOffset64 = 0;  // valid when LocalHeaderOffset == 0xFFFFFFFF
    uint32_t DiskStart32 = 0;         // valid when DiskStart == 0xFFFF
    bool Marked = false;              // pending change in the running batch
    std::string PendingPassword;
    bool Selected = false;         // chosen by the running extraction
    std::string SourceFileName;    // full path of the file supplying new data
    int64_t SourceSizeFound = -1;  // its size when it was found; -1 when not known
    uint8_t PendingMode = 0;       // compression mode 0..9 for the pending change
    TZAProcessOperation PendingOperation = poAdd;
};

}  // namespace parcelo
