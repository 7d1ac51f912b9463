// A chained hash table from text keys to 32-bit values: the storage behind the name index of
// the in-memory directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace parcelo {

// One entry of a hash chain.
struct THashItem {
    std::unique_ptr<THashItem> Next;  // the next entry of the same bucket, or none
    std::string Key;
    uint32_t Hash = 0;  // HashKey(Key): most keys of a chain differ in it, compared first
    int32_t Value = 0;  // the key's position in the name index
};

// Keys compare byte for byte (case-sensitive); callers fold case before they come here.
// A key may be present several times: the one inserted last is found first.
class TZAStringHash {
  public:
    // `bucketCount` empty buckets; the count never changes afterwards. A count of 0 is taken
    // as 1 so that the bucket arithmetic always has a divisor.
    explicit TZAStringHash(uint32_t bucketCount);
    virtual ~TZAStringHash();
    TZAStringHash(const TZAStringHash&) = delete;
    TZAStringHash& operator=(const TZAStringHash&) = delete;

    // Adds a chain entry for `key` at the head of its bucket's chain.
    void Insert(std::string key, int32_t value);
    // Disposes of every chain entry; the bucket count stays.
    void Reset();
    // Removes the first chain entry whose key equals `key`; nothing when there is none.
    void Unlink(std::string_view key);
    // Removes the chain entry whose key equals `key` and whose value is `value`: the exact
    // entry of one position, even when other positions share the key.
    void Unlink(std::string_view key, int32_t value);
    // Value of the first chain entry whose key equals `key`, or -1.
    int32_t Lookup(std::string_view key) const;
    // h = 0; for every byte b: h = rotl32(h, 2) xor b.
    virtual uint32_t HashKey(std::string_view key) const;

    uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }

  private:
    std::unique_ptr<THashItem>& Bucket(std::string_view key);
    // Unlinks the first entry of the chain of `key` that satisfies `match`.
    template <typename Match>
    void UnlinkFirst(std::string_view key, Match match);

    std::vector<std::unique_ptr<THashItem>> buckets_;  // chain heads, none for an empty bucket
};

}  // namespace parcelo
