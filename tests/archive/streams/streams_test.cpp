// The engine's streams: memory and file streams behave alike (as files do); a window stream
// is a fixed byte range of another stream.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "archive/streams/file_stream.h"
#include "archive/streams/memory_stream.h"
#include "archive/streams/window_stream.h"
#include "platform/file_stream.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

using parcelo::testing::TTempFolder;

// Rewinds to 0 and reads Size() bytes in one call, so each caller gets the whole stream regardless
// of its current position. A short read fails the EXPECT and leaves the missing tail as '\0'
// characters in the result, which makes the following string comparison fail as well.
std::string ReadAll(TZAStream& s) {
    s.Seek(0, TSeekOrigin::Begin);
    std::string bytes(static_cast<size_t>(s.Size()), '\0');
    EXPECT_EQ(s.Read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

// The ASSERT inside this void helper only returns from the helper on a short write. The calling
// test still runs on, but it is already marked as failed.
void Put(TZAStream& s, std::string_view bytes) {
    ASSERT_EQ(s.Write(bytes.data(), bytes.size()), bytes.size());
}

// The behaviour every growable stream shares, run on a memory stream and on a file stream.
class GrowableStream : public ::testing::TestWithParam<const char*> {
  protected:
    // Any parameter other than "memory" gets a file stream, created anew as s.bin inside the
    // fixture's temporary folder. Each test instance therefore starts from an empty stream of
    // either kind.
    void SetUp() override {
        if (std::string(GetParam()) == "memory")
            stream = std::make_unique<TZAMemoryStream>();
        else
            stream = std::make_unique<TZAFileStream>(dir / "s.bin", platform::fmCreate);
    }
    // Declared before `stream`, so the stream is destroyed first and its file is closed before the
    // folder object goes away.
    TTempFolder dir;
    std::unique_ptr<TZAStream> stream;
};

// Trace on ten bytes: Begin 2 gives 2, then Current +3 gives 5, then End −4 gives 6. A read of 8
// from 6 returns only the 4 remaining bytes and leaves the position at 10.
TEST_P(GrowableStream, WritesReadsAndSeeksFromEveryOrigin) {
    TZAStream& s = *stream;
    Put(s, "0123456789");
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Seek(2, TSeekOrigin::Begin), 2);
    EXPECT_EQ(s.Seek(3, TSeekOrigin::Current), 5);
    EXPECT_EQ(s.Seek(-4, TSeekOrigin::End), 6);
    char b[8] = {};
    EXPECT_EQ(s.Read(b, 8), 4u);
    EXPECT_EQ(std::string(b, 4), "6789");
    EXPECT_EQ(s.Read(b, 8), 0u) << "at the end";
    // −11 from the end of a 10-byte stream would be −1. This seek and the next are refused, and
    // the position must stay at 10.
    EXPECT_THROW(s.Seek(-11, TSeekOrigin::End), platform::EStreamError);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::Begin), platform::EStreamError);
    EXPECT_EQ(s.Position(), 10) << "a refused seek leaves the position";
    EXPECT_NO_THROW(s.Flush());
}

// Seeking to 5 on a 2-byte stream is allowed and changes neither the size nor what a read returns.
// Only the write at 5 extends the stream: bytes 2 to 4 become zeros, for a total of 6.
TEST_P(GrowableStream, WritingPastTheEndFillsTheGapWithZeros) {
    TZAStream& s = *stream;
    Put(s, "ab");
    EXPECT_EQ(s.Seek(5, TSeekOrigin::Begin), 5);
    char b[4];
    EXPECT_EQ(s.Read(b, 4), 0u) << "nothing to read past the end";
    EXPECT_EQ(s.Size(), 2);
    Put(s, "z");
    EXPECT_EQ(ReadAll(s), std::string("ab\0\0\0z", 6));
}

// Truncate(4) pulls position 10 back to 4. Truncate(6) with the position at 1 extends with zeros
// and leaves the position where it was.
TEST_P(GrowableStream, TruncateCutsOrExtendsAndKeepsThePositionInside) {
    TZAStream& s = *stream;
    Put(s, "0123456789");
    s.Truncate(4);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Position(), 4) << "a position past the new end moves to it";
    s.Seek(1, TSeekOrigin::Begin);
    s.Truncate(6);
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(ReadAll(s), std::string("0123\0\0", 6));
    EXPECT_THROW(s.Truncate(-1), platform::EStreamError);
}

// Every TEST_P above runs once per string, and SetUp turns that string into the stream under test.
INSTANTIATE_TEST_SUITE_P(Streams, GrowableStream, ::testing::Values("memory", "file"));

// A position of INT64_MAX is accepted. One more step from Current would overflow, so that seek
// throws. A write at that position writes nothing and leaves the size at 3.
TEST(MemoryStream, HoldsItsBytesAndRefusesImpossiblePositions) {
    TZAMemoryStream s({'a', 'b', 'c'});
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Seek(INT64_MAX, TSeekOrigin::Begin), INT64_MAX);
    EXPECT_THROW(s.Seek(1, TSeekOrigin::Current), platform::EStreamError) << "overflow";
    EXPECT_EQ(s.Write("x", 1), 0u) << "no memory can reach that position";
    EXPECT_EQ(s.Size(), 3);
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_THROW(s.Truncate(-1), platform::EStreamError);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// The inner block closes the writing stream before the same file is reopened for reading. A write
// to the read-only stream returns 0 instead of throwing.
TEST(FileStream, OpensWithThePlatformModes) {
    TTempFolder dir;
    EXPECT_THROW(TZAFileStream(dir / "none", platform::fmOpenRead | platform::fmShareDenyNone),
                 platform::EFileStreamError);
    {
        TZAFileStream s(dir / "a", platform::fmCreate);
        Put(s, "data");
    }
    TZAFileStream r(dir / "a", platform::fmOpenRead | platform::fmShareDenyNone);
    EXPECT_EQ(r.Write("x", 1), 0u) << "opened for reading";
    EXPECT_EQ(ReadAll(r), "data");
    EXPECT_EQ(r.File().FileName(), dir / "a");
}

// The position a file stream keeps for itself is the system's after every kind of move,
// failed ones included.
TEST(FileStream, KeptPositionFollowsEveryMove) {
    TTempFolder dir;
    TZAFileStream s(dir / "p", platform::fmCreate);
    char buffer[16];
    // Each step is a name plus an action. The name goes into SCOPED_TRACE, so a mismatch reports
    // which kind of move broke the kept position.
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"write", [&] { Put(s, "0123456789"); }},
        {"seek begin", [&] { s.Seek(2, TSeekOrigin::Begin); }},
        {"read", [&] { EXPECT_EQ(s.Read(buffer, 3), 3u); }},
        {"seek current", [&] { s.Seek(1, TSeekOrigin::Current); }},
        {"short read at the end", [&] { EXPECT_EQ(s.Read(buffer, 16), 4u); }},
        {"read past the end", [&] { EXPECT_EQ(s.Read(buffer, 1), 0u); }},
        {"seek end", [&] { s.Seek(-3, TSeekOrigin::End); }},
        {"write over", [&] { Put(s, "ab"); }},
        {"truncate below", [&] { s.Truncate(4); }},
        {"seek past the end", [&] { s.Seek(20, TSeekOrigin::Begin); }},
        {"write past the end", [&] { Put(s, "z"); }},
        {"truncate above", [&] { s.Truncate(30); }},
        {"failed seek",
         [&] { EXPECT_THROW(s.Seek(-100, TSeekOrigin::Current), platform::EStreamError); }},
        {"failed truncate", [&] { EXPECT_THROW(s.Truncate(-1), platform::EStreamError); }},
    };
    // After each step, the kept position is compared with the system's own position from
    // File().Seek(0, Current). Reading Position() a second time checks that the query itself did
    // not move it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        const int64_t kept = s.Position();
        EXPECT_EQ(kept, s.File().Seek(0, platform::TFileOrigin::Current));
        EXPECT_EQ(s.Position(), kept);
    }
}

class WindowStreamTest : public ::testing::Test {
  protected:
    // Ten digit bytes, so a window's contents can be read off as digits.
    TZAMemoryStream base{std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}};
};

// A window at 2 of length 5 shows "23456", and −2 from its end is 3. Moving the base between calls
// does not change what the window reads next.
TEST_F(WindowStreamTest, ReadsOnlyItsRange) {
    TZAWindowStream w(base, 2, 5);
    EXPECT_EQ(w.Size(), 5);
    EXPECT_EQ(ReadAll(w), "23456");
    EXPECT_EQ(w.Seek(-2, TSeekOrigin::End), 3);
    base.Seek(0, TSeekOrigin::Begin);  // someone else moves the base in between
    char b[8];
    EXPECT_EQ(w.Read(b, 8), 2u);
    EXPECT_EQ(std::string(b, 2), "56");
    EXPECT_EQ(w.Read(b, 8), 0u);
    EXPECT_EQ(w.Seek(9, TSeekOrigin::Begin), 9) << "past the end is a position";
    EXPECT_EQ(w.Read(b, 8), 0u);
}

// Window position 3 is base position 5, and only 2 bytes remain in the window. "ab" therefore
// lands on base bytes 5 and 6, and the rest of the write is dropped.
TEST_F(WindowStreamTest, WritesStayInsideAndTheSizeIsFixed) {
    TZAWindowStream w(base, 2, 5);
    w.Seek(3, TSeekOrigin::Begin);
    EXPECT_EQ(w.Write("abcdef", 6), 2u) << "clipped at the window's end";
    EXPECT_EQ(w.Write("x", 1), 0u);
    EXPECT_EQ(ReadAll(base), "01234ab789");
    EXPECT_THROW(w.Truncate(3), platform::EStreamError);
    EXPECT_EQ(base.Size(), 10);
}

// Start 8 with length 100 over a 10-byte base yields only base bytes 8 and 9. Start INT64_MAX with
// length 1 is refused, because start plus length overflows.
TEST_F(WindowStreamTest, RangeBeyondTheBaseAndInvalidRanges) {
    TZAWindowStream w(base, 8, 100);  // the base ends first
    char b[16];
    EXPECT_EQ(w.Read(b, 16), 2u);
    EXPECT_THROW(TZAWindowStream(base, -1, 3), platform::EStreamError);
    EXPECT_THROW(TZAWindowStream(base, 1, -3), platform::EStreamError);
    EXPECT_THROW(TZAWindowStream(base, INT64_MAX, 1), platform::EStreamError);
    // INT64_MAX − 10 plus length 5 fits, so this window is accepted. Window position 11 would map
    // to INT64_MAX + 1, so that seek is refused.
    TZAWindowStream high(base, INT64_MAX - 10, 5);
    EXPECT_THROW(high.Seek(11, TSeekOrigin::Begin), platform::EStreamError)
        << "the base position would overflow";
}

}  // namespace
}  // namespace parcelo
