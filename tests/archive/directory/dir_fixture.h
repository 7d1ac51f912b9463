// Directory test fixtures: a byte-vector stream that can run out of room like a full disk,
// and small stored archives built in memory with the engine's own record encoders (optional
// stub in front, data descriptors, Zip64 values, extra blocks, comments), with the positions
// of every record so that a test can break exactly one field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "archive/archiver.h"
#include "archive/codec/crc32.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream.h"
#include "platform/file_stream.h"

namespace parcelo::test {

class TDirTestStream : public TZAStream {
  public:
    TDirTestStream() = default;
    explicit TDirTestStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override {
        const auto size = static_cast<int64_t>(Bytes.size());
        const size_t n =
            position_ >= size ? 0 : std::min(count, static_cast<size_t>(size - position_));
        if (n) std::memcpy(buffer, Bytes.data() + position_, n);
        position_ += static_cast<int64_t>(n);
        return n;
    }
    size_t Write(const void* buffer, size_t count) override {
        const size_t n = std::min(count, WriteRoom);
        WriteRoom -= n;
        const size_t end = static_cast<size_t>(position_) + n;
        if (end > Bytes.size()) Bytes.resize(end);
        if (n) std::memcpy(Bytes.data() + position_, buffer, n);
        position_ += static_cast<int64_t>(n);
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::Begin     ? 0
                             : origin == TSeekOrigin::Current ? position_
                                                              : Size();
        if (base + offset < 0) throw platform::EStreamError("Stream seek error");
        return position_ = base + offset;
    }
    int64_t Position() override { return position_; }
    int64_t Size() override { return static_cast<int64_t>(Bytes.size()); }
    void Truncate(int64_t size) override {
        Bytes.resize(static_cast<size_t>(size));
        position_ = std::min(position_, size);
    }
    void Flush() override {}

    std::vector<uint8_t> Bytes;
    // Bytes that writes may still put down; once it runs out, writes take fewer than given.
    size_t WriteRoom = std::numeric_limits<size_t>::max();

  private:
    int64_t position_ = 0;
};

struct TFixtureEntry {
    TFixtureEntry(std::string name, std::string data, std::string comment = {},
                  std::vector<TExtraBlock> extra = {})
        : Name(std::move(name)),
          Data(std::move(data)),
          Comment(std::move(comment)),
          Extra(std::move(extra)) {}

    std::string Name;  // stored bytes, taken as they are
    std::string Data;  // stored uncompressed (method 0)
    std::string Comment;
    std::vector<TExtraBlock> Extra;  // central blocks besides the Zip64 block
    bool Descriptor = false;         // flag bit 3: zeros in the local header, a descriptor behind
    bool Zip64 = false;              // sizes and offset in Zip64 blocks
};

// Where the records of a built archive lie (positions in the bytes).
struct TFixtureLayout {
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

inline constexpr uint16_t kFixtureTime = 0x6DAF;  // 13:45:30
inline constexpr uint16_t kFixtureDate = 0x58B1;  // 2024-05-17

class TZipBuilder {
  public:
    // Bytes in front of the archive. With `offsetsCountStub` the stored offsets count them
    // (as after MakeSFX), otherwise they count from the archive's own start.
    TZipBuilder& Stub(std::vector<uint8_t> bytes, bool offsetsCountStub) {
        stub_ = std::move(bytes);
        offsetsCountStub_ = offsetsCountStub;
        return *this;
    }
    TZipBuilder& Add(TFixtureEntry entry) {
        entries_.push_back(std::move(entry));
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

    // The directory entries as the fixture stores them (offsets as stored).
    std::vector<TDirItem> Items() const {
        std::vector<TDirItem> items;
        int64_t position = static_cast<int64_t>(stub_.size());
        for (const TFixtureEntry& e : entries_) {
            items.push_back(ItemFor(e, position - Shift()));
            position += LocalLength(e);
        }
        return items;
    }

    std::vector<uint8_t> Build(TFixtureLayout* layout = nullptr) const {
        TFixtureLayout where;
        std::vector<uint8_t> bytes = stub_;
        ByteWriter out(bytes);
        const std::vector<TDirItem> items = Items();
        for (size_t i = 0; i < entries_.size(); ++i) {
            const TFixtureEntry& e = entries_[i];
            where.LocalHeaders.push_back(static_cast<int64_t>(bytes.size()));
            TDirItem local = items[i];
            if (e.Descriptor) {
                local.Crc32 = 0;
                SetEntrySizes(local, 0, 0, e.Zip64);
            }
            EncodeLocalHeader(local, e.Name, out);
            out.Text(e.Data);
            if (e.Descriptor && e.Zip64) {
                // With Zip64 values the descriptor's sizes take 8 bytes each.
                out.U32(zip::kDataDescriptorSignature);
                out.U32(items[i].Crc32);
                out.U64(e.Data.size());
                out.U64(e.Data.size());
            } else if (e.Descriptor) {
                TDataDescriptor descriptor;
                descriptor.Crc32 = items[i].Crc32;
                descriptor.CompressedSize = static_cast<uint32_t>(e.Data.size());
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
    int64_t Shift() const { return offsetsCountStub_ ? 0 : static_cast<int64_t>(stub_.size()); }
    static int64_t LocalLength(const TFixtureEntry& e) {
        return static_cast<int64_t>(
            zip::kLocalHeaderSize + e.Name.size() + (e.Zip64 ? zip::kLocalZip64ExtraSize : 0) +
            e.Data.size() + (e.Descriptor ? zip::kDataDescriptorSize + (e.Zip64 ? 8 : 0) : 0));
    }
    static TDirItem ItemFor(const TFixtureEntry& e, int64_t offset) {
        const bool folder = !e.Name.empty() && e.Name.back() == '/';
        TDirItem item;
        item.Signature = zip::kCentralHeaderSignature;
        item.VersionMadeBy = item.VersionNeeded = EntryVersion(true, e.Zip64);
        item.Flags = folder ? zip::kFlagFolder : e.Descriptor ? zip::kFlagDataDescriptor : 0;
        item.Method = zip::kMethodStored;
        item.ModTime = kFixtureTime;
        item.ModDate = kFixtureDate;
        item.Crc32 = Crc32Of(e.Data.data(), e.Data.size());
        const auto size = static_cast<int64_t>(e.Data.size());
        SetEntrySizes(item, size, size, e.Zip64);
        SetEntryLocalHeaderOffset(item, offset, e.Zip64);
        item.NameLength = static_cast<uint16_t>(e.Name.size());
        item.CommentLength = static_cast<uint16_t>(e.Comment.size());
        item.ExternalAttributes = folder ? zip::kAttrFolder : zip::kAttrArchive;
        item.StoredName = e.Name;
        item.EntryComment = e.Comment;
        item.ExtraFields = e.Extra;
        item.UsesZip64 = e.Zip64;
        return item;
    }

    std::vector<uint8_t> stub_;
    bool offsetsCountStub_ = false;
    std::vector<TFixtureEntry> entries_;
    std::string comment_;
    bool zip64End_ = false;
};

// A component whose directory manager a test may look at, and whose repair flag it may clear.
class TDirArchiver : public TZipArchiver {
  public:
    using TZipArchiver::TZipArchiver;
    TZADirManager& Manager() { return *FDirManager; }
    bool HasManager() const { return FDirManager != nullptr; }
    using TZipArchiver::FRepair;
};

// Little-endian stores into fixture bytes, for breaking one field.
inline void Put16(std::vector<uint8_t>& bytes, int64_t at, uint16_t v) {
    for (int i = 0; i < 2; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put32(std::vector<uint8_t>& bytes, int64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& bytes, int64_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace parcelo::test
