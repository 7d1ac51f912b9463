// Where Windows enforces share modes: an archive that another program holds open for writing
// is opened read only, and then refuses updates.
#include <gtest/gtest.h>

#include "archive/archiver.h"
#include "archive/core/errors.h"
#include "platform/file_stream.h"
#include "tests/support/temp_folder.h"

namespace parcelo {
namespace {

TEST(Win32Archiver, AnArchiveHeldForWritingOpensReadOnly) {
    parcelo::testing::TTempFolder dir;
    TZipArchiver a("Archiver");
    a.FileName = dir / "held.zip";
    a.Open();
    a.Close();
    platform::TFileStream other(a.FileName, kZAModeReadWrite);  // another writer
    a.Open();
    EXPECT_EQ(a.OpenMode(), kZAModeReadOnly);
    try {
        a.Add(dir / "*.txt");
        FAIL() << "updated a read-only archive";
    } catch (const EZAException& e) {
        EXPECT_EQ(e.NativeError, 32);
        EXPECT_STREQ(e.what(), "Archiver: File is open in read-only mode - Native error: 00032");
    }
    EXPECT_EQ(a.State(), TZAArchiverState::Open);
}

}  // namespace
}  // namespace parcelo
