#include "archive/directory/dir_array.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "platform/codepage.h"

namespace parcelo {
namespace {

constexpr int32_t kGrowthCeiling = 10000;

std::string NameText(std::string_view storedName) { return platform::AnsiLower(storedName); }

}  // namespace

TZADirArray::TZADirArray() = default;

TZADirArray::~TZADirArray() { ClearEntries(); }

void TZADirArray::CheckIndex(int32_t i, int32_t nativeError) const {
    if (i < 0 || i >= count_) throw EZAException::Create(nativeError);
}

void TZADirArray::Resize(int32_t n) {
    n = std::max(n, 0);
    if (n > capacity_) {
        const int32_t step = std::min(growthStep_ * 2, kGrowthCeiling);
        const int64_t stepped = int64_t{capacity_} + step;
        const auto grown =
            static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(stepped, n), INT32_MAX));
        slots_.reserve(static_cast<size_t>(grown));  // may throw: the figures change after it
        growthStep_ = step;
        capacity_ = grown;
    } else if (n == 0) {
        std::vector<std::unique_ptr<TDirItem>>().swap(slots_);
        capacity_ = 0;
        count_ = 0;
        return;
    }
    // Shrinking frees the records given up, so their buffers go now; growing makes empty
    // ones.
    const auto size = static_cast<size_t>(n);
    if (size < slots_.size()) slots_.resize(size);
    try {
        while (slots_.size() < size) slots_.push_back(std::make_unique<TDirItem>());
    } catch (...) {
        slots_.resize(static_cast<size_t>(count_));
        throw;
    }
    count_ = n;
}

void TZADirArray::ClearEntries() {
    slots_.clear();  // the room reserved stays
    count_ = 0;
    names_.ClearTexts();
}

TDirItem TZADirArray::GetEntry(int32_t i) const {
    CheckIndex(i, kNativeGetEntryOutOfRange);
    return *slots_[static_cast<size_t>(i)];
}

TDirItem& TZADirArray::EntryRef(int32_t i) {
    CheckIndex(i, kNativeEntryRefOutOfRange);
    return *slots_[static_cast<size_t>(i)];
}

const TDirItem& TZADirArray::EntryRef(int32_t i) const {
    CheckIndex(i, kNativeEntryRefOutOfRange);
    return *slots_[static_cast<size_t>(i)];
}

void TZADirArray::SetEntry(int32_t i, TDirItem entry) {
    CheckIndex(i, kNativeSetEntryOutOfRange);
    // Every check comes before any change, so a refused entry leaves the slot intact.
    if (i > names_.Count()) throw EZAException::Create(kNativeSetEntryBeyondNames);
    std::string name = NameText(entry.StoredName);
    if (i < names_.Count()) {
        names_.ReplaceText(i, std::move(name));
    } else {
        names_.AddText(std::move(name));
    }
    *slots_[static_cast<size_t>(i)] = std::move(entry);
}

void TZADirArray::CopyFrom(const TZADirArray& source) {
    if (&source == this) return;  // clearing first would lose what is to be copied
    ClearEntries();
    Resize(source.count_);
    for (int32_t i = 0; i < source.count_; ++i) SetEntry(i, *source.slots_[static_cast<size_t>(i)]);
}

void TZADirArray::RemoveEntry(int32_t i) {
    CheckIndex(i, kNativeRemoveEntryOutOfRange);
    // Text i is entry i's name by the naming invariant; searching by name instead could
    // remove another entry's equal text and shift the index out of line with the entries.
    if (i < names_.Count()) names_.DeleteText(i);
    slots_.erase(slots_.begin() + i);
    --count_;
    if (count_ == 0) Resize(0);  // as any resize to no entries: the storage goes
}

bool TZADirArray::FindByName(std::string_view name, int32_t& position) {
    position = names_.FindText(NameText(name));
    return position >= 0;
}

void TZADirArray::RenameEntry(int32_t i, const std::string& newName) {
    CheckIndex(i, kNativeEntryRefOutOfRange);
    TDirItem& entry = *slots_[static_cast<size_t>(i)];
    const std::string current = NameText(entry.StoredName);
    if (i < names_.Count() && names_.Text(i) == current) {
        // Checked at i first: with equal names the lookup would report the later position.
        names_.ReplaceText(i, NameText(newName));
    } else if (i == names_.Count() && names_.FindText(current) < 0) {
        names_.AddText(NameText(newName));
    } else {
        throw EZAException::Create(kNativeNameIndexMismatch);
    }
    entry.StoredName = newName;
}

void TZADirArray::ClearSelection() {
    for (int32_t i = 0; i < count_; ++i) slots_[static_cast<size_t>(i)]->Selected = false;
}

}  // namespace parcelo
