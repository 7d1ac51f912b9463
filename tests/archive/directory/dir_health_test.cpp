// Damaged archives are never read as whole ones, and valid archives with odd bytes are read:
// a table of hand-made archives, each checked for what the reader makes of it (entries,
// health, or the error it raises).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/directory/dir_manager.h"
#include "tests/archive/directory/dir_fixture.h"

namespace parcelo {
namespace {

using testing::Put16;
using testing::Put32;
using testing::Put64;
using testing::TMemoryStream;
using testing::TZipBuilder;
using testing::TZipEntry;
using testing::TZipLayout;
using TBytes = std::vector<uint8_t>;
using TNames = std::vector<std::string>;

// Copies the characters of s as bytes, for fixtures made of plain text.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Three stored files, the last with a comment the cases may fill.
TZipBuilder ThreeFiles(const std::string& lastComment = {}) {
    // Each file holds 200 stored bytes. The last entry's comment is the final part of the central
    // directory, so text passed here sits directly in front of the end record.
    TZipBuilder b;
    b.Add({"one.txt", std::string(200, '1')});
    b.Add({"two.txt", std::string(200, '2')});
    b.Add({"three.txt", std::string(200, '3'), lastComment});
    return b;
}

const TNames kThree = {"one.txt", "two.txt", "three.txt"};

// A local header of `name` with `size` stored bytes, its fields as given.
TBytes LocalHeader(const std::string& name, uint32_t size, uint16_t method, uint16_t date) {
    // Sized once: inserting into a 30-byte vector trips a false bounds warning of GCC 12.
    TBytes h(30 + name.size() + size, 'x');
    // The 30 fixed bytes start at zero, the name follows them, and the data bytes are 'x'. The
    // extra-field length stays 0.
    std::fill(h.begin(), h.begin() + 30, 0);
    std::copy(name.begin(), name.end(), h.begin() + 30);
    Put32(h, 0, zip::kLocalHeaderSignature);
    Put16(h, zip::local::kVersionNeeded, 20);
    Put16(h, zip::local::kMethod, method);
    Put16(h, zip::local::kModDate, date);
    Put32(h, zip::local::kCompressedSize, size);
    Put32(h, zip::local::kUncompressedSize, size);
    Put16(h, zip::local::kNameLength, static_cast<uint16_t>(name.size()));
    return h;
}

// When NativeError is set, Health and Names are not checked; the case only expects ReadDirectory
// to raise that code.
struct THealthCase {
    const char* What;
    std::function<TBytes()> Make;
    TZADirectoryHealth Health;
    TNames Names;
    int32_t NativeError = 0;  // above 0: reading fails with it
};

// Every case reads a fresh stream with a fresh manager, so no state carries from one case to the
// next.
TEST(DirectoryHealth, DamageIsToldAndValidArchivesAreRead) {
    const std::vector<THealthCase> cases = {
        {"intact", [] { return ThreeFiles().Build(); }, dhWhole, kThree},
        // A truncated archive: what the local headers still hold, as a recovery.
        {"cut inside the second entry's data",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // Only the first entry's local header and data survive whole, so the rebuild finds
             // only one.txt.
             b.resize(static_cast<size_t>(l.LocalHeaders[1] + 100));
             return b;
         },
         dhRebuilt,
         {"one.txt"}},
        {"cut inside the directory",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // The cut falls after all three local headers and their data, so the rebuild still
             // finds every entry.
             b.resize(static_cast<size_t>(l.DirStart + 50));
             return b;
         },
         dhRebuilt, kThree},
        {"end record cut off",
         [] {
             TBytes b = ThreeFiles().Build();
             b.resize(b.size() - 5);
             return b;
         },
         dhRebuilt, kThree},
        // Garbage that only looks like an archive.
        {"PK\\3\\4 and garbage", [] { return Text("PK\x03\x04garbage"); }, dhWhole, {}, 35},
        {"local header without a name, sizes past the end, date 1980-00-00",
         [] {
             // The 0x90 filler holds no signature. The only header sits at offset 100, with no
             // name and a compressed size of 65536, far beyond the 5000 bytes.
             TBytes b(5000, 0x90);
             const TBytes h = LocalHeader("", 0, 0, 0);
             std::copy(h.begin(), h.end(), b.begin() + 100);
             Put32(b, 100 + zip::local::kCompressedSize, 65536);
             return b;
         },
         dhWhole,
         {},
         35},
        {"local header with an impossible date",
         [] { return LocalHeader("a.txt", 10, 0, 0x58A0); },
         dhWhole,
         {},
         35},
        {"local header with an undefined method",
         [] { return LocalHeader("a.txt", 10, 11, testing::kFixtureDate); },
         dhWhole,
         {},
         35},
        {"local header whose data runs past the end",
         [] {
             // The header promises 10 data bytes, but only 9 follow.
             TBytes b = LocalHeader("a.txt", 10, 0, testing::kFixtureDate);
             b.resize(b.size() - 1);
             return b;
         },
         dhWhole,
         {},
         35},
        {"a plausible header among false ones",
         [] {
             // The first header has no name and date 0, and the last has the undefined method 13.
             // Only good.txt, between them, is taken into the rebuild.
             TBytes b = LocalHeader("", 0, 0, 0);
             const TBytes good = LocalHeader("good.txt", 10, 8, testing::kFixtureDate);
             b.insert(b.end(), good.begin(), good.end());
             const TBytes bad = LocalHeader("bad.txt", 10, 13, testing::kFixtureDate);
             b.insert(b.end(), bad.begin(), bad.end());
             return b;
         },
         dhRebuilt,
         {"good.txt"}},
        // The end record's count against what the directory holds.
        {"end record counts 2 of 3",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // Both counts claim 2 while the directory holds 3 headers. All three are still read,
             // and the mismatch shows in the health.
             Put16(b, l.EndRecord + zip::end_record::kEntriesOnDisk, 2);
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 2);
             return b;
         },
         dhInconsistent, kThree},
        {"end record counts 0",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             Put16(b, l.EndRecord + zip::end_record::kEntriesOnDisk, 0);
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 0);
             return b;
         },
         dhInconsistent, kThree},
        {"end record counts 4 of 3",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 4);
             return b;
         },
         dhInconsistent, kThree},
        {"0xFFFF entries without Zip64 records",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // 0xFFFF defers the count to a Zip64 record, but the archive has none.
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 0xFFFF);
             return b;
         },
         dhInconsistent, kThree},
        {"directory size takes in bytes that are no entry",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // Ten zero bytes go in front of the end record, and the directory size grows by 10 to
             // cover them. The directory then spans bytes that are not a central header.
             b.insert(b.begin() + l.EndRecord, 10, 0);
             Put32(b, l.EndRecord + 10 + zip::end_record::kDirSize,
                   static_cast<uint32_t>(l.DirSize + 10));
             return b;
         },
         dhInconsistent, kThree},
        {"directory start not at a central header",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // A size 4 bytes short puts the directory's start 4 bytes past the first central
             // header, so the reader falls back to the local headers.
             Put32(b, l.EndRecord + zip::end_record::kDirSize,
                   static_cast<uint32_t>(l.DirSize - 4));
             return b;
         },
         dhRebuilt, kThree},
        // Two readers, two contents: the directory is preferred to what its comment holds.
        {"cut inside a comment that holds a local header",
         [] {
             // The comment opens with a complete local header for ONE.TXT. Cutting 10 bytes leaves
             // the end record's comment length running past the stream. The directory is still
             // read, and the header inside the comment never becomes an entry.
             TZipBuilder builder = ThreeFiles();
             const TBytes h = LocalHeader("ONE.TXT", 4, 0, testing::kFixtureDate);
             builder.Comment(std::string(h.begin(), h.end()) + "tail of the comment");
             TBytes b = builder.Build();
             b.resize(b.size() - 10);
             return b;
         },
         dhInconsistent, kThree},
        {"empty archive, stray bytes after its comment",
         [] {
             TZipBuilder builder;
             builder.Comment("empty");
             TBytes b = builder.Build();
             // Forty stray bytes follow the end record and its comment.
             b.insert(b.end(), 40, 'z');
             return b;
         },
         dhInconsistent,
         {}},
        {"stray bytes after the end record",
         [] {
             TBytes b = ThreeFiles().Build();
             b.push_back(0);
             return b;
         },
         dhInconsistent, kThree},
        // Zip64 values: a marked value that is missing or out of range is unknown, not 0.
        {"Zip64 size of 2^64 - 1",
         [] {
             TZipBuilder builder;
             TZipEntry z{"z.bin", "zulu"};
             z.Zip64 = true;
             builder.Add(z);
             TZipLayout l;
             TBytes b = builder.Build(&l);
             // 46 bytes of fixed central header, 5 of name and 4 of block id and size lead to the
             // first Zip64 value.
             Put64(b, l.DirStart + 46 + 5 + 4, ~0ull);  // the uncompressed size
             return b;
         },
         dhInconsistent,
         {"z.bin"}},
        {"Zip64 size missing",
         [] {
             TZipLayout l;
             TBytes b = ThreeFiles().Build(&l);
             // The 32-bit size says its value lives in a Zip64 block, but this entry has no such
             // block.
             Put32(b, l.DirStart + zip::central::kUncompressedSize, zip::kMarker32);
             return b;
         },
         dhInconsistent, kThree},
        // A locator's signature in front of an end record that needs no Zip64 values.
        {"locator signature at the end of the last entry's comment",
         [] {
             // Twenty bytes carrying a locator signature. As the last entry's comment they sit
             // directly before the end record, where a real locator would be.
             TBytes locator(20, 0);
             Put32(locator, 0, zip::kZip64LocatorSignature);
             Put64(locator, 8, 12);
             Put32(locator, 16, 1);
             // The end record's own values all fit, so the locator is not followed and the archive
             // stays whole.
             return ThreeFiles(std::string(locator.begin(), locator.end())).Build();
         },
         dhWhole, kThree},
        {"locator signature, and an end record that needs Zip64 values",
         [] {
             TBytes locator(20, 0);
             Put32(locator, 0, zip::kZip64LocatorSignature);
             Put64(locator, 8, 12);
             Put32(locator, 16, 1);
             TZipLayout l;
             TBytes b = ThreeFiles(std::string(locator.begin(), locator.end())).Build(&l);
             // The entry count now needs a Zip64 value, so the locator is followed. The place it
             // names holds no Zip64 end record, and reading fails with native 40.
             Put16(b, l.EndRecord + zip::end_record::kTotalEntries, 0xFFFF);
             return b;
         },
         dhWhole,
         {},
         40},
    };
    for (const THealthCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Make());
        TZADirManager dir(&stream, nullptr, false);
        // A failing case checks only the native code and moves on.
        if (c.NativeError) {
            try {
                dir.ReadDirectory();
                ADD_FAILURE() << "no exception";
            } catch (const EZAException& e) {
                EXPECT_EQ(e.NativeError, c.NativeError);
            }
            continue;
        }
        dir.ReadDirectory();
        EXPECT_EQ(dir.Health(), c.Health);
        TNames names;
        for (int32_t i = 0; i < dir.Dir().EntryCount(); ++i)
            names.push_back(dir.Dir().EntryRef(i).StoredName);
        EXPECT_EQ(names, c.Names);
    }
}

// Both 32-bit sizes of the first entry are marked for Zip64, but no block holds the values. The
// accessors therefore give -1 instead of 0, and the untouched second entry stays known.
TEST(DirectoryHealth, UnknownZip64ValuesAreNeverZero) {
    TZipLayout layout;
    TBytes bytes = ThreeFiles().Build(&layout);
    Put32(bytes, layout.DirStart + zip::central::kUncompressedSize, zip::kMarker32);
    Put32(bytes, layout.DirStart + zip::central::kCompressedSize, zip::kMarker32);
    TMemoryStream stream(bytes);
    TZADirManager dir(&stream, nullptr, false);
    dir.ReadDirectory();
    const TDirItem& item = dir.Dir().EntryRef(0);
    EXPECT_EQ(EntryUncompressedSize(item), -1);
    EXPECT_EQ(EntryCompressedSize(item), -1);
    EXPECT_TRUE(HasUnknownZip64Value(item));
    EXPECT_FALSE(HasUnknownZip64Value(dir.Dir().EntryRef(1)));
}

// More than 65,535 entries without Zip64 records: the end record's count has wrapped.
TEST(DirectoryHealth, WrappedEntryCountIsNotTrusted) {
    // 70000 entries need Zip64 records, which the builder writes and the test then strips.
    constexpr int kEntries = 70000;
    TZipBuilder builder;
    for (int i = 0; i < kEntries; ++i) builder.Add({"f" + std::to_string(i), ""});
    TZipLayout layout;
    TBytes bytes = builder.Build(&layout);
    ASSERT_GE(layout.Zip64End, 0);
    // Without the Zip64 records, as a writer that does not know them leaves such an archive.
    bytes.erase(bytes.begin() + layout.Zip64End, bytes.begin() + layout.EndRecord);
    const int64_t end = layout.Zip64End;
    // The 16-bit counts wrap: 70000 & 0xFFFF is 4464. The reader must go by the directory itself
    // to read all 70000 entries, and it marks the archive inconsistent.
    Put16(bytes, end + zip::end_record::kEntriesOnDisk, kEntries & 0xFFFF);
    Put16(bytes, end + zip::end_record::kTotalEntries, kEntries & 0xFFFF);
    TMemoryStream stream(bytes);
    TZADirManager dir(&stream, nullptr, false);
    dir.ReadDirectory();
    EXPECT_EQ(dir.Dir().EntryCount(), kEntries);
    EXPECT_EQ(dir.Health(), dhInconsistent);
    EXPECT_EQ(dir.Dir().EntryRef(kEntries - 1).StoredName, "f69999");
}

// WriteDirectory(true) on an archive with one stray trailing byte leaves the health whole.
TEST(DirectoryHealth, WritingTheDirectoryMakesTheArchiveWhole) {
    TBytes bytes = ThreeFiles().Build();
    bytes.push_back(0);
    TMemoryStream stream(bytes);
    TZADirManager dir(&stream, nullptr, false);
    dir.ReadDirectory();
    ASSERT_EQ(dir.Health(), dhInconsistent);
    dir.WriteDirectory(true);
    EXPECT_EQ(dir.Health(), dhWhole);
}

}  // namespace
}  // namespace parcelo
