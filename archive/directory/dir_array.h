// The in-memory directory of an archive: its entries in directory order and a name index
// that finds an entry by stored name, ignoring letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/directory/hashed_string_list.h"
#include "archive/format/dir_item.h"

namespace parcelo {

// Invariants:
// - every slot from EntryCount() up to Capacity() is an empty record, so a slot taken into
//   use again never shows an earlier entry's data;
// - once entry i has been named (SetEntry or RenameEntry), text i of the name index is the
//   lower-case form of its StoredName; entries are named one at a time in index order.
// Failures raise EZAException without a component name (native codes 1, 2, 3, 4, 58, 59)
// and leave the array as it was.
class TZADirArray {
  public:
    TZADirArray();
    ~TZADirArray();
    TZADirArray(const TZADirArray&) = delete;
    TZADirArray& operator=(const TZADirArray&) = delete;

    int32_t EntryCount() const { return count_; }
    // Records allocated; at least EntryCount().
    int32_t Capacity() const { return capacity_; }

    // Sets the entry count to `n` (a negative n counts as 0). Beyond the capacity, storage
    // grows by a step that doubles before each growth up to 10000 records, or to exactly n
    // when one step is not enough. n = 0 releases the storage. The name index is not touched.
    void Resize(int32_t n);
    // Removes every entry and every name; storage stays allocated.
    void ClearEntries();
    // A copy of entry `i`, with buffers of its own. Raises code 2 when i is out of range.
    TDirItem GetEntry(int32_t i) const;
    // The stored entry `i` itself, for changing fields in place. Raises code 3 when i is out
    // of range. Its StoredName is changed through RenameEntry only.
    TDirItem& EntryRef(int32_t i);
    // Entry `i` for reading without a copy; raises code 3 like the above.
    const TDirItem& EntryRef(int32_t i) const;
    // Stores `entry` at `i` (a copy, unless moved in) and names it. Raises code 1 when i is out
    // of range and code 58 when i lies beyond the next unnamed position.
    void SetEntry(int32_t i, TDirItem entry);
    // Makes this array an entry-by-entry copy of `source`, names included.
    void CopyFrom(const TZADirArray& source);
    // Deletes entry `i`; later entries move down by one. Raises code 4 when i is out of range.
    void RemoveEntry(int32_t i);
    // Finds `name` ignoring letter case ("/" and "\" stay different). Returns whether it was
    // found and sets `position` to the entry, or to -1. Among equal names the later entry wins.
    bool FindByName(std::string_view name, int32_t& position);
    // Sets the StoredName of entry `i` to `newName` as given and moves its name in the index;
    // naming the next unnamed entry appends its name. NameLength is left to the caller.
    // Raises code 3 when i is out of range, code 59 when the index holds the current name at
    // another position or does not agree with entry i.
    void RenameEntry(int32_t i, const std::string& newName);
    // Clears Selected in every entry.
    void ClearSelection();

  private:
    void CheckIndex(int32_t i, int32_t nativeError) const;

    // Entry i is *slots_[i]; room for Capacity() is reserved. Each record lives apart, so
    // growing moves pointers instead of records (large, and tens of thousands of them when
    // a big folder is added) and only records in use are ever made.
    std::vector<std::unique_ptr<TDirItem>> slots_;
    TZAHashedStringList names_;
    int32_t growthStep_ = 500;  // doubled before every growth, up to kGrowthCeiling
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

}  // namespace parcelo
