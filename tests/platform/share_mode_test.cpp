// The share modes of file streams, kept alike on both systems: Windows enforces them itself,
// POSIX through advisory locks. The same table runs natively and under Wine.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_stream.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::TTempFolder;
using parcelo::testing::WriteFileText;

int64_t SizeOf(const std::string& name) {
    return TFileStream(name, fmOpenRead | fmShareDenyNone).Size();
}

// While the first open holds the file, whether the second gets in: the second's access must
// be shared by the first, and the first's access by the second.
TEST(ShareModes, AnOpenFileKeepsOutWhatItsShareModeDenies) {
    constexpr uint16_t kWriter = fmOpenReadWrite | fmShareDenyWrite;  // the archive component's
    constexpr uint16_t kReader = fmOpenRead | fmShareDenyNone;        // ... and its reader
    const struct Case {
        const char* what;
        uint16_t first, second;
        bool opens;
    } cases[] = {
        {"a second writer", kWriter, kWriter, false},
        {"a reader beside a writer", kWriter, kReader, true},
        {"a writer beside a reader", kReader, kWriter, true},
        {"two readers", kReader, kReader, true},
        {"a writer beside a reader denying writes", fmOpenRead | fmShareDenyWrite, kWriter, false},
        {"two readers denying writes", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite,
         true},
        {"an exclusive reader beside a reader", kReader, fmOpenRead | fmShareExclusive, false},
        {"a reader beside a compatible-mode source", fmOpenRead | fmShareCompat, kReader, false},
        {"a reader beside a file being created", fmCreate, kReader, false},
        {"a file being created beside a reader", kReader, fmCreate, false},
        {"two writers sharing everything", fmOpenReadWrite | fmShareDenyNone,
         fmOpenReadWrite | fmShareDenyNone, true},
        {"a reader beside a writer denying reads", fmOpenReadWrite | fmShareDenyRead, kReader,
         false},
    };
    TTempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir / "f.bin";
        WriteFileText(name, "0123456789");
        {
            TFileStream first(name, c.first);
            if (c.opens) {
                EXPECT_NO_THROW(TFileStream(name, c.second));
            } else {
                EXPECT_THROW(TFileStream(name, c.second), EFileStreamError);
            }
        }
        // A refused create empties nothing; once the first is closed, the second gets in.
        if (c.first != fmCreate) {
            EXPECT_EQ(SizeOf(name), 10);
        }
        EXPECT_NO_THROW(TFileStream(name, c.second));
    }
}

}  // namespace
}  // namespace parcelo::platform
