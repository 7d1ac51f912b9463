/*
 * Tests of TZAHashedStringList, which looks texts up by their position, ignoring ASCII case, and
 * returns -1 when a text is absent. The hash index is not built until the first FindText, or until
 * RebuildIndex is called. It gets at least 1000 buckets, or one bucket per text when there are
 * more texts. It is dropped when it would hold more than five keys per bucket. A valid index is
 * kept up to date by AddText and ReplaceText. DeleteText makes the index invalid, and the next
 * lookup rebuilds it.
 */
#include "archive/directory/hashed_string_list.h"

#include <gtest/gtest.h>

#include <string>

namespace parcelo {
namespace {

// A list with texts "t0", "t1", ... and, when `indexed`, a built (valid) index.
void Fill(TZAHashedStringList& list, int count, bool indexed) {
    // The texts are appended after any already in the list, so a second Fill continues the
    // positions but starts the names again from "t0".
    for (int i = 0; i < count; ++i) list.AddText("t" + std::to_string(i));
    if (indexed) list.RebuildIndex();
}

TEST(TZAHashedStringList, FindsTextsIgnoringAsciiCase) {
    TZAHashedStringList list;
    list.AddText("docs/readme.txt");
    list.AddText("setup.exe");
    EXPECT_EQ(list.FindText("DOCS/ReadMe.TXT"), 0);
    EXPECT_EQ(list.FindText("Setup.EXE"), 1);
    // Only ASCII case is folded, so a backslash never matches a slash, and the empty text is never
    // found.
    EXPECT_EQ(list.FindText("docs\\readme.txt"), -1);
    EXPECT_EQ(list.FindText(""), -1);
    EXPECT_EQ(list.Text(0), "docs/readme.txt");  // texts keep their own case
}

TEST(TZAHashedStringList, IndexIsBuiltAtTheFirstLookup) {
    TZAHashedStringList list;
    Fill(list, 10, false);
    // A bucket count of 0 means no index exists yet.
    EXPECT_EQ(list.IndexBucketCount(), 0u);
    EXPECT_EQ(list.FindText("t9"), 9);
    // Ten texts get the minimum of 1000 buckets, while 1500 texts get one bucket each.
    EXPECT_EQ(list.IndexBucketCount(), 1000u);

    TZAHashedStringList large;
    Fill(large, 1500, false);
    EXPECT_EQ(large.FindText("t1499"), 1499);
    EXPECT_EQ(large.IndexBucketCount(), 1500u);
}

TEST(TZAHashedStringList, OverfullIndexIsBuiltLarger) {
    TZAHashedStringList list;
    list.RebuildIndex();
    Fill(list, 5000, false);
    // The index was built empty, so it has 1000 buckets; 5000 added keys fill them at exactly the
    // limit of five keys per bucket.
    EXPECT_EQ(list.IndexBucketCount(), 1000u);  // exactly five keys a bucket is allowed
    list.AddText("t5000");
    // The 5001st key would overfill the buckets, so the index is dropped and the next lookup
    // rebuilds it with 5001 buckets.
    EXPECT_EQ(list.IndexBucketCount(), 0u);
    EXPECT_EQ(list.FindText("t5000"), 5000);
    EXPECT_EQ(list.IndexBucketCount(), 5001u);
    EXPECT_EQ(list.FindText("t0"), 0);
}

TEST(TZAHashedStringList, OverfullInvalidIndexIsBuiltLargerToo) {
    TZAHashedStringList list;
    Fill(list, 3, true);
    list.DeleteText(0);
    Fill(list, 6000, false);
    EXPECT_EQ(list.IndexBucketCount(), 0u);
    // After the delete, "t1" and "t2" remain at positions 0 and 1, so the second Fill's "t5999"
    // lands at 2 + 5999 = 6001, in a list of 6002 texts.
    EXPECT_EQ(list.FindText("t5999"), 6001);
    EXPECT_EQ(list.IndexBucketCount(), 6002u);
}

TEST(TZAHashedStringList, ValidIndexFollowsAddAndReplace) {
    TZAHashedStringList list;
    Fill(list, 3, true);
    list.AddText("new");
    list.ReplaceText(1, "renamed");
    EXPECT_EQ(list.FindText("new"), 3);
    EXPECT_EQ(list.FindText("renamed"), 1);
    EXPECT_EQ(list.FindText("t1"), -1);
    EXPECT_EQ(list.Text(1), "renamed");
    // A key just put in goes first in its chain: it wins over a higher position.
    list.ReplaceText(0, "t2");
    EXPECT_EQ(list.FindText("t2"), 0);
}

TEST(TZAHashedStringList, ReplaceMovesOnlyItsOwnPositionsKey) {
    TZAHashedStringList list;
    list.AddText("a");
    list.AddText("a");
    list.RebuildIndex();
    // Both positions hold "a", but the replace removes only the key of position 0, so position 1
    // is still found until it is replaced as well.
    list.ReplaceText(0, "b");
    EXPECT_EQ(list.FindText("a"), 1);
    EXPECT_EQ(list.FindText("b"), 0);
    list.ReplaceText(1, "c");
    EXPECT_EQ(list.FindText("a"), -1);
}

TEST(TZAHashedStringList, AbsentIndexIgnoresChangesUntilTheLookup) {
    TZAHashedStringList list;
    Fill(list, 3, false);
    list.ReplaceText(2, "x");
    // Without an index, the replace is not tracked; the lookup builds the index from the texts as
    // they now stand.
    EXPECT_EQ(list.FindText("x"), 2);
    EXPECT_EQ(list.FindText("t2"), -1);
}

TEST(TZAHashedStringList, DeleteInvalidatesAndRebuildFindsHighestPosition) {
    TZAHashedStringList list;
    Fill(list, 4, true);
    list.ReplaceText(0, "t3");  // keyed last: position 0 wins for now
    list.DeleteText(1);         // texts t3, t2, t3
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindText("t2"), 1);
    // The rebuild keys the texts from position 0 up, each at the head of its chain, so among the
    // duplicates the highest position is found first.
    EXPECT_EQ(list.FindText("t3"), 2);  // refilled from position 0 up
    EXPECT_EQ(list.FindText("t1"), -1);
    EXPECT_EQ(list.IndexBucketCount(), 1000u);
}

TEST(TZAHashedStringList, ClearKeepsTheIndexState) {
    TZAHashedStringList list;
    Fill(list, 3, true);
    // ClearTexts keeps whether the index was valid: here it stays valid, so "later" is keyed at
    // once.
    list.ClearTexts();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindText("t0"), -1);
    list.AddText("later");  // valid index: keyed at once
    EXPECT_EQ(list.FindText("later"), 0);

    list.DeleteText(0);  // invalid
    // The index is invalid before this clear, so the lookup below rebuilds it from "again" alone.
    list.ClearTexts();
    list.AddText("again");
    EXPECT_EQ(list.FindText("again"), 0);
    EXPECT_EQ(list.FindText("later"), -1);
    EXPECT_EQ(list.IndexBucketCount(), 1000u);
}

}  // namespace
}  // namespace parcelo
