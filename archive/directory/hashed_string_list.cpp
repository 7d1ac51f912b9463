#include "archive/directory/hashed_string_list.h"

#include <algorithm>
#include <utility>

#include "platform/codepage.h"

namespace parcelo {
namespace {

// Fewest buckets of a new index, and the average chain length that calls for a larger one.
constexpr uint32_t kMinBuckets = 1000;
constexpr uint64_t kMaxKeysPerBucket = 5;

std::string KeyOf(std::string_view text) { return platform::AnsiUpper(text); }

}  // namespace

TZAHashedStringList::TZAHashedStringList() = default;
TZAHashedStringList::~TZAHashedStringList() = default;

void TZAHashedStringList::AddText(std::string text) {
    const int32_t position = Count();
    texts_.push_back(std::move(text));
    if (!index_) return;
    if (indexValid_) index_->Insert(KeyOf(texts_.back()), position);
    // Checked in the invalid state too: a refill keeps its bucket count, so an overfull
    // index must be dropped now rather than refilled with long chains later.
    if (texts_.size() > kMaxKeysPerBucket * index_->BucketCount()) {
        index_.reset();
        indexValid_ = false;
    }
}

void TZAHashedStringList::DeleteText(int32_t index) {
    texts_.erase(texts_.begin() + index);
    indexValid_ = false;
}

void TZAHashedStringList::ClearTexts() {
    texts_.clear();
    if (index_) index_->Reset();
}

int32_t TZAHashedStringList::FindText(std::string_view text) {
    RebuildIndex();
    return index_->Lookup(KeyOf(text));
}

void TZAHashedStringList::ReplaceText(int32_t index, std::string text) {
    std::string& slot = texts_[static_cast<size_t>(index)];
    if (index_ && indexValid_) {
        // Unlinks this position's own key: a plain unlink by key would take the key inserted
        // last, which belongs to another position when several texts are equal.
        index_->Unlink(KeyOf(slot), index);
        index_->Insert(KeyOf(text), index);
    }
    slot = std::move(text);
}

void TZAHashedStringList::RebuildIndex() {
    if (index_ && indexValid_) return;
    if (!index_) {
        const auto buckets = std::max<uint32_t>(static_cast<uint32_t>(texts_.size()), kMinBuckets);
        index_ = std::make_unique<TZAStringHash>(buckets);
    } else {
        index_->Reset();
    }
    for (size_t i = 0; i < texts_.size(); ++i) {
        index_->Insert(KeyOf(texts_[i]), static_cast<int32_t>(i));
    }
    indexValid_ = true;
}

}  // namespace parcelo
