// Archives built in memory with the engine's own record encoders, for tests that need exact
// bytes: entries stored or raw-deflated, an optional stub in front, data descriptors, Zip64
// values and end records, extra blocks, comments, a central record changed after it is made;
// with the positions of every record so that a test can break exactly one field.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/codec/crc32.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/dir_item.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"

namespace parcelo::testing {

using TBytes = std::vector<uint8_t>;

// Raw deflate (no zlib header or trailer) of `data` at `level`. With `syncEvery` the input goes
// in pieces of that size with a sync flush after each, as the entry writer does between blocks.
inline TBytes RawDeflate(const TBytes& data, int level = 6, size_t syncEvery = 0) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    TBytes out(deflateBound(&z, data.size()) + 64 + data.size() / 100);
    z.next_out = out.data();
    size_t pos = 0;
    const size_t piece = syncEvery ? syncEvery : std::max<size_t>(data.size(), 1);
    do {
        const size_t n = std::min(piece, data.size() - pos);
        z.next_in = const_cast<Bytef*>(data.data() + pos);
        z.avail_in = static_cast<uInt>(n);
        pos += n;
        const int flush = pos >= data.size() ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (z.next_out == out.data() + out.size()) {
                const size_t done = out.size();
                out.resize(out.size() * 2);
                z.next_out = out.data() + done;
            }
            z.avail_out = static_cast<uInt>(out.data() + out.size() - z.next_out);
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_END) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("deflate");
            if (z.avail_in == 0 && z.avail_out != 0) break;
        }
    } while (pos < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline constexpr uint16_t kFixtureTime = 0x6DAF;  // 13:45:30
inline constexpr uint16_t kFixtureDate = 0x58B1;  // 2024-05-17

struct TZipEntry {
    // A stored entry with text data, as the directory tests write them.
    TZipEntry(std::string name, const std::string& data, std::string comment = {},
              std::vector<TExtraBlock> extra = {})
        : Name(std::move(name)),
          Data(data.begin(), data.end()),
          Comment(std::move(comment)),
          Extra(std::move(extra)) {}
    // An entry with byte data, deflated unless `method` says otherwise.
    TZipEntry(std::string name, TBytes data, uint16_t method = zip::kMethodDeflate,
              std::optional<uint32_t> attributes = std::nullopt)
        : Name(std::move(name)), Data(std::move(data)), Method(method), Attributes(attributes) {}

    std::string Name;  // stored bytes, taken as they are; a folder ends in '/'
    TBytes Data;       // the entry's content: its sizes and CRC-32
    uint16_t Method = zip::kMethodStored;
    std::optional<uint32_t> Attributes;  // by default a folder's or an archived file's
    uint16_t ModTime = kFixtureTime;
    uint16_t ModDate = kFixtureDate;
    std::string Comment;
    std::vector<TExtraBlock> Extra;  // central blocks besides the Zip64 block
    bool Descriptor = false;         // flag bit 3: zeros in the local header, a descriptor behind
    bool Zip64 = false;              // sizes and offset in Zip64 blocks
    // Bytes written in place of Data's encoding (damaged or foreign compressed data).
    std::optional<TBytes> Written;
};

// Where the records of a built archive lie (positions in the bytes).
struct TZipLayout {
    std::vector<int64_t> LocalHeaders;
    int64_t DirStart = 0;
    int64_t DirSize = 0;
    int64_t Zip64End = -1;
    int64_t Locator = -1;
    int64_t EndRecord = 0;
};

// A copy of a packed head field: gtest binds references, which must not be misaligned.
template <class T>
T Field(T value) {
    return value;
}

inline TExtraBlock Block(uint16_t id, std::vector<uint8_t> data) {
    TExtraBlock block;
    block.BlockId = id;
    block.BlockSize = static_cast<uint16_t>(data.size());
    block.BlockData = std::move(data);
    return block;
}

class TZipBuilder {
  public:
    using TChange = std::function<void(TDirItem&)>;

    // Bytes in front of the archive. With `offsetsCountStub` the stored offsets count them
    // (as after MakeSFX), otherwise they count from the archive's own start.
    TZipBuilder& Stub(TBytes bytes, bool offsetsCountStub) {
        stub_ = std::move(bytes);
        offsetsCountStub_ = offsetsCountStub;
        return *this;
    }
    TZipBuilder& Add(TZipEntry entry) {
        TBytes written = entry.Written                         ? *entry.Written
                         : entry.Method == zip::kMethodDeflate ? RawDeflate(entry.Data)
                                                               : entry.Data;
        entries_.push_back({std::move(entry), std::move(written), {}});
        return *this;
    }
    TZipBuilder& Add(TZipEntry entry, TBytes written) {
        entry.Written = std::move(written);
        return Add(std::move(entry));
    }
    // Changes the central record of the entry added last (its local header stays as made),
    // and the entry Items() gives for it.
    TZipBuilder& Central(TChange change) {
        entries_.back().Changes.push_back(std::move(change));
        return *this;
    }
    TZipBuilder& Comment(std::string comment) {
        comment_ = std::move(comment);
        return *this;
    }
    // Writes the Zip64 end record and locator whatever the entry count.
    TZipBuilder& Zip64EndRecords() {
        zip64End_ = true;
        return *this;
    }

    // The directory entries as the archive stores them (offsets as stored, central changes
    // made).
    std::vector<TDirItem> Items() const {
        std::vector<TDirItem> items;
        int64_t position = static_cast<int64_t>(stub_.size());
        for (const TBuilt& b : entries_) {
            items.push_back(ItemFor(b, position - Shift()));
            for (const TChange& change : b.Changes) change(items.back());
            position += LocalLength(b);
        }
        return items;
    }

    TBytes Build(TZipLayout* layout = nullptr) const {
        TZipLayout where;
        TBytes bytes = stub_;
        ByteWriter out(bytes);
        const std::vector<TDirItem> items = Items();
        for (const TBuilt& b : entries_) {
            const TZipEntry& e = b.Entry;
            const int64_t at = static_cast<int64_t>(bytes.size());
            where.LocalHeaders.push_back(at);
            TDirItem local = ItemFor(b, at - Shift());
            const uint32_t crc = local.Crc32;
            const auto packed = static_cast<uint64_t>(b.Written.size());
            if (e.Descriptor) {
                local.Crc32 = 0;
                SetEntrySizes(local, 0, 0, e.Zip64);
            }
            EncodeLocalHeader(local, e.Name, out);
            out.Bytes(b.Written);
            if (e.Descriptor && e.Zip64) {
                // With Zip64 values the descriptor's sizes take 8 bytes each.
                out.U32(zip::kDataDescriptorSignature);
                out.U32(crc);
                out.U64(packed);
                out.U64(e.Data.size());
            } else if (e.Descriptor) {
                TDataDescriptor descriptor;
                descriptor.Crc32 = crc;
                descriptor.CompressedSize = static_cast<uint32_t>(packed);
                descriptor.UncompressedSize = static_cast<uint32_t>(e.Data.size());
                EncodeDataDescriptor(descriptor, out);
            }
        }
        where.DirStart = static_cast<int64_t>(bytes.size());
        for (const TDirItem& item : items) EncodeCentralHeader(item, false, out);
        where.DirSize = static_cast<int64_t>(bytes.size()) - where.DirStart;
        const uint64_t storedDir = static_cast<uint64_t>(where.DirStart - Shift());
        if (zip64End_ || NeedsZip64EndRecords(bytes.size(), items.size())) {
            where.Zip64End = static_cast<int64_t>(bytes.size());
            EncodeZip64EndRecord(
                MakeZip64EndRecord(items.size(), static_cast<uint64_t>(where.DirSize), storedDir),
                out);
            where.Locator = static_cast<int64_t>(bytes.size());
            TZip64Locator locator;
            locator.Zip64EndOffset = static_cast<uint64_t>(where.Zip64End - Shift());
            EncodeZip64Locator(locator, out);
        }
        where.EndRecord = static_cast<int64_t>(bytes.size());
        EncodeEndRecord(
            MakeEndRecord(items.size(), static_cast<uint64_t>(where.DirSize), storedDir), comment_,
            out);
        if (layout) *layout = where;
        return bytes;
    }

  private:
    struct TBuilt {
        TZipEntry Entry;
        TBytes Written;
        std::vector<TChange> Changes;
    };

    int64_t Shift() const { return offsetsCountStub_ ? 0 : static_cast<int64_t>(stub_.size()); }
    static int64_t LocalLength(const TBuilt& b) {
        const TZipEntry& e = b.Entry;
        return static_cast<int64_t>(
            zip::kLocalHeaderSize + e.Name.size() + (e.Zip64 ? zip::kLocalZip64ExtraSize : 0) +
            b.Written.size() + (e.Descriptor ? zip::kDataDescriptorSize + (e.Zip64 ? 8 : 0) : 0));
    }
    static TDirItem ItemFor(const TBuilt& b, int64_t offset) {
        const TZipEntry& e = b.Entry;
        const bool folder = !e.Name.empty() && e.Name.back() == '/';
        TDirItem item;
        item.Signature = zip::kCentralHeaderSignature;
        item.VersionMadeBy = item.VersionNeeded = EntryVersion(true, e.Zip64);
        item.Flags = folder ? zip::kFlagFolder : e.Descriptor ? zip::kFlagDataDescriptor : 0;
        item.Method = e.Method;
        item.ModTime = e.ModTime;
        item.ModDate = e.ModDate;
        item.Crc32 = Crc32Of(e.Data.data(), e.Data.size());
        SetEntrySizes(item, static_cast<int64_t>(b.Written.size()),
                      static_cast<int64_t>(e.Data.size()), e.Zip64);
        SetEntryLocalHeaderOffset(item, offset, e.Zip64);
        item.NameLength = static_cast<uint16_t>(e.Name.size());
        item.CommentLength = static_cast<uint16_t>(e.Comment.size());
        item.ExternalAttributes = e.Attributes ? *e.Attributes
                                  : folder     ? zip::kAttrFolder
                                               : zip::kAttrArchive;
        item.StoredName = e.Name;
        item.EntryComment = e.Comment;
        item.ExtraFields = e.Extra;
        item.UsesZip64 = e.Zip64;
        return item;
    }

    TBytes stub_;
    bool offsetsCountStub_ = false;
    std::vector<TBuilt> entries_;
    std::string comment_;
    bool zip64End_ = false;
};

}  // namespace parcelo::testing
