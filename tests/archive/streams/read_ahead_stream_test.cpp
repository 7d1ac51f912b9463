// The read-ahead stream gives exactly the bytes of the stream beneath for any mix of small and
// large reads and seeks, and touches that stream once per buffer for runs of small reads.
#include "archive/streams/read_ahead_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/file_stream.h"
#include "tests/archive/extract/extract_fixture.h"

namespace parcelo {
namespace {

using testing::Incompressible;
using testing::TBytes;
using testing::TMemoryStream;

TEST(ReadAheadStream, SameBytesAsTheStreamBeneath) {
    const TBytes data = Incompressible(3 * TZAReadAheadStream::kBufferSize + 1234);
    TMemoryStream base(data);
    TZAReadAheadStream stream(base);
    std::mt19937 random(7);
    TBytes got(2 * TZAReadAheadStream::kBufferSize);
    for (int n = 0; n < 2000; ++n) {
        const int64_t at = random() % (data.size() + 10);
        const size_t count = n % 10 == 0 ? random() % got.size() : random() % 300;
        if (n % 3 == 0) {
            stream.Seek(at, TSeekOrigin::Begin);
        } else {
            stream.Seek(at - stream.Position(), TSeekOrigin::Current);
        }
        // Someone else moves the stream beneath in between: it must not matter.
        base.Seek(random() % data.size(), TSeekOrigin::Begin);
        const size_t expected = at < static_cast<int64_t>(data.size())
                                    ? std::min(count, data.size() - static_cast<size_t>(at))
                                    : 0;
        ASSERT_EQ(stream.Read(got.data(), count), expected) << n;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + expected, data.begin() + at)) << n;
        ASSERT_EQ(stream.Position(), at + static_cast<int64_t>(expected));
    }
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(data.size()));
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::Begin), platform::EStreamError);
    EXPECT_THROW(stream.Write(got.data(), 1), platform::EStreamError);
}

TEST(ReadAheadStream, SmallReadsCostOneReadPerBuffer) {
    const TBytes data = Incompressible(TZAReadAheadStream::kBufferSize);
    TMemoryStream base(data);
    TZAReadAheadStream stream(base);
    uint8_t header[30];
    for (int64_t at = 0; at + 100 < static_cast<int64_t>(data.size()); at += 100) {
        stream.Seek(at, TSeekOrigin::Begin);
        stream.Read(header, sizeof header);
        stream.Seek(20, TSeekOrigin::Current);
        stream.Read(header, 10);
    }
    EXPECT_EQ(base.Reads, data.size());
}

}  // namespace
}  // namespace parcelo
