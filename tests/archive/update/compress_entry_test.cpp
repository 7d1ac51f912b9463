/*
 * Tests CompressEntry, which writes one entry's data from a source stream to an archive stream and
 * records the CRC-32, sizes and method in the TDirItem. Results are checked three ways: by
 * prefixing a local header and running the unpacker, by byte comparison with zlib raw deflate
 * driven by hand (sync flush at each block edge, finish at the end), and through the entry's
 * fields. Fake streams that claim more bytes than they give, or accept fewer than offered, drive
 * the errors. A fixture wires the archiver's progress handlers through TZACompressProgress to
 * check the events, their values and Cancel.
 */
#include "archive/update/compress_entry.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/codec/crc32.h"
#include "archive/extract/unpack.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/memory_stream.h"
#include "archive/update/compress_progress.h"

namespace parcelo {
namespace {

using Bytes = std::vector<uint8_t>;

enum class Content { Text, Random, Zeros };

// Deterministic contents: repetitive text, noise that deflate cannot shrink, or zeros.
Bytes MakeData(size_t size, Content content) {
    Bytes data(size);
    // The seed advances for every byte whatever the content, so Random bytes depend only on the
    // index and each size gives repeatable data.
    uint32_t seed = 12345;
    static const char kText[] = "Parcelo puts files into one setup program. ";
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch (content) {
            case Content::Text:
                // `sizeof kText - 1` leaves out the terminating NUL, so the text repeats without
                // zero bytes.
                data[i] = static_cast<uint8_t>(kText[i % (sizeof kText - 1)]);
                break;
            case Content::Random:
                data[i] = static_cast<uint8_t>(seed >> 24);
                break;
            case Content::Zeros:
                data[i] = 0;
                break;
        }
    }
    return data;
}

// The data of `entry` as the reader's path gets it back: the entry's local header is written
// in front of `packed`, and the unpacker checks sizes and CRC-32 against the entry.
Bytes Unpack(const TDirItem& entry, const Bytes& packed) {
    Bytes image;
    ByteWriter header(image);
    EncodeLocalHeader(entry, "data.bin", header);
    image.insert(image.end(), packed.begin(), packed.end());
    TZAMemoryStream archive(image);
    TZAMemoryStream output;
    TZAUnpacker unpacker;
    TZAUnpackRun run;
    // DirStart is the image's size: nothing follows the entry's data in this image.
    run.DirStart = archive.Size();
    EXPECT_TRUE(unpacker.UnpackItemData(archive, output, entry, run));
    return output.Bytes();
}

// What zlib makes of `data` at `level` in blocks of `block` bytes: a sync flush after every
// block but the last, finish after the last.
Bytes ReferenceDeflate(const Bytes& data, int level, size_t block) {
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocators.
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or Adler-32 trailer.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out;
    size_t done = 0;
    do {
        // Each chunk is at most `block` bytes. Example: 0x180001 bytes with a 0x180000-byte block
        // give a sync-flushed chunk of 0x180000, then a 1-byte chunk finished with Z_FINISH.
        const size_t chunk = std::min(block, data.size() - done);
        const bool last = done + chunk == data.size();
        z.next_in = const_cast<Bytef*>(data.data() + done);
        z.avail_in = static_cast<uInt>(chunk);
        int rc;
        do {
            uint8_t buf[65536];
            z.next_out = buf;
            z.avail_out = sizeof buf;
            rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        } while (last ? rc != Z_STREAM_END : z.avail_out == 0);
        done += chunk;
    } while (done < data.size());
    deflateEnd(&z);
    return out;
}

// Mode 0 selects stored, and any other mode selects deflate. Crc32 starts at 0xFFFFFFFF, so the
// tests can tell whether CompressEntry recorded anything.
TDirItem NewEntry(uint8_t mode) {
    TDirItem entry;
    entry.PendingMode = mode;
    entry.Method = mode > 0 ? zip::kMethodDeflate : zip::kMethodStored;
    entry.SourceFileName = "C:\\src/data.bin";
    entry.Crc32 = 0xFFFFFFFF;
    return entry;
}

struct Packed {
    Bytes bytes;
    TDirItem entry;
    bool complete = false;
};

Packed Compress(const Bytes& data, uint8_t mode, TZACompressRun run = {}) {
    TZAMemoryStream source(data);
    // The source starts halfway through the data. A round trip that still matches proves the
    // position is not used as the start.
    source.Seek(static_cast<int64_t>(data.size() / 2), TSeekOrigin::Begin);  // read from 0
    TZAMemoryStream archive;
    Packed result;
    result.entry = NewEntry(mode);
    result.complete = CompressEntry(source, archive, result.entry, run);
    result.bytes = archive.Bytes();
    return result;
}

struct RoundTripCase {
    uint8_t mode;
    size_t size;
    Content content;
};

class CompressRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CompressRoundTrip, InflatesBackAndRecordsTheEntry) {
    const RoundTripCase& c = GetParam();
    const Bytes data = MakeData(c.size, c.content);
    const Packed packed = Compress(data, c.mode);
    ASSERT_TRUE(packed.complete);
    const TDirItem& e = packed.entry;
    EXPECT_EQ(e.Crc32, Crc32Of(data.data(), data.size()));
    EXPECT_EQ(e.UncompressedSize, c.size);
    EXPECT_EQ(e.CompressedSize, packed.bytes.size());
    EXPECT_FALSE(e.UsesZip64);
    EXPECT_EQ(Unpack(e, packed.bytes), data);
    // An empty source gives no bytes, stored, and a CRC of 0 even at mode 9, so the method set by
    // NewEntry is overridden.
    if (c.size == 0) {
        EXPECT_TRUE(packed.bytes.empty());
        EXPECT_EQ(e.Method, zip::kMethodStored);
        EXPECT_EQ(e.Crc32, 0u);
    } else if (c.mode == 0) {
        EXPECT_EQ(packed.bytes, data);
        EXPECT_EQ(e.Method, zip::kMethodStored);
    } else {
        EXPECT_EQ(e.Method, zip::kMethodDeflate);
        // The same blocks and flushes as zlib driven by hand: raw data, sync flush at each
        // block edge, finish at the end.
        EXPECT_EQ(packed.bytes, ReferenceDeflate(data, c.mode, CompressBlockSize(c.mode)));
    }
}

// 512 KiB, 1 MiB and 1.5 MiB. The cases below sit on, one under and one over these sizes, at
// several modes.
constexpr size_t kSmall = 0x80000, kMid = 0x100000, kLarge = 0x180000;

INSTANTIATE_TEST_SUITE_P(
    Sizes, CompressRoundTrip,
    ::testing::Values(
        RoundTripCase{9, 0, Content::Text}, RoundTripCase{0, 0, Content::Text},
        RoundTripCase{1, 1, Content::Text}, RoundTripCase{9, 1, Content::Random},
        RoundTripCase{0, 1, Content::Random}, RoundTripCase{1, kSmall - 1, Content::Text},
        RoundTripCase{1, kSmall, Content::Random}, RoundTripCase{1, kSmall + 1, Content::Text},
        RoundTripCase{6, kMid - 1, Content::Random}, RoundTripCase{6, kMid, Content::Text},
        RoundTripCase{6, kMid + 1, Content::Zeros}, RoundTripCase{9, kLarge - 1, Content::Zeros},
        RoundTripCase{9, kLarge, Content::Random}, RoundTripCase{9, kLarge + 1, Content::Text},
        RoundTripCase{9, 2 * kLarge + 7, Content::Random},
        RoundTripCase{0, kMid + 1, Content::Random},  // stored, two blocks
        RoundTripCase{3, 3 * kSmall, Content::Zeros}));

// ReferenceDeflate with a block of kMid over kMid bytes makes a single Z_FINISH call. Equality
// therefore shows CompressEntry compressed this 1 MiB at mode 6 as one block.
TEST(CompressEntryTest, OneBlockAtModeSixIsRawDeflateWithoutHeaderOrTrailer) {
    const Bytes data = MakeData(kMid, Content::Text);
    const Packed packed = Compress(data, 6);
    // One finish call over the whole file: no sync marker inside.
    EXPECT_EQ(packed.bytes, ReferenceDeflate(data, 6, kMid));
    ASSERT_FALSE(packed.bytes.empty());
    EXPECT_NE(packed.bytes[0], 0x78);  // no zlib header byte
}

// `fresh` is compressed without a shared pump. The pump then carries state across level 9, level 1
// and level 9 again. The last compression of `a` must still match byte for byte, so nothing from
// earlier entries may leak into it.
TEST(CompressEntryTest, SameInputGivesSameBytesWithAReusedState) {
    const Bytes a = MakeData(kSmall + 3000, Content::Text);
    const Bytes b = MakeData(70000, Content::Random);
    TZADeflatePump pump;
    TZACompressRun run;
    run.Pump = &pump;
    const Bytes fresh = Compress(a, 9).bytes;
    const Bytes first = Compress(a, 9, run).bytes;
    Compress(b, 1, run);  // another level in between
    Compress(b, 9, run);  // the same level: a reset, not a new state
    const Bytes again = Compress(a, 9, run).bytes;
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(again, fresh);
}

// With zmAlways even 1000 bytes use Zip64: the 32-bit fields hold kMarker32, and the real sizes go
// into the 64-bit fields.
TEST(CompressEntryTest, ZipSixtyFourAlwaysPutsMarkersInBothSizes) {
    TZACompressRun run;
    run.Zip64Mode = zmAlways;
    const Packed packed = Compress(MakeData(1000, Content::Text), 6, run);
    EXPECT_TRUE(packed.entry.UsesZip64);
    EXPECT_EQ(packed.entry.CompressedSize, zip::kMarker32);
    EXPECT_EQ(packed.entry.UncompressedSize, zip::kMarker32);
    EXPECT_EQ(packed.entry.CompressedSize64, static_cast<int64_t>(packed.bytes.size()));
    EXPECT_EQ(packed.entry.UncompressedSize64, 1000);
}

// A source that claims `claimed` bytes and gives `real` of them, zeros, without holding them.
class ClaimingSource : public TZAStream {
  public:
    // Size() reports `claimed`, while Read() stops at `real`. Seek ignores the origin and simply
    // sets the position.
    ClaimingSource(int64_t claimed, int64_t real) : claimed_(claimed), real_(real) {}
    size_t Read(void* buffer, size_t count) override {
        const int64_t left = real_ - position_;
        // Once the position reaches `real`, `left` is zero or negative and Read returns 0.
        const size_t n = left <= 0 ? 0 : static_cast<size_t>(std::min<int64_t>(left, count));
        std::memset(buffer, 0, n);
        position_ += static_cast<int64_t>(n);
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin) override { return position_ = offset; }
    int64_t Position() override { return position_; }
    int64_t Size() override { return claimed_; }
    void Truncate(int64_t) override {}
    void Flush() override {}

  private:
    int64_t claimed_, real_, position_ = 0;
};

// An archive that takes `room` bytes and then refuses, counting what it got.
class LimitedSink : public TZAStream {
  public:
    // Seek returns the offset without moving anything. Position and Size both report the bytes
    // taken so far.
    explicit LimitedSink(int64_t room) : room_(room) {}
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override {
        // Once `taken_` reaches `room_`, each Write returns 0.
        const size_t n = static_cast<size_t>(std::min<int64_t>(room_ - taken_, count));
        taken_ += static_cast<int64_t>(n);
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin) override { return offset; }
    int64_t Position() override { return taken_; }
    int64_t Size() override { return taken_; }
    void Truncate(int64_t) override {}
    void Flush() override {}

  private:
    int64_t room_, taken_ = 0;
};

struct ShortCase {
    const char* what;
    uint8_t mode;
    int64_t claimed, real, room;
    const char* message;
};

// Each case must throw EZAException with native error 34 and the exact message, and the entry's
// preset CRC must be left untouched.
TEST(CompressEntryTest, ShortReadOrWriteRaisesNativeCode34) {
    const ShortCase cases[] = {
        {"source shrank in the second block", 6, 2000000, 1500000, INT64_MAX,
         "Archiver: Invalid compressed size, rfs.size = 2000000, count = 1048576 - Native "
         "error: 00034"},
        {"source shrank in the only block, stored", 0, 1000, 999, INT64_MAX,
         "Archiver: Invalid compressed size, rfs.size = 1000, count = 0 - Native error: 00034"},
        {"archive full in the second block", 0, 1500000, 1500000, 1200000,
         "Archiver: Invalid compressed size, rfs.size = 1500000, count = 1048576 - Native "
         "error: 00034"},
    };
    for (const ShortCase& c : cases) {
        // Fresh fakes and a fresh entry for each case, so no case sees what an earlier one took or
        // recorded.
        ClaimingSource source(c.claimed, c.real);
        LimitedSink archive(c.room);
        TDirItem entry = NewEntry(c.mode);
        TZACompressRun run;
        run.ComponentName = "Archiver";
        try {
            CompressEntry(source, archive, entry, run);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EZAException& e) {
            EXPECT_EQ(e.NativeError, 34) << c.what;
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(entry.Crc32, 0xFFFFFFFFu) << c.what << ": nothing is recorded";
    }
}

TEST(CompressEntryTest, EntryOfFourGigabytesNeedsZip64) {
    // 0xFFFFFFFF bytes are the first size that no longer fits the 32-bit field; stored, so
    // only the CRC-32 runs over them.
    const int64_t size = 0xFFFFFFFF;
    // `claimed` equals `real` and the sink has unlimited room, so neither a short read nor a short
    // write can cause the error.
    ClaimingSource source(size, size);
    LimitedSink archive(INT64_MAX);
    TDirItem entry = NewEntry(0);
    entry.SourceFileName = "C:\\src\\big.bin";
    TZACompressRun run;
    run.ComponentName = "Archiver";
    try {
        CompressEntry(source, archive, entry, run);
        ADD_FAILURE() << "no error";
    } catch (const EZAException& e) {
        // The size alone causes this error, with native error 41 and the message naming the source
        // file.
        EXPECT_EQ(e.NativeError, 41);
        EXPECT_STREQ(e.what(),
                     "Archiver: Cannot compress file 'C:\\src\\big.bin'. Zip64 mode is not "
                     "enabled - Native error: 00041");
    }
    // Written and recorded before the error, so the update can decide about the entry.
    EXPECT_EQ(archive.Size(), size);
    EXPECT_TRUE(entry.UsesZip64);
    EXPECT_EQ(entry.UncompressedSize64, size);
    EXPECT_EQ(entry.CompressedSize64, size);
}

// Progress through the component's events, as the update engine wires them.
struct ProgressEvent {
    char kind;  // 'F' file, 'O' overall
    double progress;
    TZAProcessOperation operation;
    TZAProgressPhase phase;
    std::string name;
    // Progress is compared exactly as a double, so the expected values 0, 50 and 75 must come out
    // exactly.
    bool operator==(const ProgressEvent& o) const {
        return kind == o.kind && progress == o.progress && operation == o.operation &&
               phase == o.phase && name == o.name;
    }
};

class CompressProgressTest : public ::testing::Test {
  protected:
    // Each handler records its event first and then compares the new 1-based count with cancelAt.
    // A cancelAt of 1 therefore cancels at the very first event.
    void SetUp() override {
        component.OnFileProgress = [this](TZABaseArchiver&, const std::string& name, double p,
                                          TZAProcessOperation op, TZAProgressPhase ph,
                                          bool& cancel) {
            events.push_back({'F', p, op, ph, name});
            cancel = cancelAt == events.size();
        };
        component.OnOverallProgress = [this](TZABaseArchiver&, double p, TZAProcessOperation op,
                                             TZAProgressPhase ph, bool& cancel) {
            events.push_back({'O', p, op, ph, ""});
            cancel = cancelAt == events.size();
        };
    }

    // Compresses `size` bytes at `mode` as the second of two entries to write.
    Packed Run(size_t size, uint8_t mode, TZAProcessOperation op = poAdd) {
        const Bytes data = MakeData(size, Content::Text);
        TZAMemoryStream source(data);
        TZAMemoryStream archive;
        Packed result;
        result.entry = NewEntry(mode);
        result.entry.PendingOperation = op;
        TZACompressProgress progress(component, result.entry, 1, 2);
        TZACompressRun run;
        run.Observer = &progress;
        result.complete = CompressEntry(source, archive, result.entry, run);
        result.bytes = archive.Bytes();
        return result;
    }

    TZipArchiver component{"Archiver"};
    std::vector<ProgressEvent> events;
    size_t cancelAt = 0;  // the event (from 1) whose handler sets Cancel; 0: none
};

TEST_F(CompressProgressTest, EventsBeforeEachBlock) {
    const std::string name = "C:\\src\\data.bin";  // "/" shown as "\"
    // 2 × kLarge at mode 9 gives two blocks, and each block is preceded by a file event and then
    // an overall event. The overall values are one finished entry out of two plus half the file's
    // share: file 0 gives 50, and file 50 gives 75.
    ASSERT_TRUE(Run(2 * kLarge, 9).complete);
    const std::vector<ProgressEvent> expected = {{'F', 0, poAdd, ppProcess, name},
                                                 {'O', 50, poAdd, ppProcess, ""},
                                                 {'F', 50, poAdd, ppProcess, name},
                                                 {'O', 75, poAdd, ppProcess, ""}};
    EXPECT_EQ(events, expected);
}

TEST_F(CompressProgressTest, EmptySourceSendsNoEvents) {
    // An empty source still completes, and it sends no events at all.
    EXPECT_TRUE(Run(0, 9).complete);
    EXPECT_TRUE(events.empty());
}

TEST_F(CompressProgressTest, ReplacedEntryReportsUpdate) {
    // An entry marked poUpdate reports poUpdate in both its file event and its overall event.
    ASSERT_TRUE(Run(10, 1, poUpdate).complete);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].operation, poUpdate);
    EXPECT_EQ(events[1].operation, poUpdate);
}

TEST_F(CompressProgressTest, CancelStopsTheEntryAndRecordsNothing) {
    // Cancel from the file event or the overall event of the second block, or the first.
    for (size_t at : {1u, 2u, 3u, 4u}) {
        events.clear();
        cancelAt = at;
        // 3 × kSmall at mode 1 makes at least two blocks, so events 3 and 4 come after the first
        // block was written.
        const Packed packed = Run(3 * kSmall, 1);
        EXPECT_FALSE(packed.complete) << at;
        EXPECT_EQ(events.size(), at) << "no event after the cancelling one";
        EXPECT_EQ(packed.entry.Crc32, 0xFFFFFFFFu);
        // NewEntry leaves CompressedSize at its default, and a cancelled entry must leave it
        // there.
        EXPECT_EQ(packed.entry.CompressedSize, 0u);
        // Blocks before the cancel were written: the update rolls the archive back.
        EXPECT_EQ(packed.bytes.empty(), at <= 2) << at;
    }
}

}  // namespace
}  // namespace parcelo
