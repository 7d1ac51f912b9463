// Archives built in memory for the unpacking and extraction tests: a byte-vector stream with
// fault injection, raw deflate through zlib as the entry writer compresses, and an archive
// builder over the record encoders.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/codec/crc32.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/dir_item.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream.h"

namespace parcelo::test {

using TBytes = std::vector<uint8_t>;

// A stream over a byte vector. `WriteLimit` caps what it accepts in total (a full medium);
// `Reads` counts the bytes read through it.
class TVectorStream : public TZAStream {
  public:
    TVectorStream() = default;
    explicit TVectorStream(TBytes bytes) : Data(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override {
        const size_t n = pos_ < Data.size() ? std::min(count, Data.size() - pos_) : 0;
        if (n) std::memcpy(buffer, Data.data() + pos_, n);
        pos_ += n;
        Reads += n;
        return n;
    }
    size_t Write(const void* buffer, size_t count) override {
        const size_t n = pos_ >= WriteLimit ? 0 : std::min(count, WriteLimit - pos_);
        if (pos_ + n > Data.size()) Data.resize(pos_ + n);
        if (n) std::memcpy(Data.data() + pos_, buffer, n);
        pos_ += n;
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::Begin     ? 0
                             : origin == TSeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                              : static_cast<int64_t>(Data.size());
        if (base + offset < 0) throw std::runtime_error("seek before start");
        pos_ = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(pos_);
    }
    int64_t Position() override { return static_cast<int64_t>(pos_); }
    int64_t Size() override { return static_cast<int64_t>(Data.size()); }
    void Truncate(int64_t size) override { Data.resize(static_cast<size_t>(size)); }
    void Flush() override {}

    TBytes Data;
    size_t WriteLimit = SIZE_MAX;
    size_t Reads = 0;

  private:
    size_t pos_ = 0;
};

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

// Deterministic test data: noise that does not compress, and text that compresses well.
inline TBytes Incompressible(size_t size, uint32_t seed = 1) {
    TBytes out(size);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}
inline TBytes Compressible(size_t size) {
    static const char kText[] = "Parcelo packs the files of a distribution. ";
    TBytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(kText[i % (sizeof kText - 1)]);
    return out;
}
inline TBytes BytesOf(std::string_view text) { return TBytes(text.begin(), text.end()); }

// One entry of a fixture archive: `Data` stored or raw-deflated by `Method`.
struct TEntrySpec {
    std::string Name;
    TBytes Data;
    uint16_t Method = zip::kMethodDeflate;
    uint32_t Attributes = zip::kAttrArchive;
    uint16_t ModTime = 0x6DAF;  // 13:45:30
    uint16_t ModDate = 0x58B1;  // 2024-05-17
};

// An archive in memory: local headers and data, then the central directory and end record.
// Entries() gives the directory entries with file positions, as the directory reader delivers
// them.
class TZipFixture {
  public:
    // Adds an entry whose directory sizes and CRC are those of `spec.Data`; `stored` replaces
    // the data written. Returns the directory entry for tweaking before Finish.
    TDirItem& Add(const TEntrySpec& spec) { return Add(spec, Encode(spec)); }
    TDirItem& Add(const TEntrySpec& spec, const TBytes& stored) {
        TDirItem item;
        item.Signature = zip::kCentralHeaderSignature;
        item.VersionMadeBy = item.VersionNeeded = zip::kVersionOemNames;
        item.Method = spec.Method;
        item.ModTime = spec.ModTime;
        item.ModDate = spec.ModDate;
        item.Crc32 = Crc32Of(spec.Data.data(), spec.Data.size());
        SetEntrySizes(item, static_cast<int64_t>(stored.size()),
                      static_cast<int64_t>(spec.Data.size()), false);
        item.StoredName = spec.Name;
        item.NameLength = static_cast<uint16_t>(spec.Name.size());
        item.ExternalAttributes = spec.Attributes;
        SetEntryLocalHeaderOffset(item, static_cast<int64_t>(bytes_.size()), false);
        ByteWriter w(bytes_);
        EncodeLocalHeader(item, spec.Name, w);
        w.Bytes(stored);
        entries_.push_back(item);
        return entries_.back();
    }

    // Appends the central directory and the end record (once); returns the whole archive.
    const TBytes& Finish() {
        if (dirStart_ >= 0) return bytes_;
        dirStart_ = static_cast<int64_t>(bytes_.size());
        ByteWriter w(bytes_);
        for (const TDirItem& item : entries_) EncodeCentralHeader(item, false, w);
        const auto dirSize = static_cast<uint64_t>(bytes_.size() - dirStart_);
        EncodeEndRecord(MakeEndRecord(entries_.size(), dirSize, dirStart_), "", w);
        return bytes_;
    }

    static TBytes Encode(const TEntrySpec& spec) {
        return spec.Method == zip::kMethodDeflate ? RawDeflate(spec.Data) : spec.Data;
    }

    std::vector<TDirItem>& Entries() { return entries_; }
    int64_t DirStart() const { return dirStart_; }

  private:
    TBytes bytes_;
    std::vector<TDirItem> entries_;
    int64_t dirStart_ = -1;
};

}  // namespace parcelo::test
