// Archives inside signed setup programs: recognising the certificate table of a PE file, the
// end record search in front of it (with up to 7 zero bytes of alignment padding), and Open on
// setup programs signed by osslsigncode (made at build time when the tools are there).
#include "archive/directory/signed_executable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/extract/unpack.h"
#include "tests/archive/directory/dir_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using testing::Put16;
using testing::Put32;
using testing::TDirArchiver;
using testing::TMemoryStream;
using testing::TZipBuilder;
using testing::TZipLayout;
using TBytes = std::vector<uint8_t>;

constexpr int64_t kPeOffset = 0x40;
constexpr int64_t kOptionalHeader = kPeOffset + 4 + 20;

// The headers of a PE file (PE32 or PE32+) padded to 0x200 bytes: a program image without
// code, enough for the certificate table to be found.
TBytes PeHeaders(bool pe32Plus, uint32_t directories = 16) {
    TBytes bytes(0x200, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPeOffset);
    Put32(bytes, kPeOffset, 0x00004550);
    Put16(bytes, kPeOffset + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(bytes, kPeOffset + 4 + 16, pe32Plus ? 240 : 224);  // size of the optional header
    Put16(bytes, kOptionalHeader, pe32Plus ? 0x20B : 0x10B);
    Put32(bytes, kOptionalHeader + (pe32Plus ? 108 : 92), directories);
    return bytes;
}

int64_t SecurityDirectory(bool pe32Plus) { return kOptionalHeader + (pe32Plus ? 112 : 96) + 4 * 8; }

// Signs `image` the way Authenticode does: zero padding to a multiple of 8, then a table of
// `tableSize` bytes named by the security directory.
TBytes Signed(TBytes image, bool pe32Plus = false, uint32_t tableSize = 0x5A8) {
    while (image.size() % 8 != 0) image.push_back(0);
    const auto start = static_cast<uint32_t>(image.size());
    Put32(image, SecurityDirectory(pe32Plus), start);
    Put32(image, SecurityDirectory(pe32Plus) + 4, tableSize);
    TBytes table(tableSize, 0x30);
    Put32(table, 0, tableSize);
    image.insert(image.end(), table.begin(), table.end());
    return image;
}

TEST(SignedExecutable, CertificateTableIsRecognisedOnlyWhenItEndsASoundPeFile) {
    struct TCase {
        const char* What;
        std::function<TBytes()> Make;
        bool Found;
    };
    const TBytes body(1000, 0x11);
    auto with = [&](TBytes headers) {
        headers.insert(headers.end(), body.begin(), body.end());
        return headers;
    };
    const TCase cases[] = {
        {"PE32, signed", [&] { return Signed(with(PeHeaders(false))); }, true},
        {"PE32+, signed", [&] { return Signed(with(PeHeaders(true)), true); }, true},
        {"unsigned", [&] { return with(PeHeaders(false)); }, false},
        {"a byte after the table",
         [&] {
             TBytes b = Signed(with(PeHeaders(false)));
             b.push_back(0);
             return b;
         },
         false},
        {"table of fewer than 8 bytes", [&] { return Signed(with(PeHeaders(false)), false, 4); },
         false},
        {"only 4 data directories", [&] { return Signed(with(PeHeaders(false, 4))); }, false},
        {"optional header too short for the directory",
         [&] {
             TBytes b = Signed(with(PeHeaders(false)));
             Put16(b, kPeOffset + 4 + 16, 96 + 4 * 8);
             return b;
         },
         false},
        {"table starting inside the headers",
         [&] {
             TBytes b = with(PeHeaders(false));
             Put32(b, SecurityDirectory(false), 0x10);
             Put32(b, SecurityDirectory(false) + 4, static_cast<uint32_t>(b.size() - 0x10));
             return b;
         },
         false},
        {"unknown optional header",
         [&] {
             TBytes b = Signed(with(PeHeaders(false)));
             Put16(b, kOptionalHeader, 0x107);
             return b;
         },
         false},
        {"no MZ header",
         [&] {
             TBytes b = Signed(with(PeHeaders(false)));
             b[0] = 'Z';
             return b;
         },
         false},
        {"PE header offset past the end",
         [&] {
             TBytes b = Signed(with(PeHeaders(false)));
             Put32(b, 0x3C, 0x7FFFFFF0);
             return b;
         },
         false},
        {"shorter than a DOS header",
         [] {
             return TBytes{'M', 'Z', 0, 0};
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Make());
        stream.Seek(123, TSeekOrigin::Begin);
        const std::optional<int64_t> start = CertificateTableStart(stream);
        EXPECT_EQ(start.has_value(), c.Found);
        if (start) {
            EXPECT_EQ(*start, static_cast<int64_t>(stream.Bytes.size()) - 0x5A8);
        }
        EXPECT_EQ(stream.Position(), 123);
    }
}

// A program followed by an archive whose offsets count from the archive's own start.
TZipBuilder SetupArchive(const std::string& comment) {
    TZipBuilder b;
    b.Stub(PeHeaders(false), false);
    b.Add({"parcelo.ini", "[setup]"}).Add({"docs/", ""}).Add({"docs/readme.txt", "read me"});
    b.Comment(comment);
    return b;
}

// The signed image, read with the end record search limited to its certificate table, gives
// the directory of the unsigned one.
void ExpectSameDirectory(const TBytes& unsignedImage, const TBytes& signedImage) {
    TMemoryStream plainStream(unsignedImage);
    TZADirManager plain(&plainStream, nullptr, false);
    plain.ReadDirectory();
    TMemoryStream signedStream(signedImage);
    TZADirManager dir(&signedStream, nullptr, false);
    const std::optional<int64_t> table = CertificateTableStart(signedStream);
    ASSERT_TRUE(table.has_value());
    dir.LimitEndSearch(*table);
    dir.ReadDirectory();
    EXPECT_EQ(dir.DirStart(), plain.DirStart());
    EXPECT_EQ(dir.PrefixSize(), plain.PrefixSize());
    EXPECT_EQ(dir.Comment(), plain.Comment());
    ASSERT_EQ(dir.Dir().EntryCount(), plain.Dir().EntryCount());
    for (int32_t i = 0; i < dir.Dir().EntryCount(); ++i) {
        EXPECT_EQ(dir.Dir().EntryRef(i).StoredName, plain.Dir().EntryRef(i).StoredName);
        EXPECT_EQ(EntryLocalHeaderOffset(dir.Dir().EntryRef(i)),
                  EntryLocalHeaderOffset(plain.Dir().EntryRef(i)));
    }
}

TEST(SignedExecutable, EndRecordIsFoundBeforeAnyAlignmentPadding) {
    // Comments of 0 to 7 bytes give every padding from 0 to 7 zero bytes, the record's own
    // zero comment length among them.
    for (size_t length = 0; length < 8; ++length) {
        const std::string comment(length, 'c');
        SCOPED_TRACE(length);
        const TBytes image = SetupArchive(comment).Build();
        ExpectSameDirectory(image, Signed(image));
    }
}

TEST(SignedExecutable, MoreThanAlignmentPaddingMakesTheArchiveDamaged) {
    for (const TBytes& gap : {TBytes(8, 0), TBytes{0, 0, 1}}) {
        TBytes image = SetupArchive("").Build();
        image.insert(image.end(), gap.begin(), gap.end());
        TMemoryStream stream(Signed(image));
        TZADirManager dir(&stream, nullptr, false);
        dir.LimitEndSearch(*CertificateTableStart(stream));
        dir.ReadDirectory();  // the end record is found, but stray bytes follow it
        EXPECT_EQ(dir.Health(), dhInconsistent);
        EXPECT_EQ(dir.Dir().EntryCount(), 3);
    }
}

// What Open finds in a setup program: the manager's directory and the bytes each entry
// unpacks to.
struct TListing {
    std::vector<std::string> Names;
    std::vector<TBytes> Contents;
    int64_t DirStart = 0;
    int64_t PrefixSize = 0;
    std::string Comment;
    TZADirectoryHealth Health = dhWhole;
};

TListing OpenAndUnpack(const std::string& fileName) {
    TListing listing;
    TDirArchiver a;
    a.FileName = fileName;
    a.Open();
    TZADirManager& m = a.Manager();
    listing.DirStart = m.DirStart();
    listing.PrefixSize = m.PrefixSize();
    listing.Comment = m.Comment();
    listing.Health = a.DirectoryHealth();
    TZAUnpacker unpacker;
    for (int32_t i = 0; i < m.Dir().EntryCount(); ++i) {
        const TDirItem& item = m.Dir().EntryRef(i);
        listing.Names.push_back(item.StoredName);
        TMemoryStream out;
        a.ArchiveStream()->Seek(EntryLocalHeaderOffset(item), TSeekOrigin::Begin);
        TZAUnpackRun run;
        run.DirStart = m.DirStart();
        EXPECT_TRUE(unpacker.UnpackItemData(*a.ArchiveStream(), out, item, run)) << item.StoredName;
        listing.Contents.push_back(out.Bytes);
    }
    a.Close();
    return listing;
}

void ExpectSameListing(const TListing& a, const TListing& b) {
    EXPECT_EQ(a.Names, b.Names);
    EXPECT_EQ(a.Contents, b.Contents);
    EXPECT_EQ(a.DirStart, b.DirStart);
    EXPECT_EQ(a.PrefixSize, b.PrefixSize);
    EXPECT_EQ(a.Comment, b.Comment);
    EXPECT_EQ(a.Health, b.Health);
}

TEST(SignedExecutable, OpenReadsASignedSetupLikeTheUnsignedOne) {
    testing::TTempFolder folder;
    const TBytes image = SetupArchive("padded by five").Build();
    testing::WriteFileBytes(folder / "setup.exe", image);
    testing::WriteFileBytes(folder / "signed.exe", Signed(image));
    testing::WriteFileBytes(folder / "signed.zip", Signed(image));
    const TListing plain = OpenAndUnpack(folder / "setup.exe");
    EXPECT_EQ(plain.Names.size(), 3u);
    EXPECT_EQ(plain.PrefixSize, 0x200);
    ExpectSameListing(OpenAndUnpack(folder / "signed.exe"), plain);
    EXPECT_EQ(plain.Health, dhWhole);
    // Only a program is looked into: under another name the table is bytes the archive does
    // not account for.
    const TListing other = OpenAndUnpack(folder / "signed.zip");
    EXPECT_EQ(other.Names, plain.Names);
    EXPECT_EQ(other.Health, dhInconsistent);
}

// Setup programs signed by osslsigncode at build time (see make_signed_setups.py), in the
// folder "signed" beside the test program's working folder.
TEST(SignedExecutable, SetupsSignedByOsslsigncode) {
    if (testing::ReadFileBytes("signed/aligned_signed.exe").empty()) {
        GTEST_SKIP() << "no signed fixtures (python3, openssl or osslsigncode missing at build)";
    }
    for (const char* name : {"aligned", "padded"}) {
        SCOPED_TRACE(name);
        const std::string signedName = std::string("signed/") + name + "_signed.exe";
        const TBytes before = testing::ReadFileBytes(signedName);
        const TListing plain = OpenAndUnpack(std::string("signed/") + name + ".exe");
        EXPECT_EQ(plain.Names, (std::vector<std::string>{"parcelo.ini", "docs/", "docs/readme.txt",
                                                         "empty.txt"}));
        EXPECT_EQ(plain.PrefixSize, 0x400);
        ExpectSameListing(OpenAndUnpack(signedName), plain);
        // Opening and closing leaves the signed file as it was, so its signature still holds.
        EXPECT_EQ(testing::ReadFileBytes(signedName), before);
    }
}

}  // namespace
}  // namespace parcelo
