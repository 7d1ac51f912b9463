// Profiles of either system: the code page a profile is read in, the packed copy in the
// Windows ANSI code page, and where relative and foreign file lines point.
#include "common/profile/profile_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/profile/profile_paths.h"
#include "common/text/local_text.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace parcelo::builder {
namespace {

// "Моя программа" and "Описание" in code page 1251.
constexpr char kName1251[] = "\xCC\xEE\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";
constexpr char kDescription1251[] = "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5";

bool Posix() { return platform::PathDelimiter() == '/'; }

TEST(ProfileEncoding, ProfilesOfEitherSystemReadTheSame) {
    const std::string name = LocalText("Моя программа");  // this system's ANSI text
    const std::string utf8 = "Моя программа\r\n";
    const std::string cp1251 = std::string(kName1251) + "\r\n";
    const struct {
        const char* what;
        std::string bytes;
        TProfileEncoding encoding;
        std::optional<std::string> text;
    } cases[] = {
        {"UTF-8 guessed", utf8, TProfileEncoding::kGuess, name + "\r\n"},
        {"1251 guessed", cp1251, TProfileEncoding::kGuess, name + "\r\n"},
        {"ASCII guessed", "Demo\r\n", TProfileEncoding::kGuess, "Demo\r\n"},
        {"UTF-8 named", utf8, TProfileEncoding::kUtf8, name + "\r\n"},
        {"1251 named", cp1251, TProfileEncoding::kWindowsAnsi, name + "\r\n"},
        {"1251 read as UTF-8", cp1251, TProfileEncoding::kUtf8, std::nullopt},
        {"an editor's byte-order mark", "\xEF\xBB\xBF" + utf8, TProfileEncoding::kGuess,
         name + "\r\n"},
        {"empty", "", TProfileEncoding::kGuess, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeProfileText(c.bytes, c.encoding), c.text) << c.what;
    // Named as ANSI, UTF-8 is taken byte for byte as 1251 characters (what the option is for:
    // a 1251 profile that happens to be well-formed UTF-8).
    EXPECT_EQ(DecodeProfileText(utf8, TProfileEncoding::kWindowsAnsi),
              platform::WindowsAnsiToAnsi(utf8));
}

TEST(ProfileEncoding, PackedCopyIsInTheWindowsAnsiCodePage) {
    Profile profile;
    profile.name = LocalText("Моя программа");
    profile.withUninstaller = true;
    profile.descriptionLines = {LocalText("Описание")};
    profile.files = {"C:\\dist\\a.exe"};
    EXPECT_EQ(PackedProfileBytes(profile), std::string(kName1251) + "\r\n1\r\n\r\n\r\n\r\n\r\n" +
                                               kDescription1251 + "\r\nC:\\dist\\a.exe\r\n");
    if (!Posix()) return;
    // A file line the page cannot hold only records where a file came from: it is kept with
    // '?' (the name and the description are refused before, see CheckSetupJob).
    profile.files = {"/srv/日本/a.exe"};
    const std::string bytes = PackedProfileBytes(profile);
    EXPECT_EQ(bytes.substr(bytes.size() - 15),
              "/srv/?"
              "?/a.exe\r\n");
}

TEST(ProfilePaths, FileLinesNameFullPathsOrPathsBesideTheProfile) {
    const struct {
        const char* line;
        std::optional<std::string> posix;    // in the profile folder /p/
        std::optional<std::string> windows;  // in the profile folder C:\p\ .
    } cases[] = {
        {"", "", ""},
        {"a.exe", "/p/a.exe", "C:\\p\\a.exe"},
        {"files/a.exe", "/p/files/a.exe", "C:\\p\\files\\a.exe"},
        {"./files/../b.txt", "/p/b.txt", "C:\\p\\b.txt"},
        {"../x/a.exe", "/x/a.exe", "C:\\x\\a.exe"},
        {"rel*ease/a.exe", "/p/rel*ease/a.exe", std::nullopt},  // Windows has no such name
        {"/srv/dist/a.exe", "/srv/dist/a.exe", "/srv/dist/a.exe"},
        {"C:\\dist\\a.exe", std::nullopt, "C:\\dist\\a.exe"},
        {"d:a.exe", std::nullopt, "d:a.exe"},
        {"\\\\srv\\share\\a.exe", std::nullopt, "\\\\srv\\share\\a.exe"},
        {"\\dist\\a.exe", std::nullopt, "\\dist\\a.exe"},
    };
    for (const auto& c : cases) {
        if (Posix()) {
            EXPECT_EQ(ProfileFilePath(c.line, "/p/"), c.posix) << c.line;
        } else if (c.windows) {
            EXPECT_EQ(ProfileFilePath(c.line, "C:\\p\\"), c.windows) << c.line;
        }
    }
}

}  // namespace
}  // namespace parcelo::builder
