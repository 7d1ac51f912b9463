// Entry unpacking: stored and deflate round trips over a table of sizes, the chunk rule and
// its progress, the size and CRC tests, unsupported methods, and hostile entries (sizes that
// lie, data that runs short or long, a compression bomb).
#include "archive/extract/unpack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "platform/file_stream.h"
#include "tests/archive/extract/extract_fixture.h"

namespace parcelo {
namespace {

using testing::Compressible;
using testing::Incompressible;
using testing::RawDeflate;
using testing::TBytes;
using testing::TMemoryStream;
using testing::TZipBuilder;
using testing::TZipEntry;
using testing::TZipLayout;

constexpr uint64_t kMiB = 1 << 20;

TZAMemoryFacts Plenty() { return {8ull << 30, UINT64_MAX}; }
// 20 times 2 MiB: a 1 MiB stored chunk (estimate 4 MiB) is halved to 256 KiB (estimate 1 MiB).
TZAMemoryFacts Scarce() { return {20 * (2 << 20), UINT64_MAX}; }

// Records each chunk's progress; cancels at chunk `CancelAt` (counted from 0).
class TRecorder : public TZAChunkObserver {
  public:
    bool BeforeChunk(int64_t consumed, int64_t total) override {
        Consumed.push_back(consumed);
        Progress.push_back(static_cast<double>(consumed) / static_cast<double>(total) * 100);
        return static_cast<int>(Consumed.size()) - 1 == CancelAt;
    }
    std::vector<int64_t> Consumed;
    std::vector<double> Progress;
    int CancelAt = -1;
};

// One archive holding one entry, unpacked with its own directory entry.
struct TOneEntry {
    // The archive is complete at once; a test then changes only the directory entry that the
    // unpacker is given.
    explicit TOneEntry(const TZipEntry& spec) : TOneEntry(TZipBuilder().Add(spec)) {}
    TOneEntry(const TZipEntry& spec, const TBytes& stored)
        : TOneEntry(TZipBuilder().Add(spec, stored)) {}
    explicit TOneEntry(const TZipBuilder& zip) : Bytes(zip.Build(&Layout)), entry(zip.Items()[0]) {}

    TDirItem& Entry() { return entry; }

    // Unpacks the entry into `Output`; the archive stream starts at its local header.
    bool Unpack(TZAUnpacker& unpacker, bool skipCrc = false) {
        archive = TMemoryStream(Bytes);
        archive.Seek(EntryLocalHeaderOffset(Entry()), TSeekOrigin::Begin);
        TZAUnpackRun run;
        run.DirStart = Layout.DirStart;
        run.SkipCrcTest = skipCrc;
        run.Observer = &Recorder;
        return unpacker.UnpackItemData(archive, Output, Entry(), run);
    }
    bool Unpack(TZAMemoryProbe probe = Plenty) {
        TZAUnpacker unpacker(probe);
        return Unpack(unpacker);
    }

    TZipLayout Layout;
    TBytes Bytes;
    TDirItem entry;
    TMemoryStream archive;
    TMemoryStream Output;
    TRecorder Recorder;
};

struct TRoundTrip {
    size_t Size;
    bool Random;
};

class UnpackRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(UnpackRoundTrip, StoredAndDeflateGiveTheOriginalBytes) {
    const TRoundTrip& c = GetParam();
    const TBytes data = c.Random ? Incompressible(c.Size) : Compressible(c.Size);
    for (uint16_t method : {zip::kMethodStored, zip::kMethodDeflate}) {
        SCOPED_TRACE(method);
        TOneEntry one({"file.bin", data, method});
        ASSERT_TRUE(one.Unpack());
        EXPECT_TRUE(one.Output.Bytes == data);
        // One progress event per started MiB of compressed data, none for an empty entry.
        const uint64_t compressed = EntryCompressedSize(one.Entry());
        EXPECT_EQ(one.Recorder.Consumed.size(), (compressed + kMiB - 1) / kMiB);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, UnpackRoundTrip,
    ::testing::Values(TRoundTrip{0, true}, TRoundTrip{1, true}, TRoundTrip{511, true},
                      TRoundTrip{512, true}, TRoundTrip{513, false}, TRoundTrip{65535, true},
                      TRoundTrip{65536, false}, TRoundTrip{kMiB - 1, true}, TRoundTrip{kMiB, true},
                      TRoundTrip{kMiB + 1, true}, TRoundTrip{3 * kMiB + 17, true},
                      TRoundTrip{3 * kMiB + 17, false}, TRoundTrip{12 * kMiB, false}));

TEST(Unpack, DeflateWithSyncFlushMarkersBetweenBlocks) {
    const TBytes data = Incompressible(700000, 7);
    TBytes mixed = Compressible(900000);
    mixed.insert(mixed.end(), data.begin(), data.end());
    const TBytes stored = RawDeflate(mixed, 9, 1572864 / 8);
    TOneEntry one({"blocks.bin", mixed}, stored);
    ASSERT_TRUE(one.Unpack());
    EXPECT_TRUE(one.Output.Bytes == mixed);
}

TEST(Unpack, StoredThreeMiBGoesInThreeChunksWithProgress) {
    TOneEntry one({"big.bin", Incompressible(3 * kMiB), zip::kMethodStored});
    ASSERT_TRUE(one.Unpack());
    EXPECT_EQ(one.Recorder.Consumed, (std::vector<int64_t>{0, 1 << 20, 2 << 20}));
    ASSERT_EQ(one.Recorder.Progress.size(), 3u);
    EXPECT_DOUBLE_EQ(one.Recorder.Progress[1], 100.0 / 3);
    EXPECT_DOUBLE_EQ(one.Recorder.Progress[2], 200.0 / 3);
}

TEST(Unpack, ScarceMemoryHalvesTheChunks) {
    const TBytes data = Incompressible(kMiB, 3);
    TOneEntry one({"big.bin", data, zip::kMethodStored});
    ASSERT_TRUE(one.Unpack(Scarce));
    // 1 MiB halves twice to 256 KiB; the 768 KiB left halve once to 384 KiB.
    EXPECT_EQ(one.Recorder.Consumed, (std::vector<int64_t>{0, 256 << 10, 640 << 10}));
    EXPECT_TRUE(one.Output.Bytes == data);
}

TEST(Unpack, OutputStillInZlibAtTheEndOfAChunkIsKept) {
    // Text compresses about 100 to 1: the decoder takes the last input bytes of a chunk long
    // before it has given out their output, and with scarce memory the data comes in many
    // small chunks. Every chunk end must still give out everything.
    for (size_t size : {kMiB + 7, 3 * kMiB, 5 * kMiB + 3}) {
        const TBytes data = Compressible(size);
        for (TZAMemoryProbe probe : {Plenty, Scarce}) {
            SCOPED_TRACE(size);
            TOneEntry one({"text.txt", data});
            ASSERT_TRUE(one.Unpack(probe));
            EXPECT_TRUE(one.Output.Bytes == data);
        }
    }
}

TEST(Unpack, EmptyEntrySendsNoProgressAndPasses) {
    for (uint16_t method : {zip::kMethodStored, zip::kMethodDeflate}) {
        TOneEntry one({"empty.txt", {}, method}, {});
        EXPECT_TRUE(one.Unpack());
        EXPECT_TRUE(one.Recorder.Consumed.empty());
        EXPECT_TRUE(one.Output.Bytes.empty());
    }
}

// Each case breaks one thing of a valid entry; all must fail the test (result false).
TEST(Unpack, DamagedEntriesFailTheirTest) {
    const TBytes data = Compressible(200000);
    struct TCase {
        const char* What;
        std::function<void(TOneEntry&)> Break;
    };
    const std::vector<TCase> cases = {
        {"CRC", [](TOneEntry& o) { o.Entry().Crc32 ^= 1; }},
        {"size declared larger", [](TOneEntry& o) { o.Entry().UncompressedSize += 1; }},
        {"size declared smaller", [](TOneEntry& o) { o.Entry().UncompressedSize -= 1; }},
        {"compressed size short", [](TOneEntry& o) { o.Entry().CompressedSize -= 10; }},
        {"negative Zip64 size",
         [](TOneEntry& o) {
             o.Entry().UncompressedSize = zip::kMarker32;
             o.Entry().UncompressedSize64 = -5;
         }},
        {"method 12, version 10",
         [](TOneEntry& o) {
             o.Entry().Method = 12;
             o.Entry().VersionNeeded = 10;
         }},
        {"method 12, version 46",
         [](TOneEntry& o) {
             o.Entry().Method = 12;
             o.Entry().VersionNeeded = 46;
         }},
        {"encrypted", [](TOneEntry& o) { o.Entry().Flags |= zip::kFlagEncrypted; }},
        {"deflate data read as stored",
         [](TOneEntry& o) { o.Entry().Method = zip::kMethodStored; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TOneEntry one({"file.txt", data});
        c.Break(one);
        EXPECT_FALSE(one.Unpack());
        EXPECT_LE(one.Output.Bytes.size(), data.size());
    }
}

TEST(Unpack, SkippedCrcTestAcceptsAWrongCrc) {
    TOneEntry one({"file.txt", Compressible(1000)});
    one.Entry().Crc32 ^= 0x80000000;
    TZAUnpacker unpacker(Plenty);
    EXPECT_TRUE(one.Unpack(unpacker, true));
}

TEST(Unpack, Deflate64RaisesCode55WithoutComponentName) {
    TOneEntry one({"file.txt", Compressible(1000)});
    one.Entry().Method = zip::kMethodDeflate64;
    try {
        one.Unpack();
        FAIL() << "no exception";
    } catch (const EZAException& e) {
        EXPECT_EQ(e.NativeError, 55);
        EXPECT_STREQ(e.what(),
                     "Deflate64 compression method is not supported - Native error: 00055");
    }
}

TEST(Unpack, UnreadableLocalHeaderRaisesTheStreamReadError) {
    TOneEntry one({"file.txt", Compressible(1000)});
    one.Entry().LocalHeaderOffset = static_cast<uint32_t>(one.Bytes.size() - 10);
    EXPECT_THROW(one.Unpack(), platform::EStreamError);
}

TEST(Unpack, DataIsNeverReadPastTheDirectory) {
    // The central compressed size reaches 100 bytes into the directory: the data is cut at its
    // start, so the stored copy comes out short and fails its size test.
    const TBytes data = Incompressible(5000);
    TOneEntry one({"file.bin", data, zip::kMethodStored});
    one.Entry().CompressedSize += 100;
    one.Entry().UncompressedSize += 100;
    EXPECT_FALSE(one.Unpack());
    EXPECT_TRUE(one.Output.Bytes == data);
}

TEST(Unpack, TruncatedArchiveFailsAsAShortRead) {
    TOneEntry one({"file.bin", Incompressible(5000), zip::kMethodStored});
    TZAUnpacker unpacker(Plenty);
    TMemoryStream archive(one.Bytes);
    archive.Bytes.resize(2000);
    TZAUnpackRun run;  // no directory limit: the stream itself ends early
    EXPECT_FALSE(unpacker.UnpackItemData(archive, one.Output, one.Entry(), run));
}

TEST(Unpack, ShortWriteFails) {
    for (uint16_t method : {zip::kMethodStored, zip::kMethodDeflate}) {
        TOneEntry one({"file.bin", Compressible(300000), method});
        one.Output.WriteRoom = 1000;
        EXPECT_FALSE(one.Unpack());
    }
}

TEST(Unpack, InvalidDeflateDataFails) {
    TBytes garbage(4000, 0xFF);  // block type 3 does not exist
    TOneEntry one({"file.bin", Compressible(4000)}, garbage);
    EXPECT_FALSE(one.Unpack());
}

TEST(Unpack, BytesAfterTheDeflateDataAreLimited) {
    const TBytes data = Compressible(10000);
    for (size_t extra : {0, 1, 3, 4, 5000}) {
        SCOPED_TRACE(extra);
        TBytes stored = RawDeflate(data);
        stored.insert(stored.end(), extra, 0x55);
        TOneEntry one({"file.bin", data}, stored);
        EXPECT_EQ(one.Unpack(), extra < 4);
    }
}

TEST(Unpack, CancelStopsAtTheChunk) {
    TOneEntry one({"big.bin", Incompressible(3 * kMiB), zip::kMethodStored});
    one.Recorder.CancelAt = 1;
    EXPECT_FALSE(one.Unpack());
    EXPECT_EQ(one.Recorder.Consumed.size(), 2u);
    EXPECT_EQ(one.Output.Bytes.size(), kMiB);
}

TEST(Unpack, BombFailsAtOnceWithBoundedOutput) {
    // 64 MiB of zeros declared as 1000 bytes: the entry fails at the first decoded window,
    // having read one chunk and written nothing past the declared size.
    const TBytes zeros(64 * kMiB, 0);
    const TBytes stored = RawDeflate(zeros, 1);
    TZipEntry spec{"bomb.bin", TBytes(1000, 0)};
    TOneEntry one(spec, stored);
    EXPECT_FALSE(one.Unpack());
    EXPECT_LE(one.Output.Bytes.size(), 1000u);
    EXPECT_LE(one.archive.Reads, kUnpackChunkSize + zip::kLocalHeaderSize + 8);
}

TEST(Unpack, HugeDeclaredSizesKeepTheBufferSmall) {
    // Zeros declared honestly: the estimate for a chunk is far beyond the cap, the buffer stays
    // at the cap, and all of it comes out.
    const TBytes zeros(24 * kMiB, 0);
    TOneEntry one({"zeros.bin", zeros}, RawDeflate(zeros, 1));
    TZAUnpacker unpacker(Plenty);
    EXPECT_TRUE(one.Unpack(unpacker));
    EXPECT_TRUE(one.Output.Bytes == zeros);
    EXPECT_EQ(unpacker.BufferBytes(), kUnpackChunkSize + kMaxOutputBuffer);

    EXPECT_EQ(RawOutputEstimate(UINT64_MAX, 1, kMiB), UINT64_MAX);
    EXPECT_EQ(EstimateOutputSize(UINT64_MAX, Plenty()), kMaxOutputBuffer);
    EXPECT_EQ(EstimateOutputSize(UINT64_MAX, {40 << 20, UINT64_MAX}), 2u << 20);
    EXPECT_EQ(EstimateOutputSize(UINT64_MAX, {8ull << 30, 20 << 20}), 1u << 20);
    EXPECT_EQ(EstimateOutputSize(1000, Plenty()), 4096u);
}

TEST(Unpack, OutputEstimateIsTheNearestPowerOfTwo) {
    struct TCase {
        uint64_t U, C, K, Expected;
    };
    const TCase cases[] = {
        {3 * kMiB, 3 * kMiB, kMiB, 4 * kMiB},  // 2 * 1573131 -> 3146240: log2 21.58
        {0, 10, 10, 256},                      // 282 -> 256
        {100, 0, 100, 32768},                  // C 0 counts as 1: 101 * 417 -> 41984
        {1000, 1000, 1000, 4096},              // 2 * 1767 -> 3328: log2 11.70
        {UINT64_MAX / 2, 1, 512, UINT64_MAX},  // saturates
    };
    for (const TCase& c : cases) EXPECT_EQ(RawOutputEstimate(c.U, c.C, c.K), c.Expected) << c.U;
}

TEST(Unpack, OneUnpackerServesManyEntriesAlsoAfterAFailure) {
    TZipBuilder fixture;
    const std::vector<TBytes> data = {Compressible(100000), Incompressible(3000),
                                      Compressible(5 * kMiB + 3), Compressible(70000)};
    for (size_t i = 0; i < data.size(); ++i) {
        fixture.Add({"f" + std::to_string(i), data[i], zip::kMethodDeflate});
        // the second fails in the middle of the run
        if (i == 1) fixture.Central([](TDirItem& entry) { entry.Crc32 ^= 1; });
    }
    TZipLayout layout;
    TMemoryStream archive(fixture.Build(&layout));
    std::vector<TDirItem> entries = fixture.Items();
    TZAUnpacker unpacker(Plenty);
    for (size_t i = 0; i < data.size(); ++i) {
        TMemoryStream out;
        archive.Seek(EntryLocalHeaderOffset(entries[i]), TSeekOrigin::Begin);
        TZAUnpackRun run;
        run.DirStart = layout.DirStart;
        EXPECT_EQ(unpacker.UnpackItemData(archive, out, entries[i], run), i != 1);
        EXPECT_TRUE(out.Bytes == data[i]);
    }
    unpacker.ReleaseBuffers();
    TMemoryStream out;
    archive.Seek(0, TSeekOrigin::Begin);
    TZAUnpackRun run;
    EXPECT_TRUE(unpacker.UnpackItemData(archive, out, entries[0], run));
}

}  // namespace
}  // namespace parcelo
