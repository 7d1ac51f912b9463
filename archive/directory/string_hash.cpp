/*
 * Stores text keys in singly linked chains of owned items, one chain per bucket, chosen by HashKey
 * modulo the fixed bucket count. Insert pushes at the chain head. Lookup walks the chain and
 * compares the cached hash before the text. The unlink methods splice out one matching link
 * through a pointer to the owning unique_ptr.
 */
#include "archive/directory/string_hash.h"

#include <utility>

namespace parcelo {

TZAStringHash::TZAStringHash(uint32_t bucketCount) : buckets_(bucketCount == 0 ? 1 : bucketCount) {}

TZAStringHash::~TZAStringHash() { Reset(); }

uint32_t TZAStringHash::HashKey(std::string_view key) const {
    uint32_t h = 0;
    for (char c : key) {
        // Rotates left by two and xors in the byte: "ab" gives 0x61, then 0x184 xor 0x62 = 0x1E6.
        h = ((h << 2) | (h >> 30)) ^ static_cast<uint8_t>(c);
    }
    return h;
}

std::unique_ptr<THashItem>& TZAStringHash::Bucket(std::string_view key) {
    return buckets_[HashKey(key) % buckets_.size()];
}

void TZAStringHash::Insert(std::string key, int32_t value) {
    auto item = std::make_unique<THashItem>();
    item->Key = std::move(key);
    item->Hash = HashKey(item->Key);
    item->Value = value;
    std::unique_ptr<THashItem>& head = buckets_[item->Hash % buckets_.size()];
    // The old head is moved into Next before head is replaced; otherwise the existing chain would
    // be destroyed.
    item->Next = std::move(head);
    head = std::move(item);
}

void TZAStringHash::Reset() {
    // Unchained one by one: a long chain of equal keys must not recurse through the
    // destructors of its links.
    for (auto& head : buckets_) {
        while (head) head = std::move(head->Next);
    }
}

template <typename Match>
void TZAStringHash::UnlinkFirst(std::string_view key, Match match) {
    for (std::unique_ptr<THashItem>* link = &Bucket(key); *link; link = &(*link)->Next) {
        if ((*link)->Key == key && match(**link)) {
            *link = std::move((*link)->Next);
            return;
        }
    }
}

void TZAStringHash::Unlink(std::string_view key) {
    UnlinkFirst(key, [](const THashItem&) { return true; });
}

void TZAStringHash::Unlink(std::string_view key, int32_t value) {
    UnlinkFirst(key, [value](const THashItem& item) { return item.Value == value; });
}

int32_t TZAStringHash::Lookup(std::string_view key) const {
    const uint32_t hash = HashKey(key);
    const THashItem* item = buckets_[hash % buckets_.size()].get();
    for (; item; item = item->Next.get()) {
        if (item->Hash == hash && item->Key == key) return item->Value;
    }
    return -1;
}

}  // namespace parcelo
