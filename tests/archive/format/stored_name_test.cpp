// Stored names in the archive: OEM bytes with OEMFileNames, the ANSI bytes unchanged without,
// and the cut at the first zero byte when read.
#include "archive/format/stored_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archive/format/byte_cursor.h"
#include "archive/format/dir_item.h"
#include "archive/format/records.h"
#include "platform/codepage.h"

namespace parcelo {
namespace {

// "Привет/Отчёт.txt" in code page 866 (ё is F1 there).
const std::string kOemName = "\x8F\xE0\xA8\xA2\xA5\xE2/\x8E\xE2\xE7\xF1\xE2.txt";

TEST(StoredName, CyrillicNameIsStoredInTheOemCodePageAndReadBack) {
    ASSERT_EQ(platform::OemCodePage(), 866);
    // The same name in this system's ANSI code page (1251 on Windows, UTF-8 elsewhere).
    const std::string ansi = platform::OemToAnsi(kOemName);
    ASSERT_NE(ansi, kOemName) << "the OEM conversion must change Cyrillic bytes";
    EXPECT_EQ(EncodeStoredName(ansi, true), kOemName);
    EXPECT_EQ(DecodeStoredName(kOemName, true), ansi);

    // Through a central header: the name length counts the OEM bytes.
    TDirItem item;
    item.StoredName = ansi;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    EncodeCentralHeader(item, true, w);
    ASSERT_EQ(bytes.size(), 46 + kOemName.size());
    EXPECT_EQ(std::string(bytes.begin() + 46, bytes.end()), kOemName);
    ByteReader in(bytes);
    TDirItem decoded;
    ASSERT_TRUE(DecodeCentralHeader(in, true, decoded));
    EXPECT_EQ(decoded.StoredName, ansi);
}

TEST(StoredName, AnsiNamesKeepTheirBytes) {
    const std::string bytes = "\xCF\xF0\xE8/\xC2\xE5\xF2\x81\xFF.txt";
    EXPECT_EQ(EncodeStoredName(bytes, false), bytes);
    EXPECT_EQ(DecodeStoredName(bytes, false), bytes);
}

TEST(StoredName, ReadNameEndsAtItsFirstZeroByte) {
    struct Case {
        std::string bytes;
        std::string name;
    };
    const Case cases[] = {
        {std::string("dir/a.txt\0junk", 14), "dir/a.txt"},
        {std::string("\0a", 2), ""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeStoredName(c.bytes, false), c.name);
        EXPECT_EQ(DecodeStoredName(c.bytes, true), c.name);
    }
    EXPECT_EQ(DecodeStoredName(kOemName + std::string(1, '\0') + "\x8F", true),
              platform::OemToAnsi(kOemName));
}

// Names of entries with the UTF-8 flag (general purpose bit 11) are UTF-8, whatever the
// setting; names without it stay in the OEM code page. Names are ANSI inside the engine, so a
// name is tried where the ANSI code page holds it ("世界" not in code page 1251).
TEST(StoredName, Utf8FlagDecidesTheEncoding) {
    const std::string cyrillic = "\xD0\x9C\xD0\xB8\xD1\x80.txt";  // "Мир.txt"
    const std::string chinese = "\xE4\xB8\x96\xE7\x95\x8C.txt";   // "世界.txt"
    ASSERT_TRUE(platform::Utf8ToAnsi(cyrillic));                  // 1251 and UTF-8 both hold it
    for (const std::string& utf8 : {cyrillic, chinese}) {
        const std::optional<std::string> ansi = platform::Utf8ToAnsi(utf8);
        if (!ansi) continue;
        for (const bool oem : {true, false}) {
            SCOPED_TRACE(utf8 + (oem ? " oem" : " ansi"));
            TDirItem item;
            item.Flags = zip::kFlagUtf8;
            item.StoredName = *ansi;
            std::vector<uint8_t> bytes;
            ByteWriter w(bytes);
            EncodeCentralHeader(item, oem, w);
            EXPECT_EQ(std::string(bytes.begin() + 46, bytes.end()), utf8);
            ByteReader in(bytes);
            TDirItem decoded;
            ASSERT_TRUE(DecodeCentralHeader(in, oem, decoded));
            EXPECT_EQ(decoded.StoredName, *ansi);
        }
    }
    const std::string utf8 = chinese;
    // Without the flag the same bytes are OEM characters.
    EXPECT_EQ(DecodeStoredName(utf8, true), platform::OemToAnsi(utf8));
    // Bytes that are no UTF-8 fall back to the OEM reading.
    EXPECT_EQ(DecodeStoredName("\x8F.txt", true, true), platform::OemToAnsi("\x8F.txt"));
}

}  // namespace
}  // namespace parcelo
