// The profile format: the bytes written, the reading rules, and files on disk.
#include "common/profile/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_stream.h"

namespace parcelo::builder {
namespace {

using namespace std::string_literals;

// Builds the profile that every round-trip test in this file compares against kDemoBytes: the
// uninstaller is ticked, there are two description lines and there are two files on different
// drives.
Profile DemoProfile() {
    Profile profile;
    profile.name = "Demo";
    profile.withUninstaller = true;
    profile.descriptionLines = {"First", "Second"};
    profile.files = {"C:\\a\\x.exe", "D:\\y.txt"};
    return profile;
}

const std::string kDemoBytes =
    "Demo\r\n1\r\n\r\n\r\n\r\n\r\nFirstSecond\r\nC:\\a\\x.exe\r\nD:\\y.txt\r\n";

TEST(ProfileBytes, DemoProfile) { EXPECT_EQ(ProfileBytes(DemoProfile()), kDemoBytes); }

TEST(ProfileBytes, NoUninstallerNoDescriptionNoFiles) {
    Profile profile;
    profile.name = " spaced name ";  // as typed, not trimmed
    EXPECT_EQ(ProfileBytes(profile), " spaced name \r\n0\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(ProfileBytes, DescriptionLinesRunTogetherAndFilesKeepDuplicates) {
    Profile profile;
    profile.name = "P";
    profile.descriptionLines = {"", "word", "", "wrapped ", "piece"};
    profile.files = {"C:\\x", "C:\\x", ""};
    EXPECT_EQ(ProfileBytes(profile),
              "P\r\n0\r\n\r\n\r\n\r\n\r\nwordwrapped piece\r\nC:\\x\r\nC:\\x\r\n\r\n");
}

// Every CR and LF inside a value is dropped on writing, so "Two\r\nlines" becomes "Twolines" and
// "a\rb" + "c\n" becomes "abc". The file lines therefore still start at index 7, and reading the
// bytes back yields two files rather than an extra empty one.
TEST(ProfileBytes, BreaksInsideValuesCannotShiftTheLines) {
    Profile profile;
    profile.name = "Two\r\nlines";
    profile.descriptionLines = {"a\rb", "c\n"};
    profile.files = {"C:\\x\n", "C:\\y"};
    const std::string bytes = ProfileBytes(profile);
    EXPECT_EQ(bytes, "Twolines\r\n0\r\n\r\n\r\n\r\n\r\nabc\r\nC:\\x\r\nC:\\y\r\n");
    EXPECT_EQ(ProfileFromLines(SplitProfileLines(bytes)).files,
              (std::vector<std::string>{"C:\\x", "C:\\y"}));
}

// Bytes above 0x7F and a NUL are written unchanged. The s suffix makes a std::string literal,
// which keeps the NUL and the byte after it instead of stopping there.
TEST(ProfileBytes, AnsiBytesPassThrough) {
    Profile profile;
    profile.name = "\xCC\xEE\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";  // "Моя программа", cp 1251
    profile.descriptionLines = {"\xA8\x98\x00z"s};
    EXPECT_EQ(
        ProfileBytes(profile),
        "\xCC\xEE\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\r\n0\r\n\r\n\r\n\r\n\r\n\xA8\x98\x00z\r\n"s);
}

struct SplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

// Each of CR LF, LF CR, a lone CR and a lone LF counts as one break. Two characters only pair up
// when they differ, so "\r\r" and "\n\n" leave an empty line between. A trailing break opens no
// further line, an empty text gives no lines at all, and blanks and NULs stay inside the line.
TEST(SplitProfileLines, FourKindsOfBreak) {
    const SplitCase cases[] = {
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"no final break", "a", {"a"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"LF CR", "a\n\rb\n\r", {"a", "b"}},
        {"CR LF then CR", "a\r\n\rb", {"a", "", "b"}},
        {"LF CR then LF", "a\n\r\nb", {"a", "", "b"}},
        {"two CRs", "a\r\rb", {"a", "", "b"}},
        {"two LFs", "a\n\nb", {"a", "", "b"}},
        {"CR LF CR LF", "\r\n\r\n", {"", ""}},
        {"blanks kept", " a \t\r\n", {" a \t"}},
        {"NUL kept", "a\0b\r\n"s, {"a\0b"s}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitProfileLines(c.text).All(), c.lines) << c.what;
}

TEST(SplitProfileLines, LongLinesKeepTheirFirst4096Characters) {
    const std::string exact(kMaxProfileLineLength, 'e');
    const std::string longer = std::string(kMaxProfileLineLength, 'x') + "tail";
    ProfileLines lines = SplitProfileLines(exact + "\r\n" + longer + "\r\nnext\n" + longer);
    ASSERT_EQ(lines.Count(), 4u);
    EXPECT_EQ(lines.Line(0), exact);
    EXPECT_EQ(lines.Line(1), std::string(kMaxProfileLineLength, 'x'));
    EXPECT_EQ(lines.Line(2), "next");
    EXPECT_EQ(lines.Line(3), std::string(kMaxProfileLineLength, 'x'));
}

// Stripping every CR from the builder's own bytes gives the same lines, so a profile saved with LF
// endings opens exactly like one the builder wrote.
TEST(SplitProfileLines, LoneLineFeedsReadLikeTheBuildersOwnFile) {
    std::string unix = kDemoBytes;
    for (std::size_t at; (at = unix.find('\r')) != std::string::npos;) unix.erase(at, 1);
    EXPECT_EQ(SplitProfileLines(unix).All(), SplitProfileLines(kDemoBytes).All());
}

TEST(ProfileFromLines, DemoProfileAsTheBuilderOpensIt) {
    Profile opened = ProfileFromLines(SplitProfileLines(kDemoBytes));
    EXPECT_EQ(opened.name, "Demo");
    EXPECT_TRUE(opened.withUninstaller);
    EXPECT_EQ(opened.descriptionLines, std::vector<std::string>{"FirstSecond"});
    EXPECT_EQ(opened.files, (std::vector<std::string>{"C:\\a\\x.exe", "D:\\y.txt"}));
    // Saving what was opened writes the same bytes.
    EXPECT_EQ(ProfileBytes(opened), kDemoBytes);
}

TEST(ProfileFromLines, UninstallerOnlyForExactlyOne) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},     {"0", false}, {"1 ", false}, {" 1", false},
        {"true", false}, {"", false},  {"11", false},
    };
    for (const auto& [line, ticked] : cases) {
        std::string text = "Name\r\n"s + line + "\r\n";
        EXPECT_EQ(ProfileFromLines(SplitProfileLines(text)).withUninstaller, ticked) << line;
    }
}

// Reading past the end gives an empty line instead of failing; Line(1000) on a one-line file
// returns "". With fewer than eight lines there are no files, and the description still opens as
// one empty line.
TEST(ProfileFromLines, ShortFilesReadMissingLinesAsEmpty) {
    for (const auto& text : {""s, "Name only"s, "Name\r\n1\r\n\r\n"s}) {
        ProfileLines lines = SplitProfileLines(text);
        EXPECT_EQ(lines.Line(kProfileDescriptionLine), "");
        EXPECT_EQ(lines.Line(1000), "");
        Profile opened = ProfileFromLines(lines);
        EXPECT_EQ(opened.descriptionLines, std::vector<std::string>{""}) << text;
        EXPECT_TRUE(opened.files.empty()) << text;
    }
    EXPECT_EQ(ProfileFromLines(SplitProfileLines("")).name, "");
}

TEST(ProfileFromLines, FileLinesFromSevenOnEmptyOnesIncluded) {
    const std::string sevenLines = "N\r\n0\r\n\r\n\r\n\r\n\r\nD\r\n";
    EXPECT_TRUE(ProfileFromLines(SplitProfileLines(sevenLines)).files.empty());
    Profile opened = ProfileFromLines(SplitProfileLines(sevenLines + "\r\nC:\\f\r\n"));
    EXPECT_EQ(opened.files, (std::vector<std::string>{"", "C:\\f"}));
}

// A scratch folder for files, removed afterwards.
class ProfileFileTest : public ::testing::Test {
  protected:
    // The folder is named after the current test and removed first, so files left by an earlier
    // interrupted run cannot change what this test sees.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("parcelo_profile_" + std::string(info->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Reading in binary mode keeps CR LF pairs as they are on disk, so byte comparisons hold on
    // Windows as well.
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Writes in binary and replaces any earlier content, so tests can put exact hand-made bytes on
    // disk.
    static void PutFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path folder_;
};

// The 10000-byte file is longer than the profile, so any byte of it left behind would show in the
// comparison: WriteProfile must shorten the file, not only overwrite its start.
TEST_F(ProfileFileTest, WritesTheExactBytesAndReplacesALongerFile) {
    const std::string path = PathOf("Demo.pcl");
    PutFile(path, std::string(10000, '#'));
    WriteProfile(path, DemoProfile());
    EXPECT_EQ(FileBytes(path), kDemoBytes);
}

// A 500-character description and a file listed twice survive a read followed by a second write
// byte for byte.
TEST_F(ProfileFileTest, OpenThenSaveWritesTheSameBytes) {
    const std::string first = PathOf("first.pcl");
    const std::string second = PathOf("second.pcl");
    Profile profile = DemoProfile();
    profile.descriptionLines = {std::string(500, 'd')};
    profile.files.push_back("C:\\a\\x.exe");
    WriteProfile(first, profile);
    WriteProfile(second, ProfileFromLines(ReadProfileLines(first)));
    EXPECT_EQ(FileBytes(second), FileBytes(first));
}

// A hand-edited file: LF breaks only, "1 " with a trailing blank (so no uninstaller) and no final
// break after the last file. An empty file then reads as zero lines.
TEST_F(ProfileFileTest, ReadsHandEditedFiles) {
    const std::string path = PathOf("edited.pcl");
    PutFile(path, "Name\n1 \n\n\n\n\nText\nC:\\f.txt");  // lone LF, no final break
    Profile opened = ProfileFromLines(ReadProfileLines(path));
    EXPECT_EQ(opened.name, "Name");
    EXPECT_FALSE(opened.withUninstaller);
    EXPECT_EQ(opened.descriptionLines, std::vector<std::string>{"Text"});
    EXPECT_EQ(opened.files, std::vector<std::string>{"C:\\f.txt"});
    PutFile(path, "");
    EXPECT_EQ(ReadProfileLines(path).Count(), 0u);
}

// Both failures raise EFileStreamError. Using rfind at position 0 tests that the message starts
// with the action and the quoted path.
TEST_F(ProfileFileTest, FilesThatCannotBeWrittenOrOpenedRaise) {
    // The path mixes "\" and "/", so a missing folder lies in it whichever separator the system
    // uses.
    const std::string noFolder = PathOf("missing\\folder/x.pcl");
    try {
        WriteProfile(noFolder, DemoProfile());
        FAIL() << "no error";
    } catch (const platform::EFileStreamError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + noFolder + "\". ", 0),
                  0u)
            << error.what();
    }
    const std::string missing = PathOf("missing.pcl");
    try {
        ReadProfileLines(missing);
        FAIL() << "no error";
    } catch (const platform::EFileStreamError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + missing + "\". ", 0), 0u)
            << error.what();
    }
}

}  // namespace
}  // namespace parcelo::builder
