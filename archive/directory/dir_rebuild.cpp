// TZADirManager: a directory rebuilt from the local headers, for an archive whose central
// directory is missing or unreadable.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/directory/signature_search.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/dos_time.h"
#include "archive/format/extra_field.h"
#include "archive/format/stored_name.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"

namespace parcelo {
namespace {

// The forward searches read this much at a time.
constexpr size_t kLocalSearchChunk = 65535;
// A local extra field longer than this marks a false header (bytes inside entry data).
constexpr uint16_t kMaxLocalExtraLength = 260;
constexpr uint64_t kMaxSigned64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// Whether `method` is one the ZIP format defines (0 to 20 but 11, 13, 15 and 17, and 93 to 99),
// whether or not this engine decodes it.
bool KnownMethod(uint16_t method) {
    if (method <= 20) return ((0x0002A800u >> method) & 1) == 0;
    return method >= 93 && method <= 99;
}

// Whether a local header signature at `p` starts a header that can be an entry's: a name that
// is all there, an extra field of at most 260 bytes, sizes whose values are there and whose
// data fits in the file, a date and time that exist, and a method the ZIP format knows.
// Bytes inside other data (an installer stub's code, compressed data, garbage) seldom pass.
bool Plausible(const TLocalFileHeader& local, const TLocalSizes& sizes, bool nameThere, int64_t p,
               int64_t size) {
    const int64_t dataStart =
        p + static_cast<int64_t>(zip::kLocalHeaderSize) + local.NameLength + local.ExtraLength;
    return local.NameLength > 0 && nameThere && local.ExtraLength <= kMaxLocalExtraLength &&
           sizes.Complete && dataStart <= size &&
           sizes.Compressed <= static_cast<uint64_t>(size - dataStart) &&
           sizes.Uncompressed <= kMaxSigned64 && KnownMethod(local.Method) &&
           FromDosDateTime({local.ModTime, local.ModDate}).has_value();
}

// Whether a local extra field carries a Zip64 block.
bool HasZip64Block(const uint8_t* extra, size_t size) {
    for (const TExtraBlock& block : ParseExtraField(extra, size)) {
        if (block.BlockId == zip::kZip64BlockId) return true;
    }
    return false;
}

}  // namespace

void TZADirManager::RebuildDirectory() {
    FDir.ClearEntries();
    FHealth = dhRebuilt;
    if (MultiVolume()) throw EZAException::Create(kNativeRebuildMultiVolume);
    ScanLocalHeaders();
    FDirStart = FStream->Size();
}

// The next local header signature at or after `from` that has a whole 30-byte header
// behind it; none at the end of the stream.
std::optional<int64_t> TZADirManager::NextLocalHeader(TSignatureScanner& scanner, int64_t from) {
    const int64_t size = FStream->Size();
    const std::optional<int64_t> p = scanner.Find(from, size);
    if (!p || size - *p < static_cast<int64_t>(zip::kLocalHeaderSize)) return std::nullopt;
    return p;
}

// Takes CRC-32 and sizes from the first data descriptor at or after `from`, when one with
// all its bytes is there (24 of them for an entry with Zip64 values, else 16). Returns
// whether one was taken.
bool TZADirManager::FindDataDescriptor(TSignatureScanner& scanner, int64_t from, bool zip64,
                                       TDirItem& item) {
    const int64_t size = FStream->Size();
    const std::optional<int64_t> q = scanner.Find(from, size);
    const size_t length = zip64 ? zip::kZip64DataDescriptorSize : zip::kDataDescriptorSize;
    if (!q || size - *q < static_cast<int64_t>(length)) return false;
    uint8_t bytes[zip::kZip64DataDescriptorSize];
    ReadExactlyAt(*FStream, *q, bytes, length);
    ByteReader in(bytes, length);
    in.Skip(zip::data_descriptor::kCrc32);
    const uint32_t crc = in.U32();
    const uint64_t compressed = zip64 ? in.U64() : in.U32();
    const uint64_t uncompressed = zip64 ? in.U64() : in.U32();
    if (compressed > kMaxSigned64 || uncompressed > kMaxSigned64) return false;
    item.Crc32 = crc;
    SetEntrySizes(item, static_cast<int64_t>(compressed), static_cast<int64_t>(uncompressed),
                  false);
    return true;
}

// Appends one entry for every local header signature in the stream that reads as a
// plausible header (Plausible). Raises native code 35 when none does.
void TZADirManager::ScanLocalHeaders() {
    const bool oem = OemFileNames();
    const int64_t size = FStream->Size();
    TSignatureScanner headers(*FStream, zip::kLocalHeaderSignature, kLocalSearchChunk);
    TSignatureScanner descriptors(*FStream, zip::kDataDescriptorSignature, kLocalSearchChunk);
    for (std::optional<int64_t> p = NextLocalHeader(headers, 0); p;
         p = NextLocalHeader(headers, *p + 4)) {
        uint8_t fixed[zip::kLocalHeaderSize];
        ReadExactlyAt(*FStream, *p, fixed, sizeof fixed);
        ByteReader in(fixed, sizeof fixed);
        TLocalFileHeader local;
        DecodeLocalHeader(in, local);
        // Name and extra field, as far as the stream has them.
        const int64_t behind = *p + static_cast<int64_t>(sizeof fixed);
        const size_t wanted = size_t{local.NameLength} + local.ExtraLength;
        std::vector<uint8_t> tail(static_cast<size_t>(std::min<int64_t>(wanted, size - behind)));
        tail.resize(ReadAt(*FStream, behind, tail.data(), tail.size()));
        const bool nameThere = tail.size() >= local.NameLength;
        const uint8_t* extra = nameThere ? tail.data() + local.NameLength : nullptr;
        const size_t extraThere = nameThere ? tail.size() - local.NameLength : 0;

        // Zip64 sizes are taken from the local extra field, so that a large entry is not
        // refused for the marker in its 32-bit field.
        const TLocalSizes sizes = LocalSizes(local, extra, extraThere);
        if (!Plausible(local, sizes, nameThere, *p, size)) continue;
        if (FDir.EntryCount() == std::numeric_limits<int32_t>::max()) break;

        TDirItem item;
        item.Signature = zip::kCentralHeaderSignature;
        item.VersionMadeBy = local.VersionNeeded;
        item.VersionNeeded = local.VersionNeeded;
        item.Flags = local.Flags;
        item.Method = local.Method;
        item.ModTime = local.ModTime;
        item.ModDate = local.ModDate;
        item.Crc32 = local.Crc32;
        SetEntrySizes(item, static_cast<int64_t>(sizes.Compressed),
                      static_cast<int64_t>(sizes.Uncompressed), false);
        SetEntryLocalHeaderOffset(item, *p, false);
        // The blocks of the local extra field are not kept; the length is recomputed when the
        // directory is written.
        item.ExtraLength = local.ExtraLength;
        std::string name;
        {
            const auto* bytes = reinterpret_cast<const char*>(tail.data());
            const void* zero = std::memchr(bytes, 0, local.NameLength);
            // Cut at a zero byte like a central name; NameLength counts the bytes kept.
            item.NameLength = static_cast<uint16_t>(zero ? static_cast<const char*>(zero) - bytes
                                                         : local.NameLength);
            name = DecodeStoredName(std::string_view(bytes, local.NameLength), oem,
                                    (local.Flags & zip::kFlagUtf8) != 0);
        }
        // An entry without data is a folder only when its name ends in "/": an empty file
        // stays a file.
        const bool noData = sizes.Uncompressed == 0 && !(local.Flags & zip::kFlagDataDescriptor);
        const bool folder = noData && !name.empty() && name.back() == '/';
        item.StoredName = std::move(name);
        item.ExternalAttributes = folder ? zip::kAttrFolder : zip::kAttrArchive;
        if (local.Flags & zip::kFlagDataDescriptor) {
            FindDataDescriptor(descriptors, *p, HasZip64Block(extra, extraThere), item);
        }
        const int32_t i = FDir.EntryCount();
        FDir.Resize(i + 1);
        FDir.SetEntry(i, std::move(item));
    }
    if (FDir.EntryCount() == 0) throw EZAException::Create(kNativeNoLocalHeader);
}

}  // namespace parcelo
