/*
 * Checks the engine's error tables and exception texts against a copy written independently here.
 * Messages() lists, for each error code, its text and the native codes that select it, and the
 * first test requires every native code from 0 to 60 to appear in exactly one row, to select that
 * row's code and text, and to end in a five-digit native suffix. Later tests cover codes outside
 * the tables, placeholder filling by CreateFmt with missing, extra or mismatched arguments, the
 * optional "Component: " prefix, where CreateWithReason puts the reason, and catching the
 * exception as platform::Exception.
 */
#include "archive/core/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/paths.h"

namespace parcelo {
namespace {

// The message table written the other way round: each text with the native codes that share
// it, so that a wrong pair in the engine's code table shows up as a mismatch below.
struct MessageRow {
    // errorCode is what MessageText is looked up with, and natives lists every native code that
    // ErrorCodeOf must map to it; for example 11, 12 and 15 all give 6, "File \"%s\" not found".
    int32_t errorCode;
    const char* text;
    std::vector<int32_t> natives;
};

const std::vector<MessageRow>& Messages() {
    // A function-local static, built on the first call and shared by every later call, so each
    // test reads the same rows.
    static const std::vector<MessageRow> rows = {
        {0, "Unknown error", {0}},
        {1, "Index out of bounds", {1, 2, 3, 4, 7, 16, 21, 24}},
        {2, "Invalid compression mode. Mode must be in [0-9] range", {5}},
        {3, "Unexpected nil pointer", {6}},
        {4, "Invalid size or check sum of file or unsupported compression format", {8}},
        {5, "File name is blank. Specify appropriate file name", {9, 10, 29}},
        {6, "File \"%s\" not found", {11, 12, 15, 18, 30, 31, 38, 42, 53, 54}},
        {7, "Archive is not open", {13, 14}},
        {8, "SFXStub property is not specified", {17}},
        {9, "Cannot create file \"%s\"", {19, 23}},
        {10, "Cannot create directory \"%s\"", {20}},
        {11, "Internal error. Update is not started", {22, 25}},
        {12, "Cannot open file \"%s\"", {33}},
        {13,
         "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
         {26}},
        {14, "Cannot delete file \"%s\"", {27}},
        {15, "In-memory archive can be created only", {28}},
        {16, "File is open in read-only mode", {32}},
        {17, "Invalid compressed size, rfs.size = %d, count = %d", {34}},
        {18, "Invalid archive file.", {35}},
        {19,
         "Cannot create output file. Probably file is locked by another process. "
         "FileName = '%s'.",
         {36}},
        {20, "Archive is open. You should close it beore performing this operation.", {37}},
        {21, "Unable to create directory", {39}},
        {22, "Cannot find Zip64 directory end record", {40}},
        {23, "Cannot compress file '%s'. Zip64 mode is not enabled", {41, 43}},
        {24, "Cannot open archive file. Opening aborted or invalid file", {44, 45}},
        {25, "Write to stream error", {46}},
        {26, "Cannot place SFX stub on volume. Volume size limit is too small", {47}},
        {27, "Archive is damaged. Open failed", {48, 57}},
        {28,
         "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive "
         "creation instead of MakeSFX",
         {49}},
        {29, "Archive already has SFX stub", {50}},
        {30, "Multi-volume archive is not allowed for custom stream", {51}},
        {31,
         "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate "
         "methods to add files several times",
         {52}},
        {32, "Deflate64 compression method is not supported", {55}},
        {33, "MakeSFX error", {56}},
        {34, "Hashed list of file names is invalid", {58, 59}},
        {35, "Cannot delete folder \"%s\"", {60}},
    };
    return rows;
}

// The suffix written independently of the engine: zero-padded by printf itself.
std::string Suffix(int32_t native) {
    // 16 bytes hold the longest int rendering, a sign and 10 digits, plus the terminator; "%05d"
    // turns 34 into "00034" and leaves 123456 at six digits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(native));
    return std::string(" - Native error: ") + digits;
}

TEST(EZAExceptionTables, EveryNativeCodeSelectsItsMessage) {
    // One slot per native code 0 to 60; at() throws if a row lists a native beyond 60, so such a
    // row fails the test instead of writing outside the vector.
    std::vector<int> seen(61, 0);
    for (const MessageRow& row : Messages()) {
        EXPECT_EQ(MessageText(row.errorCode), row.text);
        for (int32_t native : row.natives) {
            SCOPED_TRACE(native);
            // Counting here lets the loop below catch both a native code listed in two rows and
            // one left out of every row.
            ++seen.at(static_cast<size_t>(native));
            // With no component name the message carries no "Component: " prefix, which is why the
            // expected text below is just the row text and the suffix.
            const EZAException e = EZAException::Create(native);
            EXPECT_EQ(e.ErrorCode, row.errorCode);
            EXPECT_EQ(e.NativeError, native);
            EXPECT_EQ(ErrorCodeOf(native), row.errorCode);
            // Create leaves placeholders as they are.
            EXPECT_EQ(std::string(e.what()), row.text + Suffix(native));
        }
    }
    // A native code listed twice would count 2 and one missing would count 0; both fail with the
    // code named.
    for (int native = 0; native <= 60; ++native) {
        EXPECT_EQ(seen[static_cast<size_t>(native)], 1) << "native code " << native;
    }
}

TEST(EZAExceptionTables, LookupsOutsideTheTables) {
    // Codes outside 0 to 60, including both extremes of int32_t, map to error code 0, the code of
    // "Unknown error".
    for (int32_t native : {-1, 61, 99999, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(ErrorCodeOf(native), 0) << native;
    }
    // Rows end at error code 35, so 36 is just past the table; both lookups give an empty string
    // rather than the unknown-error text.
    EXPECT_EQ(MessageText(-1), "");
    EXPECT_EQ(MessageText(36), "");
}

using S = std::string;
using I = int64_t;

// built holds the exception itself, constructed while the array is initialised, so each case
// records the call and its expected code and text side by side.
struct MessageCase {
    const char* label;
    EZAException built;
    int32_t errorCode;
    std::string message;
};

TEST(EZAException, MessagesAreBuiltAsDescribed) {
    // Each expected string follows "Component: text - Native error: NNNNN"; an empty component
    // name drops the prefix entirely, as the case for native 5 shows, and argument texts
    // containing percent signs are inserted as they stand, not read as further placeholders.
    const MessageCase cases[] = {
        {"unknown code, no component", EZAException::Create(61), 0,
         "Unknown error - Native error: 00061"},
        {"closed archive in the builder", EZAException::Create(13, "Archiver"), 7,
         "Archiver: Archive is not open - Native error: 00013"},
        {"write error in the builder", EZAException::Create(46, "Archiver"), 25,
         "Archiver: Write to stream error - Native error: 00046"},
        {"empty component name", EZAException::Create(5, ""), 2,
         "Invalid compression mode. Mode must be in [0-9] range - Native error: 00005"},
        {"stub component", EZAException::Create(48, "Unpacker"), 27,
         "Unpacker: Archive is damaged. Open failed - Native error: 00048"},
        {"Zip64 off, 41", EZAException::CreateFmt(41, {S("C:\\data\\big.bin")}, "Archiver"), 23,
         "Archiver: Cannot compress file 'C:\\data\\big.bin'. Zip64 mode is not enabled - "
         "Native error: 00041"},
        {"Zip64 off, 43", EZAException::CreateFmt(43, {S("big.bin")}), 23,
         "Cannot compress file 'big.bin'. Zip64 mode is not enabled - Native error: 00043"},
        {"two 64-bit integers", EZAException::CreateFmt(34, {I(5000000000), I(-1)}, "Archiver"), 17,
         "Archiver: Invalid compressed size, rfs.size = 5000000000, count = -1 - Native error: "
         "00034"},
        {"percent signs in an argument", EZAException::CreateFmt(33, {S("a%sb%d%%c%")}), 12,
         "Cannot open file \"a%sb%d%%c%\" - Native error: 00033"},
        {"missing argument", EZAException::CreateFmt(34, {I(7)}), 17,
         "Invalid compressed size, rfs.size = 7, count = %d - Native error: 00034"},
        {"no arguments", EZAException::CreateFmt(11, {}), 6,
         "File \"%s\" not found - Native error: 00011"},
        {"integer for a string", EZAException::CreateFmt(12, {I(42)}), 6,
         "File \"42\" not found - Native error: 00012"},
        {"strings for integers", EZAException::CreateFmt(34, {S("x"), S("")}), 17,
         "Invalid compressed size, rfs.size = x, count =  - Native error: 00034"},
        {"extra arguments", EZAException::CreateFmt(27, {S("a.txt"), S("b.txt"), I(1)}), 14,
         "Cannot delete file \"a.txt\" - Native error: 00027"},
        {"arguments without placeholders", EZAException::CreateFmt(58, {S("unused")}), 34,
         "Hashed list of file names is invalid - Native error: 00058"},
        {"five-digit code", EZAException::Create(12345), 0, "Unknown error - Native error: 12345"},
        {"code wider than the field", EZAException::Create(123456), 0,
         "Unknown error - Native error: 123456"},
        // The field is padded first, then its blanks become zeros: the sign stays in place.
        {"negative code", EZAException::Create(-7), 0, "Unknown error - Native error: 000-7"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.built.ErrorCode, c.errorCode);
        EXPECT_EQ(std::string(c.built.what()), c.message);
    }
}

TEST(EZAException, AFullDiskIsSaidFirstAndTheEngineWordsFollow) {
    // A backslash path delimiter is taken as the sign of the system whose strerror texts differ
    // from POSIX's.
    if (platform::PathDelimiter() == '\\') GTEST_SKIP() << "the system's words are POSIX's here";
    struct Case {
        const char* what;
        std::string reason;
        std::string message;
    };
    // strerror may return storage that a later call overwrites, so the ENOSPC text is copied into
    // a std::string before the EIO text is fetched.
    const std::string full = std::strerror(ENOSPC);
    // The three cases fix the ordering: the disk-full reason goes before the message, any other
    // nonempty reason goes after the text but before the native suffix, and an empty reason adds
    // nothing.
    const Case cases[] = {
        {"disk full", full,
         full + ": Invalid compressed size, rfs.size = 7, count = 3 - Native error: 00034"},
        {"another reason", std::strerror(EIO),
         "Invalid compressed size, rfs.size = 7, count = 3: " + std::string(std::strerror(EIO)) +
             " - Native error: 00034"},
        {"no reason", "", "Invalid compressed size, rfs.size = 7, count = 3 - Native error: 00034"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Native 34 with 7 and 3 fills both %d placeholders, giving "rfs.size = 7, count = 3" in
        // every case.
        EXPECT_EQ(std::string(EZAException::CreateWithReason(34, {I(7), I(3)}, c.reason).what()),
                  c.message);
    }
}

TEST(EZAException, IsCaughtAsThePlatformException) {
    try {
        // Thrown by value and caught by const reference to the base, so the dynamic type stays
        // EZAException for the cast below.
        throw EZAException::CreateFmt(19, {S("c:\\out\\setup.exe")}, "Archiver");
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Archiver: Cannot create file \"c:\\out\\setup.exe\" - Native error: 00019");
        // dynamic_cast gives nullptr if the caught object were only a platform::Exception;
        // ASSERT_NE stops the test before that pointer is dereferenced.
        const auto* zip = dynamic_cast<const EZAException*>(&e);
        ASSERT_NE(zip, nullptr);
        // Native 19 sits in the "Cannot create file" row, whose error code is 9.
        EXPECT_EQ(zip->ErrorCode, 9);
        EXPECT_EQ(zip->NativeError, 19);
    }
}

}  // namespace
}  // namespace parcelo
