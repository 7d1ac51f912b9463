// An unsorted list of texts with a hash index that finds a text ignoring letter case: the
// name index of the in-memory directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/directory/string_hash.h"

namespace parcelo {

// The key of text i is its upper-case form (ANSI mapping of the platform), its value i.
//
// The value index is in one of three states:
//   absent  - at construction, or after AddText pushed the count past 5 keys a bucket;
//             AddText and ReplaceText ignore it; the next lookup builds a new one with
//             Max(count, 1000) buckets;
//   valid   - after a build; AddText and ReplaceText keep it in step;
//   invalid - after DeleteText; the next lookup refills it with the same bucket count.
// ClearTexts empties an existing index and keeps its state.
class TZAHashedStringList {
  public:
    TZAHashedStringList();
    ~TZAHashedStringList();
    TZAHashedStringList(const TZAHashedStringList&) = delete;
    TZAHashedStringList& operator=(const TZAHashedStringList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(texts_.size()); }
    // Text at `index`; the caller keeps 0 <= index < Count().
    const std::string& Text(int32_t index) const { return texts_[static_cast<size_t>(index)]; }

    // Appends `text`; a valid index gets its key. An index that would then average more than
    // five keys a bucket is discarded, so that the next lookup builds a larger one.
    void AddText(std::string text);
    // Removes text `index` (0 <= index < Count()); later texts move down and the index
    // becomes invalid.
    void DeleteText(int32_t index);
    // Removes every text; an existing index is emptied and keeps its state.
    void ClearTexts();
    // Position of a text equal to `text` ignoring case, or -1. Rebuilds the index first when
    // it is absent or invalid. Among equal texts the one keyed last is found: after a
    // rebuild the highest position.
    int32_t FindText(std::string_view text);
    // Replaces text `index` (0 <= index < Count()) and moves that position's key in a
    // valid index.
    void ReplaceText(int32_t index, std::string text);
    // Builds an absent index, refills an invalid one; leaves a valid one alone.
    void RebuildIndex();
    // Bucket count of the value index; 0 while it is absent.
    uint32_t IndexBucketCount() const { return index_ ? index_->BucketCount() : 0; }

  private:
    std::vector<std::string> texts_;
    std::unique_ptr<TZAStringHash> index_;  // none while absent
    bool indexValid_ = false;
};

}  // namespace parcelo
