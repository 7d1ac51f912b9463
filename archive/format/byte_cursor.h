// Little-endian reading and writing of record fields over byte buffers.
//
// Records are never read as raw structs: a ByteReader walks a byte span field by field. A
// read past the end of the span yields zeros and sets a sticky failure flag, so a record
// decoder reads all its fields and checks Ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parcelo {

class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes)
        : ByteReader(bytes.data(), bytes.size()) {}

    uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }
    uint64_t U64() { return Unsigned(8); }

    // The next `count` bytes, or nullptr (and failure) when fewer remain. A count of 0
    // gives a valid pointer only while the reader is sound.
    const uint8_t* Bytes(size_t count) {
        if (!Take(count)) return nullptr;
        return data_ + pos_ - count;
    }
    // The next `count` bytes as text (empty on failure).
    std::string Text(size_t count) {
        const uint8_t* p = Bytes(count);
        return p ? std::string(reinterpret_cast<const char*>(p), count) : std::string();
    }
    // A reader over the next `count` bytes; this reader moves past them. On failure the
    // result is an empty reader that has failed too.
    ByteReader Sub(size_t count) {
        const uint8_t* p = Bytes(count);
        if (!p) {
            ByteReader failed;
            failed.failed_ = true;
            return failed;
        }
        return ByteReader(p, count);
    }
    void Skip(size_t count) { Take(count); }

    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool Ok() const { return !failed_; }

  private:
    // Consumes `count` bytes when they are there; otherwise fails without moving.
    bool Take(size_t count) {
        if (failed_ || count > size_ - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += count;
        return true;
    }
    uint64_t Unsigned(size_t width) {
        const uint8_t* p = Bytes(width);
        uint64_t value = 0;
        if (p) {
            for (size_t i = width; i-- > 0;) value = (value << 8) | p[i];
        }
        return value;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Appends little-endian fields to a byte vector it does not own.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Unsigned(v, 2); }
    void U32(uint32_t v) { Unsigned(v, 4); }
    void U64(uint64_t v) { Unsigned(v, 8); }
    void Bytes(const uint8_t* data, size_t count) {
        if (count) out_.insert(out_.end(), data, data + count);
    }
    void Bytes(const std::vector<uint8_t>& bytes) { Bytes(bytes.data(), bytes.size()); }
    void Text(std::string_view text) {
        Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    size_t Size() const { return out_.size(); }

  private:
    void Unsigned(uint64_t v, size_t width) {
        for (size_t i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t>& out_;
};

}  // namespace parcelo
