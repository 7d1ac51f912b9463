/*
 * Exercises TZADirArray, an entry store paired with a case-insensitive name index, using one
 * fixture array per test. Resize is checked for how it grows and releases capacity, and SetEntry,
 * GetEntry and CopyFrom for deep copies. FindByName is checked as entries are set, renamed,
 * removed and cleared. Fill and the append test name slots in index order, because SetEntry
 * refuses a slot while an earlier one is still unnamed. Find wraps FindByName, and ExpectRaises
 * checks the native code, error code and full message of a raised EZAException.
 */
#include "archive/directory/dir_array.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "platform/codepage.h"

namespace parcelo {
namespace {

// An entry with a name, a recognisable head and one extra-field block.
TDirItem Entry(const std::string& name, uint8_t tag = 1) {
    // Crc32 and the first extra-field byte both carry the tag, so a test can tell which entry
    // landed in a slot after moves and copies. The nonzero Signature and the non-empty strings
    // keep a set slot apart from an empty record.
    TDirItem item;
    item.Signature = 0x02014B50;
    item.Crc32 = tag;
    item.StoredName = name;
    item.EntryComment = "comment " + name;
    // The three values are BlockId, BlockSize and BlockData, as StoredEntryOwnsItsCopy reads them
    // back. BlockSize 3 matches the three data bytes.
    item.ExtraFields.push_back({0x5455, 3, {tag, 2, 3}});
    return item;
}

// A slot counts as empty only when every field Entry fills and both flags are at their defaults. A
// slot reused after shrinking must therefore have been cleared, not merely hidden.
bool IsEmptyRecord(const TDirItem& item) {
    return item.Signature == 0 && item.Crc32 == 0 && item.StoredName.empty() &&
           item.EntryComment.empty() && item.ExtraFields.empty() && !item.Marked &&
           !item.Selected && item.SourceFileName.empty();
}

// An array holding `names` as entries 0, 1, ... (tags 1, 2, ...).
class TZADirArrayTest : public ::testing::Test {
  protected:
    // Resize comes first because SetEntry raises for an index at or past the count. Entry i gets
    // tag i + 1, so entry 0 has Crc32 1 and first block byte 1.
    void Fill(const std::vector<std::string>& names) {
        dir_.Resize(static_cast<int32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            dir_.SetEntry(static_cast<int32_t>(i), Entry(names[i], static_cast<uint8_t>(i + 1)));
        }
    }
    // Position FindByName reports for `name`, -1 when not found.
    int32_t Find(const std::string& name) {
        // Seeded with 99 so that a lookup which leaves the position untouched is caught. A miss
        // must write -1 for the check below and the callers' expectations to hold.
        int32_t position = 99;
        const bool found = dir_.FindByName(name, position);
        EXPECT_EQ(found, position >= 0) << name;
        return position;
    }
    // Expects `action` to raise native code `native` with the message that carries no
    // component name.
    void ExpectRaises(const std::function<void()>& action, int32_t native) {
        try {
            action();
            // Reached only when the action returned without raising.
            ADD_FAILURE() << "no exception, expected native code " << native;
        } catch (const EZAException& e) {
            EXPECT_EQ(e.NativeError, native);
            // Natives below 58 are the index-range errors (1 to 4 here) with ErrorCode 1. Natives
            // 58 and 59 are name-index refusals with ErrorCode 34. For native 3 the expected text
            // is "Index out of bounds - Native error: 00003".
            EXPECT_EQ(e.ErrorCode, native < 58 ? 1 : 34);
            const std::string text =
                native < 58 ? "Index out of bounds" : "Hashed list of file names is invalid";
            // Eight bytes hold the five zero-padded digits and the terminator.
            char code[8];
            std::snprintf(code, sizeof code, "%05d", static_cast<int>(native));
            EXPECT_EQ(std::string(e.what()), text + " - Native error: " + code);
        }
    }

    TZADirArray dir_;
};

// Even the empty name is absent when no entry exists.
TEST_F(TZADirArrayTest, StartsEmpty) {
    EXPECT_EQ(dir_.EntryCount(), 0);
    EXPECT_EQ(dir_.Capacity(), 0);
    EXPECT_EQ(Find(""), -1);
}

// The expected capacities are the larger of the request and the old capacity plus a step. The step
// starts at 1000, doubles after each growth and stops at 10000. So 1001 gives 1000 + 2000 = 3000,
// Resize(2) shrinks only the count, and 15001 gives 15000 + 10000 rather than + 16000.
TEST_F(TZADirArrayTest, CapacityGrowsByADoublingStepUpToTenThousand) {
    struct Step {
        int32_t request;
        int32_t capacity;
    };
    const Step steps[] = {
        {1, 1000},     {1000, 1000},   {1001, 3000},   {2, 3000},      {3001, 7000},
        {7001, 15000}, {15001, 25000}, {25001, 35000}, {35001, 45000},
    };
    for (const Step& s : steps) {
        dir_.Resize(s.request);
        EXPECT_EQ(dir_.EntryCount(), s.request);
        EXPECT_EQ(dir_.Capacity(), s.capacity) << "after Resize(" << s.request << ")";
    }
}

// An empty array asked for 5000 gets 5000 rather than 0 + 1000. The step has still doubled, so
// 5001 then gives 5000 + 2000.
TEST_F(TZADirArrayTest, OneLargeRequestGetsExactlyWhatItAsks) {
    dir_.Resize(5000);
    EXPECT_EQ(dir_.Capacity(), 5000);
    dir_.Resize(5001);  // the step is 2000 now
    EXPECT_EQ(dir_.Capacity(), 7000);
}

// Resize(0) frees the storage, but the step stays at 2000 from the first growth, so Resize(1) then
// gives 0 + 2000. A negative count is treated like zero.
TEST_F(TZADirArrayTest, ResizeToZeroReleasesStorageButKeepsTheStep) {
    dir_.Resize(1);
    dir_.Resize(0);
    EXPECT_EQ(dir_.Capacity(), 0);
    EXPECT_EQ(dir_.EntryCount(), 0);
    dir_.Resize(1);
    EXPECT_EQ(dir_.Capacity(), 2000);
    dir_.Resize(-5);
    EXPECT_EQ(dir_.EntryCount(), 0);
    EXPECT_EQ(dir_.Capacity(), 0);
}

// Shrinking to 1 and growing back to 3 stays inside the 1000-slot capacity, so slots 1 and 2 are
// reused and must come back blank, Marked included. ClearEntries keeps its storage, and its slots
// also come back blank.
TEST_F(TZADirArrayTest, SlotsTakenBackIntoUseAreEmptyRecords) {
    Fill({"a", "b", "c"});
    dir_.EntryRef(2).Marked = true;
    dir_.Resize(1);
    dir_.Resize(3);
    EXPECT_EQ(dir_.Capacity(), 1000);
    EXPECT_TRUE(IsEmptyRecord(dir_.GetEntry(1)));
    EXPECT_TRUE(IsEmptyRecord(dir_.GetEntry(2)));

    dir_.ClearEntries();
    EXPECT_EQ(dir_.Capacity(), 1000);
    dir_.Resize(1);
    EXPECT_TRUE(IsEmptyRecord(dir_.GetEntry(0)));
}

// Each call is tried at -1, at the count (2), and at 1000, which is past the count even though
// storage holds 1000 slots. Each must raise its own native code and leave the count and the name
// index as they were.
TEST_F(TZADirArrayTest, OutOfRangeIndicesRaiseAndChangeNothing) {
    Fill({"a", "b"});
    struct Op {
        const char* name;
        int32_t native;
        std::function<void(int32_t)> call;
    };
    const Op ops[] = {
        {"SetEntry", 1, [this](int32_t i) { dir_.SetEntry(i, Entry("x")); }},
        {"GetEntry", 2, [this](int32_t i) { dir_.GetEntry(i); }},
        {"EntryRef", 3, [this](int32_t i) { dir_.EntryRef(i); }},
        {"RenameEntry", 3, [this](int32_t i) { dir_.RenameEntry(i, "x"); }},
        {"RemoveEntry", 4, [this](int32_t i) { dir_.RemoveEntry(i); }},
    };
    for (const Op& op : ops) {
        for (int32_t i : {-1, 2, 1000}) {
            SCOPED_TRACE(std::string(op.name) + "(" + std::to_string(i) + ")");
            // The lambda captures op and i by reference; it runs before either changes.
            ExpectRaises([&] { op.call(i); }, op.native);
            EXPECT_EQ(dir_.EntryCount(), 2);
            EXPECT_EQ(Find("a"), 0);
            EXPECT_EQ(Find("b"), 1);
            EXPECT_EQ(Find("x"), -1);
        }
    }
}

// Slot 2 cannot take a name while slot 1 is unnamed, so the first SetEntry(2) raises native 58.
// Once slot 1 is named, the same call succeeds.
TEST_F(TZADirArrayTest, EntriesAreNamedInIndexOrder) {
    dir_.Resize(3);
    dir_.SetEntry(0, Entry("a"));
    // Naming slot 2 before slot 1 would put its name at the wrong position.
    dir_.EntryRef(2).ExtraFields.push_back({1, 1, {7}});
    ExpectRaises([&] { dir_.SetEntry(2, Entry("c")); }, 58);
    // The refused slot keeps its buffers, and nothing else moved.
    ASSERT_EQ(dir_.EntryRef(2).ExtraFields.size(), 1u);
    EXPECT_EQ(dir_.EntryRef(2).ExtraFields[0].BlockData, std::vector<uint8_t>{7});
    EXPECT_EQ(Find("c"), -1);
    dir_.SetEntry(1, Entry("b"));
    dir_.SetEntry(2, Entry("c"));
    EXPECT_EQ(Find("c"), 2);
}

// SetEntry and GetEntry copy the strings and extra-field buffers. Edits to the source after
// storing, and edits to the returned copy, leave the stored entry unchanged, name case included.
TEST_F(TZADirArrayTest, StoredEntryOwnsItsCopy) {
    TDirItem source = Entry("Docs/ReadMe.TXT", 9);
    dir_.Resize(1);
    dir_.SetEntry(0, source);
    source.ExtraFields[0].BlockData[0] = 0xEE;
    source.StoredName = "other";

    TDirItem copy = dir_.GetEntry(0);
    copy.ExtraFields[0].BlockData[1] = 0xEE;
    copy.ExtraFields.clear();
    copy.Crc32 = 0;

    const TDirItem& stored = dir_.EntryRef(0);
    EXPECT_EQ(stored.StoredName, "Docs/ReadMe.TXT");  // not lowered
    EXPECT_EQ(stored.Crc32, 9u);
    ASSERT_EQ(stored.ExtraFields.size(), 1u);
    EXPECT_EQ(stored.ExtraFields[0].BlockId, 0x5455);
    EXPECT_EQ(stored.ExtraFields[0].BlockSize, 3);
    EXPECT_EQ(stored.ExtraFields[0].BlockData, (std::vector<uint8_t>{9, 2, 3}));
}

// The source here is a reference into the array's own storage. Copying slot 0 over slot 1 leaves
// two entries named a; the later one is found, and b leaves the index.
TEST_F(TZADirArrayTest, SetEntryAcceptsItsOwnSlot) {
    Fill({"a", "b"});
    dir_.SetEntry(0, dir_.EntryRef(0));
    dir_.SetEntry(1, dir_.EntryRef(0));
    EXPECT_EQ(dir_.EntryRef(0).ExtraFields[0].BlockData[0], 1);
    EXPECT_EQ(dir_.EntryRef(1).StoredName, "a");
    EXPECT_EQ(Find("a"), 1);
    EXPECT_EQ(Find("b"), -1);
}

// Lookup folds case only: a backslash does not match a slash, and a prefix of a name is not a
// match.
TEST_F(TZADirArrayTest, NamesMatchIgnoringCaseButNotSeparators) {
    Fill({"Docs/ReadMe.TXT", "setup.exe"});
    EXPECT_EQ(Find("docs/readme.txt"), 0);
    EXPECT_EQ(Find("DOCS/README.TXT"), 0);
    EXPECT_EQ(Find("docs\\readme.txt"), -1);
    EXPECT_EQ(Find("SETUP.exe"), 1);
    EXPECT_EQ(Find("setup.ex"), -1);
}

TEST_F(TZADirArrayTest, CyrillicNamesMatchIgnoringCase) {
    // "Пример.txt" and "пРИМЕР.TXT", written in code page 866 and brought to the ANSI page of
    // the system (UTF-8 on POSIX, 1251 under a Russian Windows).
    const std::string stored = platform::OemToAnsi("\x8F\xE0\xA8\xAC\xA5\xE0.txt");
    const std::string other = platform::OemToAnsi("\xAF\x90\x88\x8C\x85\x90.TXT");
    Fill({stored});
    EXPECT_EQ(Find(other), 0);
    // An upper-cased copy of the stored name, made by the platform's AnsiUpper, must fold to the
    // same key.
    EXPECT_EQ(Find(platform::AnsiUpper(stored)), 0);
}

// With equal names the index reports the highest position. Removing that entry brings the earlier
// one back.
TEST_F(TZADirArrayTest, EqualNamesResolveToTheLaterEntry) {
    Fill({"a.txt", "b.txt", "A.TXT"});
    EXPECT_EQ(Find("a.txt"), 2);
    dir_.RemoveEntry(2);
    EXPECT_EQ(Find("a.txt"), 0);
}

// Replacing entry 0 of two equal names after the index is built must not drop the name still held
// by entry 1.
TEST_F(TZADirArrayTest, ReplacingOneOfEqualNamesKeepsTheOther) {
    Fill({"a", "a"});
    EXPECT_EQ(Find("a"), 1);  // builds the index
    dir_.SetEntry(0, Entry("b"));
    EXPECT_EQ(Find("a"), 1);
    EXPECT_EQ(Find("b"), 0);
}

// Removing entry 0 moves x to 0 and the second v to 1, and the index positions must move with
// them.
TEST_F(TZADirArrayTest, RemovingOneOfEqualNamesKeepsTheIndexInLine) {
    Fill({"v", "x", "v"});
    dir_.RemoveEntry(0);
    EXPECT_EQ(dir_.EntryRef(0).StoredName, "x");
    EXPECT_EQ(Find("x"), 0);
    EXPECT_EQ(Find("v"), 1);
}

// Later entries shift down together with their data, so slot 1 now holds c with tag 3. Capacity
// stays the same while entries remain.
TEST_F(TZADirArrayTest, RemoveMovesLaterEntriesDown) {
    Fill({"a", "b", "c", "d"});
    EXPECT_EQ(Find("d"), 3);
    dir_.RemoveEntry(1);
    ASSERT_EQ(dir_.EntryCount(), 3);
    EXPECT_EQ(dir_.Capacity(), 1000);
    EXPECT_EQ(dir_.EntryRef(1).StoredName, "c");
    EXPECT_EQ(dir_.EntryRef(1).ExtraFields[0].BlockData[0], 3);
    EXPECT_EQ(Find("a"), 0);
    EXPECT_EQ(Find("b"), -1);
    EXPECT_EQ(Find("c"), 1);
    EXPECT_EQ(Find("d"), 2);
    dir_.RemoveEntry(2);  // the last one
    EXPECT_EQ(Find("c"), 1);
    EXPECT_EQ(Find("d"), -1);
    // The slot vacated by removing the last entry comes back blank when it is taken into use
    // again.
    dir_.Resize(3);
    EXPECT_TRUE(IsEmptyRecord(dir_.GetEntry(2)));
    dir_.Resize(2);
    // Removing down to no entries releases the storage, unlike ClearEntries.
    dir_.RemoveEntry(0);
    dir_.RemoveEntry(0);
    EXPECT_EQ(dir_.EntryCount(), 0);
    EXPECT_EQ(dir_.Capacity(), 0);
    EXPECT_EQ(Find("a"), -1);
}

// RenameEntry swaps the old name's key for the new one and leaves NameLength to the caller.
TEST_F(TZADirArrayTest, RenameNamesAFreshSlotAndMovesAnExistingName) {
    Fill({"a"});
    dir_.EntryRef(0).NameLength = 1;
    dir_.RenameEntry(0, "Folder/New.txt");
    EXPECT_EQ(dir_.EntryRef(0).StoredName, "Folder/New.txt");
    EXPECT_EQ(dir_.EntryRef(0).NameLength, 1);  // left to the caller
    EXPECT_EQ(Find("folder/new.txt"), 0);
    EXPECT_EQ(Find("a"), -1);

    // Slot 1 is the next one after the last named slot, so its new name is appended to the index.
    dir_.Resize(2);
    dir_.RenameEntry(1, "Second");
    EXPECT_EQ(Find("SECOND"), 1);
    EXPECT_EQ(Find("folder/new.txt"), 0);
}

// Renaming the earlier of two equal names moves only that entry's key, so a is still found at 1.
TEST_F(TZADirArrayTest, RenameTheEarlierOfEqualNames) {
    Fill({"a", "a"});
    dir_.RenameEntry(0, "b");
    EXPECT_EQ(Find("b"), 0);
    EXPECT_EQ(Find("a"), 1);
}

TEST_F(TZADirArrayTest, RenameRefusesWhenTheIndexDisagrees) {
    // An entry with an empty name holds the empty key; a fresh slot's name is empty too.
    Fill({""});
    dir_.Resize(2);
    // Slot 0's empty name already holds the empty key, so the index does not place slot 1's empty
    // name at position 1. The rename is refused with native 59, and neither the name nor the index
    // changes.
    ExpectRaises([&] { dir_.RenameEntry(1, "new"); }, 59);
    EXPECT_EQ(dir_.EntryRef(1).StoredName, "");
    EXPECT_EQ(Find("new"), -1);

    // A slot beyond the next unnamed one cannot take its name at the end of the index.
    TZADirArray gap;
    gap.Resize(3);
    gap.SetEntry(0, Entry("a"));
    // Slot 1 is unnamed, so slot 2's name cannot be appended after slot 0.
    ExpectRaises([&] { gap.RenameEntry(2, "c"); }, 59);
    int32_t position = 0;
    EXPECT_FALSE(gap.FindByName("c", position));

    // A name changed behind the index's back.
    Fill({"a", "b"});
    // Slot 1's stored name now reads a, while the index still maps a to 0 and b to 1. Looking up
    // slot 1's current name therefore points elsewhere, and the rename is refused.
    dir_.EntryRef(1).StoredName = "a";
    ExpectRaises([&] { dir_.RenameEntry(1, "c"); }, 59);
    EXPECT_EQ(Find("b"), 1);
}

// CopyFrom replaces the seven slots already in the copy and gives the copy its own index. Later
// changes to the source's data and names do not reach the copy, and a failed FindByName sets the
// position to -1.
TEST_F(TZADirArrayTest, CopyFromMakesAnIndependentCopy) {
    Fill({"a", "Sub/B.txt", "c"});
    TZADirArray copy;
    copy.Resize(7);
    copy.SetEntry(0, Entry("old"));
    copy.CopyFrom(dir_);
    dir_.EntryRef(1).ExtraFields[0].BlockData[0] = 0xEE;
    dir_.RenameEntry(2, "changed");

    ASSERT_EQ(copy.EntryCount(), 3);
    EXPECT_EQ(copy.EntryRef(1).ExtraFields[0].BlockData[0], 2);
    EXPECT_EQ(copy.EntryRef(2).StoredName, "c");
    int32_t position = -1;
    EXPECT_TRUE(copy.FindByName("SUB/b.TXT", position));
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(copy.FindByName("c", position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(copy.FindByName("old", position));
    EXPECT_EQ(position, -1);
}

// Copying from itself keeps the entries and the index; copying from an empty array drops both.
TEST_F(TZADirArrayTest, CopyFromEmptyAndFromItself) {
    Fill({"a", "b"});
    dir_.CopyFrom(dir_);
    EXPECT_EQ(dir_.EntryCount(), 2);
    EXPECT_EQ(Find("b"), 1);

    const TZADirArray empty;
    dir_.CopyFrom(empty);
    EXPECT_EQ(dir_.EntryCount(), 0);
    EXPECT_EQ(Find("a"), -1);
    EXPECT_EQ(Find(""), -1);
}

// Only Selected is reset; Marked survives.
TEST_F(TZADirArrayTest, ClearSelectionTouchesOnlySelected) {
    Fill({"a", "b"});
    dir_.EntryRef(0).Selected = true;
    dir_.EntryRef(1).Selected = true;
    dir_.EntryRef(1).Marked = true;
    dir_.ClearSelection();
    EXPECT_FALSE(dir_.EntryRef(0).Selected);
    EXPECT_FALSE(dir_.EntryRef(1).Selected);
    EXPECT_TRUE(dir_.EntryRef(1).Marked);
}

// The 1000 slots of storage are kept while the names are forgotten, and refilling starts again at
// index 0.
TEST_F(TZADirArrayTest, ClearEntriesForgetsNamesAndKeepsStorage) {
    Fill({"a", "b"});
    dir_.ClearEntries();
    EXPECT_EQ(dir_.EntryCount(), 0);
    EXPECT_EQ(dir_.Capacity(), 1000);
    EXPECT_EQ(Find("a"), -1);
    Fill({"b"});
    EXPECT_EQ(Find("b"), 0);
}

// Capacity steps through 1000, 3000, 7000, 15000, 25000 and 35000 as 30000 entries go in. Every
// 997th entry is then looked up in lower case.
TEST_F(TZADirArrayTest, ManyEntriesAppendedOneAtATime) {
    // The way files are added: look the name up, grow by one, name the new slot.
    const int32_t count = 30000;
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = "Dir/File" + std::to_string(i) + ".TXT";
        ASSERT_EQ(Find(name), -1);
        dir_.Resize(i + 1);
        dir_.SetEntry(i, Entry(name));
    }
    EXPECT_EQ(dir_.Capacity(), 35000);
    for (int32_t i = 0; i < count; i += 997) {
        EXPECT_EQ(Find("dir/file" + std::to_string(i) + ".txt"), i);
    }
}

}  // namespace
}  // namespace parcelo
