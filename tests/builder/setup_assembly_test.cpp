// Create Setup without a window: the assembly driven with a fake window and temporary
// folders. What goes into the setup program and in which order, the checks made before
// anything is written, failures (the window's answer to the engine's failure question, failed
// copies, a missing stub) and the temporary folder's life, and deterministic output.
#include "common/assembly/setup_assembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "archive/format/dos_time.h"
#include "common/profile/profile.h"
#include "common/profile/profile_encoding.h"
#include "common/text/local_text.h"
#include "platform/codepage.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/builder/setup_reader.h"
#include "tests/support/temp_folder.h"

namespace parcelo::builder {
namespace {

using testing::ReadFileBytes;
using testing::TSetupReader;
using testing::WriteFileBytes;

// Records what the assembly asks of its window. At each pump it notes which temporary files
// still exist, seen through the archive component's FileName (the temporary archive).
class TFakeWindow : public ISetupWindow {
  public:
    // The window keeps only a reference to the component so it can read FileName at each pump. The
    // component must therefore outlive the window; in the fixture archiver_ is declared before
    // window_ for this reason.
    explicit TFakeWindow(const TZipArchiver& archiver) : archiver_(archiver) {}

    // One line for each StartProgress and each pump. The fixture's file-progress handler adds the
    // "add …" and "sfx" lines, so the order of all steps shows in one list.
    std::vector<std::string> log;
    std::vector<std::string> questions;
    std::deque<TZAAction> answers;            // fxaAbort when empty
    std::function<void()> onStart;            // runs inside StartProgress
    std::function<void(size_t)> onAsk;        // runs before question N (from 1) is answered
    std::vector<std::string> temporaryNames;  // checked at each pump
    int maximum = -1;                         // the progress maximum set

    // The maximum is kept so tests can check it and pass it to NextProgressPosition the way the
    // real window's bar would.
    void StartProgress(int max) override {
        maximum = max;
        log.push_back("start " + std::to_string(max));
        if (onStart) onStart();
    }
    // Lists, in temporaryNames order, the names that still exist in the temporary archive's
    // folder. A sequence of pumps therefore shows the order in which the temporary files were
    // deleted.
    void ProcessMessages() override {
        std::string line = "pump:";
        const std::string folder(platform::ExtractFilePath(archiver_.FileName));
        for (const std::string& name : temporaryNames)
            if (platform::FileExists(folder + name)) line += " " + name;
        log.push_back(line);
    }
    // The question text is recorded before onAsk runs with its 1-based count. A test can thus
    // restore or unlock a file before the answer is returned, so a Retry finds it.
    TZAAction AskFailure(const std::string& text) override {
        questions.push_back(text);
        if (onAsk) onAsk(questions.size());
        if (answers.empty()) return fxaAbort;
        const TZAAction answer = answers.front();
        answers.pop_front();
        return answer;
    }

  private:
    const TZipArchiver& archiver_;
};

// The component with the builder's settings. A listed file named by SetVanishing is removed
// right after Add chose it, so its entry fails when the update opens it (native code 33).
class TSetupArchiver : public TZipArchiver {
  public:
    // With jobs left at 0 the component keeps its own compression job count; a positive value sets
    // it, so tests can compare one job with several.
    explicit TSetupArchiver(int jobs = 0) : TZipArchiver("Archiver") {
        ApplySetupArchiverSettings(*this);
        if (jobs > 0) SetCompressionJobs(jobs);
    }

    // Bare names of the files that vanish. Their sources must then be opened by the update
    // itself, not while they are chosen.
    void SetVanishing(std::vector<std::string> names) {
        // With vanishing names, compression while adding is turned off so the source is opened
        // only by the update, and the failure question then comes from the update. With none, it
        // is turned back on.
        vanishing = std::move(names);
        SetCompressWhileAdding(vanishing.empty());
    }

  protected:
    // The base class chooses the files first. Then each mask whose bare name is listed is deleted,
    // so the chosen entry points at a file that is gone by the time the update opens it.
    void SelectFiles(const std::vector<std::string>& masks, int32_t searchAttr, bool recurse,
                     bool move, const std::vector<std::string>& exclusions) override {
        TZipArchiver::SelectFiles(masks, searchAttr, recurse, move, exclusions);
        for (const std::string& mask : masks) {
            const std::string name(platform::ExtractFileName(mask));
            if (std::find(vanishing.begin(), vanishing.end(), name) != vanishing.end())
                platform::RemoveFile(mask);
        }
    }

  private:
    std::vector<std::string> vanishing;
};

// The engine's failure question for a source that cannot be opened, as the window sees it.
std::string OpenFailureQuestion(const std::string& path) {
    // Builds the text the engine produces for kNativeCannotOpenSource with this path and appends
    // the suffix the window is shown. Each recorded question is compared with it in full.
    return EZAException::CreateFmt(kNativeCannotOpenSource, {path}, "Archiver").what() +
           std::string(". File processing error, possibly disk is full");
}

// Deterministic bytes that deflate cannot shrink.
std::string NoiseBytes(size_t size, uint32_t seed) {
    // Each byte is the top 8 bits of a 32-bit seed updated by a multiply-add that wraps modulo
    // 2^32. The same size and seed always give the same bytes, so outputs can be compared across
    // runs.
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class SetupAssemblyTest : public ::testing::Test {
  protected:
    // Creates the builder, files and output folders under temp_, then a stub and an uninstaller
    // beside the builder. Every test therefore starts from a complete builder layout.
    SetupAssemblyTest() {
        platform::CreateFolders(builderFolder());
        platform::CreateFolders(filesFolder());
        platform::CreateFolders(outFolder());
        // The stub is 25 bytes long. Tests check that the setup program starts with these bytes
        // and that the first entry's offset is 25.
        WriteFileBytes(stub(), "MZ stub of the installer\n");
        WriteFileBytes(builderFolder() + kUninstallerFileName, "uninstaller program");
        archiver_.OnFileProgress = [this](TZABaseArchiver&, const std::string& name, double,
                                          TZAProcessOperation operation, TZAProgressPhase phase,
                                          bool&) {
            // Only the start of each file is logged, so a file split into several progress steps
            // still gives one line. MakeSFX appears as "sfx"; any other operation appears as "add
            // " plus the text after the last separator.
            if (phase != ppStart) return;
            // The event turns every "/" into "\", on POSIX too.
            window_.log.push_back(operation == poMakeSFX
                                      ? "sfx"
                                      : "add " + name.substr(name.find_last_of("\\/") + 1));
        };
    }

    // Each folder ends with a separator so a file name can be appended directly, as in
    // builderFolder() + kUninstallerFileName.
    std::string builderFolder() const { return temp_ / "builder/"; }
    std::string filesFolder() const { return temp_ / "files/"; }
    std::string outFolder() const { return temp_ / "out/"; }
    std::string stub() const { return builderFolder() + "plainstub.pcls"; }

    // A listed file `name` (UTF-8) in `folder` holding `bytes`; its path in the ANSI code page.
    std::string MakeFile(const std::string& folder, const std::string& name,
                         const std::string& bytes) {
        // LocalText turns the UTF-8 name into the system's ANSI text, so the returned path is the
        // one the builder itself would hand to the component.
        const std::string path = folder + LocalText(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    // A job as the builder's window takes it: profile saved beside the builder.
    TSetupJob Job(std::vector<std::string> files, bool withUninstaller,
                  const std::string& setupName = "Setup.exe") {
        // The program is "Demo" with two description lines. The setup goes to out/, and
        // SetupProfilePath derives the profile from it in the builder folder: out/Setup.exe gives
        // builder/Setup.pcl.
        TSetupJob job;
        job.profile.name = "Demo";
        job.profile.withUninstaller = withUninstaller;
        job.profile.descriptionLines = {"First", "Second"};
        job.profile.files = std::move(files);
        job.setupPath = outFolder() + setupName;
        job.profilePath = SetupProfilePath(builderFolder(), job.setupPath);
        job.stubFile = stub();
        job.uninstallerFile = builderFolder() + kUninstallerFileName;
        job.baseDir = builderFolder();
        return job;
    }

    // The temporary archive's folder of the last run (the component still names it).
    std::string TemporaryFolder() const {
        // After Run the component still names the temporary archive, so its folder shows where the
        // temporary files lived and whether that folder is gone.
        return std::string(platform::ExtractFilePath(archiver_.FileName));
    }

    // Declaration order is construction order: window_ receives archiver_ by reference, so
    // archiver_ must come before it.
    testing::TTempFolder temp_;
    TSetupArchiver archiver_;
    TFakeWindow window_{archiver_};
};

TEST_F(SetupAssemblyTest, PacksProfileUninstallerAndFilesInListOrderBehindTheStub) {
    // The same listed files are recreated for both settings, and only the log is cleared between
    // runs.
    for (bool withUninstaller : {true, false}) {
        SCOPED_TRACE(withUninstaller ? "with uninstaller" : "without uninstaller");
        window_.log.clear();
        const std::vector<std::string> files = {
            MakeFile(filesFolder(), "readme.txt", "read me\r\n"),
            MakeFile(filesFolder(), "Программа.exe", NoiseBytes(2500000, 1)),  // several blocks
            MakeFile(filesFolder(), "empty.dat", ""),
            MakeFile(filesFolder(), "alpha.txt", std::string(100000, 'a')),  // after, not sorted
        };
        const TSetupJob job = Job(files, withUninstaller);
        window_.temporaryNames = {kProfileCopyName, kTemporaryArchiveName, "unistallDemo.exe"};
        bool profileWrittenFirst = false;
        // onStart runs inside StartProgress, so the flag records whether the profile was already
        // on disk when progress began.
        window_.onStart = [&] { profileWrittenFirst = platform::FileExists(job.profilePath); };

        TSetupAssembly(archiver_, window_).Run(job);

        // The steps in order: profile, progress, one Add per file, the setup program, then
        // the temporary files deleted one by one between pumps.
        std::vector<std::string> expected = {withUninstaller ? "start 500" : "start 400",
                                             "add parcelo.ini"};
        if (withUninstaller) expected.push_back("add unistallDemo.exe");
        for (const char* name : {"readme.txt", "Программа.exe", "empty.dat", "alpha.txt"})
            expected.push_back("add " + LocalText(name));
        expected.push_back("sfx");
        const std::string uninstaller = withUninstaller ? " unistallDemo.exe" : "";
        // The first pump shows every temporary file still present. Each later pump follows one
        // deletion: the profile copy first, then setup.zip, then the uninstaller copy. Without the
        // uninstaller, the last two pumps both show nothing.
        for (const std::string& pump :
             {"pump: parcelo.ini setup.zip" + uninstaller, "pump: setup.zip" + uninstaller,
              "pump:" + uninstaller, std::string("pump:")})
            expected.push_back(pump);
        EXPECT_EQ(window_.log, expected);
        EXPECT_TRUE(profileWrittenFirst);
        EXPECT_FALSE(platform::FolderExists(TemporaryFolder()));
        EXPECT_FALSE(archiver_.Active());
        EXPECT_TRUE(window_.questions.empty());

        const std::string profileBytes = ProfileBytes(job.profile);
        // The profile is saved beside the builder under the setup's name with ".pcl", here
        // Setup.pcl.
        EXPECT_EQ(ReadFileBytes(builderFolder() + "Setup.pcl"), profileBytes);
        const std::string setup = ReadFileBytes(job.setupPath);
        EXPECT_EQ(setup.substr(0, 25), "MZ stub of the installer\n");

        TSetupReader reader(job.setupPath);
        std::vector<std::string> names = {"parcelo.ini"};
        if (withUninstaller) names.push_back("unistallDemo.exe");
        for (const std::string& file : files) names.emplace_back(platform::ExtractFileName(file));
        EXPECT_EQ(reader.Names(), names);
        // The offset equals the stub's 25 bytes, so entry offsets count from the start of the
        // whole setup file, stub included.
        EXPECT_EQ(reader.Entries().front().localHeaderOffset, 25u);  // counts from the stub
        // Every non-empty entry must be deflated (method 8). An empty file is left out of this
        // check, since it has nothing to compress.
        for (const auto& entry : reader.Entries())
            if (entry.size > 0) {
                EXPECT_EQ(entry.method, 8) << entry.name;
            }

        testing::TTempFolder extracted;
        reader.ExtractAll(extracted.Path());
        // The packed copy is compared with PackedProfileBytes, not with the saved profile's bytes:
        // it is the Windows ANSI form the stubs read.
        EXPECT_EQ(ReadFileBytes(extracted / "parcelo.ini"), PackedProfileBytes(job.profile));
        if (withUninstaller) {
            EXPECT_EQ(ReadFileBytes(extracted / "unistallDemo.exe"), "uninstaller program");
        }
        for (const std::string& file : files)
            EXPECT_EQ(ReadFileBytes(extracted / platform::ExtractFileName(file)),
                      ReadFileBytes(file))
                << file;
    }
}

TEST_F(SetupAssemblyTest, SameInputsGiveTheSameBytesWithOrWithoutAProfileFile) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "first file");
    const std::string b = MakeFile(filesFolder(), "b.bin", NoiseBytes(70000, 2));
    const std::string uninstallerSource = builderFolder() + kUninstallerFileName;
    // Three different times: a is the newest, b the oldest, and the uninstaller lies between them.
    const platform::TLocalTime older{2001, 2, 3, 4, 5, 6}, newest{2003, 4, 5, 6, 7, 8},
        uninstallerTime{2002, 1, 1, 12, 0, 0};
    ASSERT_TRUE(platform::SetLastWriteTime(a, newest));
    ASSERT_TRUE(platform::SetLastWriteTime(b, older));
    ASSERT_TRUE(platform::SetLastWriteTime(uninstallerSource, uninstallerTime));

    // The builder saves a profile and copies it; the command line writes the copy directly.
    TSetupJob builderJob = Job({a, b}, true, "first.exe");
    // Both builder runs save a profile. The headless run clears profilePath, so no profile is
    // written for it, which the check for third.pcl below confirms.
    TSetupAssembly(archiver_, window_).Run(builderJob);
    TSetupJob again = Job({a, b}, true, "second.exe");
    TSetupAssembly(archiver_, window_).Run(again);
    TSetupJob headless = Job({a, b}, true, "third.exe");
    headless.profilePath.clear();
    TSetupAssembly(archiver_, window_).Run(headless);
    // Built from what the checks found instead of asking about every file again.
    const TSetupJob checked = Job({a, b}, true, "fourth.exe");
    TSetupFindings findings;
    ASSERT_FALSE(CheckSetupJob(checked, &findings));
    ASSERT_EQ(findings.files.size(), 2u);
    TSetupAssembly(archiver_, window_).Run(checked, &findings);

    // All four setups must be identical byte for byte. Their different file names do not enter the
    // archive, and no entry time comes from the clock.
    const std::string first = ReadFileBytes(builderJob.setupPath);
    EXPECT_EQ(ReadFileBytes(again.setupPath), first);
    EXPECT_EQ(ReadFileBytes(headless.setupPath), first);
    EXPECT_EQ(ReadFileBytes(checked.setupPath), first);
    EXPECT_FALSE(platform::FileExists(builderFolder() + "third.pcl"));

    // Entry times come from the files; the profile copy takes the newest of them, not the clock.
    TSetupReader reader(builderJob.setupPath);
    const auto entries = reader.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // Dereferencing is sound here because all three times lie in the range a DOS date and time can
    // hold.
    auto dosOf = [](const platform::TLocalTime& t) { return *ToDosDateTime(t); };
    auto timeOf = [](const testing::TSetupEntry& e) { return TDosDateTime{e.modTime, e.modDate}; };
    EXPECT_EQ(timeOf(entries[0]), dosOf(newest));
    EXPECT_EQ(timeOf(entries[1]), dosOf(uninstallerTime));
    EXPECT_EQ(timeOf(entries[2]), dosOf(newest));
    EXPECT_EQ(timeOf(entries[3]), dosOf(older));
}

TEST_F(SetupAssemblyTest, StubsReadTheNameTheyShowAndFindTheUninstallerOnEverySystem) {
    // The stubs read "parcelo.ini" in code page 1251 and look for "unistall" + the name read +
    // ".exe" among the installed files, whose names come out of the archive's OEM 866 bytes.
    const std::string file = MakeFile(filesFolder(), "Программа.exe", "program");
    TSetupJob job = Job({file}, true);
    // The name and description are in the ANSI code page, and the checks must pass them before the
    // build runs.
    job.profile.name = LocalText("Моя программа");
    job.profile.descriptionLines = {LocalText("Описание "), LocalText("программы")};
    ASSERT_EQ(CheckSetupJob(job), std::nullopt);
    TSetupAssembly(archiver_, window_).Run(job);

    testing::TTempFolder extracted;
    TSetupReader reader(job.setupPath);
    reader.ExtractAll(extracted.Path());
    const std::string packed = ReadFileBytes(extracted / "parcelo.ini");
    // The two description lines are joined on one line, and the trailing space of the first line
    // is kept between the words.
    const std::string head =  // lines 0 to 6
        "\xCC\xEE\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\r\n1\r\n\r\n\r\n\r\n\r\n"
        "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5 \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\r\n";
    EXPECT_EQ(packed.substr(0, head.size()), head);
    // The copy's stored name in 866: the same letters the stub's name holds in 1251.
    const auto names = reader.Names();
    ASSERT_EQ(names.size(), 3u);
    // Names are read back as ANSI, and AnsiToOem gives the 866 bytes again. names[1] is the
    // uninstaller copy, "unistall" + program name + ".exe", and names[2] is the listed file.
    EXPECT_EQ(platform::AnsiToOem(names[1]),
              "unistall\x8C\xAE\xEF \xAF\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0.exe");
    EXPECT_EQ(platform::AnsiToOem(names[2]), "\x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0.exe");
}

TEST_F(SetupAssemblyTest, AListedFileIsThatFileAndNeverAMask) {
    // A folder whose name holds a wildcard (POSIX allows it) must not make the search recurse
    // and pick a same-named file below it; letter case must not pick a look-alike either.
    if (platform::PathDelimiter() != '/') GTEST_SKIP() << "Windows names hold no wildcards";
    // Around the listed file lie three traps: a same-named file one folder down, "App.exe"
    // differing only in case, and rel-ease/app.exe, which "rel*ease" read as a mask would match.
    const std::string folder = temp_ / "rel*ease/";
    platform::CreateFolders(folder + "sub/");
    const std::string listed = MakeFile(folder, "app.exe", "the listed one");
    MakeFile(folder + "sub/", "app.exe", "a same-named one below");
    MakeFile(folder, "App.exe", "a look-alike");
    platform::CreateFolders(temp_ / "rel-ease/");
    MakeFile(temp_ / "rel-ease/", "app.exe", "one the mask would match");
    const TSetupJob job = Job({listed}, false);
    TSetupAssembly(archiver_, window_).Run(job);

    TSetupReader reader(job.setupPath);
    // Only the profile copy and the listed file go in, and the file's bytes are the listed one's.
    EXPECT_EQ(reader.Names(), (std::vector<std::string>{"parcelo.ini", "app.exe"}));
    testing::TTempFolder extracted;
    reader.ExtractAll(extracted.Path());
    EXPECT_EQ(ReadFileBytes(extracted / "app.exe"), "the listed one");
}

TEST_F(SetupAssemblyTest, ProfileCopyTimeIgnoresTimesAnEntryCannotHold) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    const std::string b = MakeFile(filesFolder(), "b.txt", "b");
    // The profile copy's time must be a's, since b's year is past what an entry can hold; the test
    // skips where the file system refuses such a time.
    ASSERT_TRUE(platform::SetLastWriteTime(a, {1999, 12, 31, 23, 59, 58}));
    // Past 2107 the engine would stamp the clock; such a time is not taken for the profile.
    if (!platform::SetLastWriteTime(b, {2110, 1, 1, 0, 0, 0})) GTEST_SKIP() << "no such time here";
    const TSetupJob job = Job({a}, false);
    TSetupJob both = job;
    both.profile.files = {a, b};
    // The first entry is the profile copy. Its time must be a's, not b's and not one taken from
    // the clock.
    TSetupAssembly(archiver_, window_).Run(both);
    TSetupReader reader(both.setupPath);
    const auto entry = reader.Entries().front();
    EXPECT_EQ((TDosDateTime{entry.modTime, entry.modDate}),
              *ToDosDateTime({1999, 12, 31, 23, 59, 58}));
}

TEST_F(SetupAssemblyTest, FailureQuestionAnswersDecideTheBuild) {
    // The file in the middle of the list is gone when the update opens it; the window's
    // answers decide, with one compression job and with several.
    struct Case {
        const char* what;
        std::vector<TZAAction> answers;
        // Questions count from 1, so 0 means the file never comes back.
        size_t backAtQuestion;  // the file is there again before this question is answered
        bool succeeds;
        bool inArchive;
    };
    // Tracing the cases: Abort fails the build at the first question. With two Retries and the
    // file back at question 2, the second Retry succeeds. Ignore leaves the file out after one
    // question. Retry then Ignore asks twice and leaves it out.
    const Case cases[] = {
        {"abort", {fxaAbort}, 0, false, false},
        {"retry until it works", {fxaRetry, fxaRetry}, 2, true, true},
        {"ignore skips the file", {fxaIgnore}, 0, true, false},
        {"ignore after a retry", {fxaRetry, fxaIgnore}, 0, true, false},
    };
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    const std::string failingBytes = NoiseBytes(70000, 3);
    // c.bin follows the failing file, and its bytes must come out whole whatever the answers were.
    const std::string c = MakeFile(filesFolder(), "c.bin", NoiseBytes(3000000, 4));
    for (int jobs : {1, 4}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + ", jobs " + std::to_string(jobs));
            // Recreated each case, because the vanishing selection deletes it.
            const std::string failing = MakeFile(filesFolder(), "failing.bin", failingBytes);
            // A fresh component and window each time, so neither answers nor settings carry over
            // from the previous case.
            TSetupArchiver archiver(jobs);
            archiver.SetVanishing({"failing.bin"});
            TFakeWindow window(archiver);
            window.answers.assign(k.answers.begin(), k.answers.end());
            window.onAsk = [&](size_t question) {
                if (question == k.backAtQuestion) WriteFileBytes(failing, failingBytes);
            };
            const TSetupJob job = Job({a, failing, c}, false);
            // Removing the output first means the "no setup written" check after an abort cannot
            // be satisfied by a file from an earlier case.
            platform::RemoveFile(job.setupPath);

            if (k.succeeds) {
                const TSetupResult result = TSetupAssembly(archiver, window).Run(job);
                std::vector<std::string> names = {"parcelo.ini", "a.txt", "failing.bin", "c.bin"};
                // Index 2 is failing.bin; when it is left out, the order of the rest is unchanged.
                if (!k.inArchive) names.erase(names.begin() + 2);
                TSetupReader reader(job.setupPath);
                EXPECT_EQ(reader.Names(), names);
                testing::TTempFolder extracted;
                reader.ExtractAll(extracted.Path());
                EXPECT_EQ(ReadFileBytes(extracted / "c.bin"), ReadFileBytes(c));
                if (k.inArchive) {
                    EXPECT_EQ(ReadFileBytes(extracted / "failing.bin"), failingBytes);
                }
                // A file left out is reported; one that went in after a retry is not.
                EXPECT_EQ(result.skippedFiles, k.inArchive ? std::vector<std::string>{}
                                                           : std::vector<std::string>{failing});
            } else {
                try {
                    TSetupAssembly(archiver, window).Run(job);
                    ADD_FAILURE() << "no error";
                } catch (const ESetupError& error) {
                    EXPECT_EQ(error.Kind, TSetupErrorKind::kAborted);
                    EXPECT_EQ(error.FileName, failing);
                    EXPECT_NE(std::string(error.what()).find(failing), std::string::npos);
                }
                EXPECT_FALSE(platform::FileExists(job.setupPath));
            }
            // Exactly one question per prepared answer, each the engine's open-failure text for
            // the missing file.
            ASSERT_EQ(window.questions.size(), k.answers.size());
            for (const std::string& question : window.questions)
                EXPECT_EQ(question, OpenFailureQuestion(failing));
            EXPECT_FALSE(archiver.Active());
            // Whatever the outcome, the component is closed and the temporary folder removed.
            EXPECT_FALSE(
                platform::FolderExists(std::string(platform::ExtractFilePath(archiver.FileName))));
            // The question is the assembly's only while it runs.
            EXPECT_FALSE(archiver.OnProcessFileFailure);
        }
    }
}

// Only where the system enforces share modes.
TEST_F(SetupAssemblyTest, ALockedFileIsAskedAboutUntilItIsReleased) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    const std::string locked = MakeFile(filesFolder(), "locked.bin", NoiseBytes(70000, 5));
    const std::string c = MakeFile(filesFolder(), "c.txt", "c");
    // Held in an optional so onAsk can release the lock by resetting it.
    std::optional<platform::TFileStream> lock;
    lock.emplace(locked, platform::fmOpenReadWrite | platform::fmShareExclusive);
    try {
        // If a shared read succeeds despite the exclusive lock, this system does not enforce share
        // modes and the test cannot fail the open.
        platform::TFileStream probe(locked, platform::fmOpenRead | platform::fmShareDenyNone);
        GTEST_SKIP() << "this system does not enforce share modes";
    } catch (const platform::EFileStreamError&) {
    }
    // The lock is released while question 2 is being answered, so the second Retry succeeds and
    // nothing is skipped.
    window_.answers = {fxaRetry, fxaRetry};
    window_.onAsk = [&](size_t question) {
        if (question == 2) lock.reset();
    };
    const TSetupJob job = Job({a, locked, c}, false);
    EXPECT_TRUE(TSetupAssembly(archiver_, window_).Run(job).skippedFiles.empty());
    EXPECT_EQ(window_.questions.size(), 2u);
    EXPECT_EQ(TSetupReader(job.setupPath).Names(),
              (std::vector<std::string>{"parcelo.ini", "a.txt", "locked.bin", "c.txt"}));
}

TEST_F(SetupAssemblyTest, AnUnobtainableVolumeAbortsWithoutAsking) {
    // The engine's own default for native error 45; the assembly's question keeps it.
    class TVolumeArchiver : public TZipArchiver {
      public:
        TVolumeArchiver() : TZipArchiver("Archiver") { ApplySetupArchiverSettings(*this); }

      protected:
        // Instead of updating, the override reports a failure with native code 45 and a starting
        // action of fxaIgnore. It then checks that the assembly's handler turned that into
        // fxaAbort. The pending changes are discarded and the update count reset, so the component
        // is not left mid-update.
        void CommitUpdate() override {
            // With no update begun there is nothing to report.
            if (FUpdateCount == 0) return;
            TZAAction action = fxaIgnore;
            DoProcessFileFailure("volume", poAdd, 45, ErrorCodeOf(45), "Archiver: no volume",
                                 action);
            EXPECT_EQ(action, fxaAbort);
            DiscardPendingChanges();
            FUpdateCount = 0;
        }
    } archiver;
    TFakeWindow window(archiver);
    const TSetupJob job = Job({MakeFile(filesFolder(), "a.txt", "a")}, false);
    try {
        TSetupAssembly(archiver, window).Run(job);
        ADD_FAILURE() << "no error";
    } catch (const ESetupError& error) {
        EXPECT_EQ(error.Kind, TSetupErrorKind::kAborted);
    }
    // The abort came without a question to the window.
    EXPECT_TRUE(window.questions.empty());
    EXPECT_FALSE(platform::FileExists(job.setupPath));
}

TEST_F(SetupAssemblyTest, IgnoredFilesAreReportedOnceEachInListOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> vanishing;
        std::vector<TZAAction> answers;
        std::vector<std::string> skipped;  // bare names
        // When set, b.txt is written again before the first answer, so a Retry finds it.
        bool bBackAtFirstQuestion;
    };
    // In the second case b vanishes and is retried after it is restored, while c vanishes and is
    // ignored, so only c is reported.
    const Case cases[] = {
        {"two files ignored",
         {"b.txt", "c.txt"},
         {fxaIgnore, fxaIgnore},
         {"b.txt", "c.txt"},
         false},
        {"one retried into the archive, one ignored",
         {"b.txt", "c.txt"},
         {fxaRetry, fxaIgnore},
         {"c.txt"},
         true},
        {"nothing fails", {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recreated each case, because vanishing files are deleted during selection.
        const std::vector<std::string> files = {MakeFile(filesFolder(), "a.txt", "a"),
                                                MakeFile(filesFolder(), "b.txt", "b"),
                                                MakeFile(filesFolder(), "c.txt", "c")};
        TSetupArchiver archiver;
        archiver.SetVanishing(c.vanishing);
        TFakeWindow window(archiver);
        window.answers.assign(c.answers.begin(), c.answers.end());
        window.onAsk = [&](size_t question) {
            if (question == 1 && c.bBackAtFirstQuestion) MakeFile(filesFolder(), "b.txt", "b");
        };
        const TSetupResult result = TSetupAssembly(archiver, window).Run(Job(files, false));
        std::vector<std::string> skipped;
        for (const std::string& name : c.skipped) skipped.push_back(filesFolder() + name);
        EXPECT_EQ(result.skippedFiles, skipped);
        // Every answer was consumed: one question for each vanishing file.
        EXPECT_TRUE(window.answers.empty());
    }
    // A later run on the same component starts with no skipped files.
    const std::vector<std::string> files = {MakeFile(filesFolder(), "a.txt", "a"),
                                            MakeFile(filesFolder(), "b.txt", "b")};
    // One assembly object is run twice on the same component. The second run must report no
    // skipped files left from the first.
    TSetupAssembly assembly(archiver_, window_);
    archiver_.SetVanishing({"b.txt"});
    window_.answers = {fxaIgnore};
    EXPECT_EQ(assembly.Run(Job(files, false)).skippedFiles,
              std::vector<std::string>{filesFolder() + "b.txt"});
    // Vanishing is cleared and b restored, and the second run writes a different setup name.
    archiver_.SetVanishing({});
    MakeFile(filesFolder(), "b.txt", "b");
    EXPECT_TRUE(assembly.Run(Job(files, false, "again.exe")).skippedFiles.empty());
}

TEST(SetupMessagesTest, SkippedFilesTextListsEachFileUpToTwentyLines) {
    auto names = [](size_t count) {
        std::vector<std::string> files;
        for (size_t i = 1; i <= count; ++i) files.push_back("C:\\f\\" + std::to_string(i) + ".txt");
        return files;
    };
    // The header comes first, then each path on its own line.
    const std::string head =
        LocalText("Создание дистрибутива выполнено, но эти файлы в него не вошли:");
    auto lines = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i <= to; ++i) text += "\nC:\\f\\" + std::to_string(i) + ".txt";
        return text;
    };
    // Up to 20 files every path is listed. Above 20, 19 paths are shown and then one line with the
    // rest: 21 files leave 2, and 250 leave 231, so there are never more than 20 lines under the
    // header.
    const struct {
        size_t files;
        std::string tail;  // after the header
    } cases[] = {
        {1, lines(1, 1)},
        {20, lines(1, 20)},  // twenty fit
        {21, lines(1, 19) + "\n" + LocalText("…и ещё 2")},
        {250, lines(1, 19) + "\n" + LocalText("…и ещё 231")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkippedFilesText(names(c.files)), head + c.tail) << c.files;
    // A name is shown as given, Cyrillic included (ANSI in, ANSI out).
    const std::string cyrillic = LocalText("D:\\Мои\\Программа.exe");
    EXPECT_EQ(SkippedFilesText({cyrillic}), head + "\n" + cyrillic);
}

TEST_F(SetupAssemblyTest, FailuresCloseTheArchiveAndRemoveTheTemporaryFolder) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    struct Case {
        const char* what;
        std::function<void(TSetupJob&)> spoil;
        std::string named;  // the file the message must name
    };
    // The uninstaller sits in a folder that does not exist. The setup-folder case only requires
    // "Setup.exe" somewhere in the message.
    const std::string missingUninstaller = builderFolder() + "gone/" + kUninstallerFileName;
    const std::string missingStub = builderFolder() + "absent.pcls";
    const Case cases[] = {
        {"uninstaller missing", [&](TSetupJob& job) { job.uninstallerFile = missingUninstaller; },
         missingUninstaller},
        {"stub missing", [&](TSetupJob& job) { job.stubFile = missingStub; }, missingStub},
        {"setup folder missing",
         [&](TSetupJob& job) { job.setupPath = outFolder() + "no/such/Setup.exe"; }, "Setup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSetupJob job = Job({a}, true);
        c.spoil(job);
        // Cleared first, so the non-empty FileName checked below shows that this run began a
        // temporary archive before it failed.
        archiver_.FileName.clear();
        try {
            TSetupAssembly(archiver_, window_).Run(job);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
        EXPECT_FALSE(archiver_.Active());
        ASSERT_FALSE(archiver_.FileName.empty());
        EXPECT_FALSE(platform::FolderExists(TemporaryFolder()));
        // The profile was saved before the failure and stays as the distribution's profile.
        EXPECT_TRUE(platform::FileExists(job.profilePath));
    }
    // The same component builds again afterwards.
    const TSetupJob job = Job({a}, true);
    TSetupAssembly(archiver_, window_).Run(job);
    EXPECT_EQ(TSetupReader(job.setupPath).Names(),
              (std::vector<std::string>{"parcelo.ini", "unistallDemo.exe", "a.txt"}));
}

TEST_F(SetupAssemblyTest, AnUnwritableProfileStopsBeforeAnythingElse) {
    TSetupJob job = Job({MakeFile(filesFolder(), "a.txt", "a")}, false);
    // The profile's folder does not exist, so saving it is the first thing to fail.
    job.profilePath = builderFolder() + "missing/Setup.pcl";
    EXPECT_THROW(TSetupAssembly(archiver_, window_).Run(job), platform::EFileStreamError);
    // The file error passes through as is, before StartProgress and before any temporary archive
    // is named, and no setup is written.
    EXPECT_TRUE(window_.log.empty());
    EXPECT_TRUE(archiver_.FileName.empty());
    EXPECT_FALSE(platform::FileExists(job.setupPath));
}

TEST_F(SetupAssemblyTest, AFileRemovedAfterTheChecksFailsTheBuildNamingIt) {
    // Without the checks' findings the search simply finds nothing for a vanished file: the
    // build must not report success without it. With them, the file is missed when it is
    // read, and the failure question is asked (Abort here).
    for (const bool withFindings : {false, true}) {
        SCOPED_TRACE(withFindings ? "with the checks' findings" : "without findings");
        window_.log.clear();
        window_.questions.clear();
        window_.answers = {fxaAbort};
        const std::string a = MakeFile(filesFolder(), "a.txt", "a");
        const std::string gone = MakeFile(filesFolder(), "gone.txt", "b");
        const TSetupJob job = Job({a, gone}, false);
        TSetupFindings findings;
        // The checks pass while gone.txt still exists, and it is only deleted when progress
        // starts.
        ASSERT_FALSE(CheckSetupJob(job, &findings));
        window_.onStart = [&] { platform::RemoveFile(gone); };
        try {
            TSetupAssembly(archiver_, window_).Run(job, withFindings ? &findings : nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ESetupError& error) {
            // Without findings the search misses the file and the build stops as kNotFound without
            // asking. With findings the read fails, one question is asked, and the Abort gives
            // kAborted.
            EXPECT_EQ(error.Kind,
                      withFindings ? TSetupErrorKind::kAborted : TSetupErrorKind::kNotFound);
            EXPECT_NE(std::string(error.what()).find("gone.txt"), std::string::npos);
        }
        EXPECT_EQ(window_.questions.size(), withFindings ? 1u : 0u);
        // Without findings the files chosen before it were dropped unread: the update never
        // started writing.
        if (!withFindings) {
            // No file's Add ever started, since no "add" line appears.
            for (const std::string& line : window_.log)
                EXPECT_NE(line.rfind("add ", 0), 0u) << line;
        }
        EXPECT_FALSE(archiver_.Active());
        EXPECT_FALSE(platform::FolderExists(TemporaryFolder()));
        EXPECT_FALSE(platform::FileExists(job.setupPath));
    }
}

TEST_F(SetupAssemblyTest, NoTemporaryFolderIsAnErrorNamingTheTemporaryFolder) {
    // POSIX takes the temporary folder from TMPDIR at every call; Windows from its own
    // environment block, which putenv does not reach.
    if (platform::PathDelimiter() != '/') GTEST_SKIP() << "TMPDIR is read on POSIX only";
    const char* saved = std::getenv("TMPDIR");
    // putenv keeps the pointer it is given rather than a copy, so both strings are static and
    // outlive their time in the environment.
    static std::string restore;
    // An unset TMPDIR is put back as an empty one.
    restore = "TMPDIR=" + std::string(saved ? saved : "");  // empty means /tmp
    static std::string missing;
    missing = "TMPDIR=" + temp_ / "no-such-folder";
    putenv(missing.data());
    const TSetupJob job = Job({MakeFile(filesFolder(), "a.txt", "a")}, false);
    try {
        TSetupAssembly(archiver_, window_).Run(job);
        ADD_FAILURE() << "no error";
    } catch (const ESetupError& error) {
        EXPECT_EQ(error.Kind, TSetupErrorKind::kNoTemporaryFolder);
        EXPECT_NE(std::string(error.what()).find("no-such-folder"), std::string::npos);
    }
    // Restored right after the run, before the remaining checks.
    putenv(restore.data());
    EXPECT_FALSE(archiver_.Active());
    EXPECT_FALSE(platform::FileExists(job.setupPath));
}

TEST_F(SetupAssemblyTest, ChecksNameTheFirstProblemBeforeAnythingIsWritten) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    platform::CreateFolders(temp_ / "other/");
    // A.TXT has a.txt's name in another letter case. PARCELO.INI and UnistallDemo.EXE match the
    // two reserved names only if case is ignored.
    const std::string upperA = MakeFile(temp_ / "other/", "A.TXT", "A");
    const std::string profileName = MakeFile(temp_ / "other/", "PARCELO.INI", "x");
    const std::string uninstallerName = MakeFile(temp_ / "other/", "UnistallDemo.EXE", "x");
    const std::string guillemets = MakeFile(filesFolder(), "«кавычки».txt", "x");  // not in OEM
    const std::string missing = filesFolder() + "missing.txt";
    const std::string folder = temp_ / "other";
    const bool posix = platform::PathDelimiter() == '/';

    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool withUninstaller;
        std::string programName;
        std::optional<TSetupProblemKind> kind;
        std::string file, otherFile;
        std::string character = {};  // named by the code page problems
        std::vector<std::string> description = {"First", "Second"};
    };
    // Fields in order: what, files, withUninstaller, programName, kind, file, otherFile. Listing
    // the same path twice is accepted. In "one name in two folders" the later file is named and
    // the earlier one is otherFile. The uninstaller copy's name is reserved only when the
    // uninstaller is packed.
    std::vector<Case> cases = {
        {"fine", {a}, true, "Demo", std::nullopt, "", ""},
        {"the same path twice", {a, a}, false, "Demo", std::nullopt, "", ""},
        {"missing", {a, missing}, false, "Demo", TSetupProblemKind::kFileMissing, missing, ""},
        {"a folder", {folder}, false, "Demo", TSetupProblemKind::kFileIsFolder, folder, ""},
        {"an empty line", {""}, false, "Demo", TSetupProblemKind::kFileMissing, "", ""},
        {"one name in two folders",
         {a, upperA},
         false,
         "Demo",
         TSetupProblemKind::kDuplicateName,
         upperA,
         a},
        {"the profile copy's name",
         {profileName},
         false,
         "Demo",
         TSetupProblemKind::kReservedName,
         profileName,
         ""},
        {"the uninstaller copy's name",
         {uninstallerName},
         true,
         "Demo",
         TSetupProblemKind::kReservedName,
         uninstallerName,
         ""},
        {"that name without the uninstaller",
         {uninstallerName},
         false,
         "Demo",
         std::nullopt,
         "",
         ""},
        {"a name lost in the OEM code page",
         {guillemets},
         false,
         "Demo",
         TSetupProblemKind::kUnstorableName,
         guillemets,
         ""},
        {"a program name with a folder",
         {a},
         true,
         "a/b",
         TSetupProblemKind::kProgramName,
         "a/b",
         ""},
        {"such a program name without the uninstaller",
         {a},
         false,
         "a/b",
         TSetupProblemKind::kProgramName,
         "a/b",
         ""},
        {"the first problem in list order",
         {missing, profileName},
         false,
         "Demo",
         TSetupProblemKind::kFileMissing,
         missing,
         ""},
        // «» are in 1251 but not in 866: the stubs read such a name, but the uninstaller
        // copy's stored name could not match it.
        {"guillemets in the name", {a}, false, LocalText("«Моя»"), std::nullopt, "", ""},
        {"guillemets with the uninstaller",
         {a},
         true,
         LocalText("«Моя»"),
         TSetupProblemKind::kUnstorableName,
         "unistall" + LocalText("«Моя»") + ".exe",
         ""},
    };
    if (posix) {
        // /dev/null exists but is not a regular file.
        cases.push_back({"a device",
                         {a, "/dev/null"},
                         false,
                         "Demo",
                         TSetupProblemKind::kFileNotRegular,
                         "/dev/null",
                         ""});
        const std::string wildcard = MakeFile(filesFolder(), "a?b.txt", "x");
        cases.push_back({"a wildcard in the name",
                         {wildcard},
                         false,
                         "Demo",
                         TSetupProblemKind::kUnstorableName,
                         wildcard,
                         ""});
        // Names POSIX allows and Windows (or the stubs' extraction) refuses.
        for (const char* name :
             {"a:b.txt", "a<b", "a>b", "say \"hi\"", "a|b", "a\\b.txt", "tab\tname", "trailing.",
              "trailing ", "CON", "nul.txt", "Com1.log", "lpt9", "CONIN$"}) {
            // Each name is listed after a.txt, which passes, so the problem must name this second
            // file.
            const std::string path = MakeFile(filesFolder(), name, "x");
            cases.push_back(
                {name, {a, path}, false, "Demo", TSetupProblemKind::kWindowsName, path, ""});
        }
        // The stubs install under the program name (group, uninstall entry, uninstaller copy)
        // and refuse one that cannot name a folder, with or without the uninstaller.
        for (const char* name : {"", "A:B", "Мои/Программы", "My\\App", "Demo.", "Demo ", "NUL",
                                 "Startup", "автозагрузка"})
            for (const bool withUninstaller : {true, false})
                cases.push_back(
                    {name, {a}, withUninstaller, name, TSetupProblemKind::kProgramName, name, ""});
        // Windows ANSI text holds nothing else; the stubs read the name and the description.
        cases.push_back({"a name with a character 1251 lacks",
                         {a},
                         false,
                         "Моя ✓ программа",
                         TSetupProblemKind::kNameNotInCodePage,
                         "Моя ✓ программа",
                         "",
                         "✓"});
        // character holds the first character the code page lacks: in "вторая 日本" that is 日. The
        // name is checked before the description, and both are checked before the files.
        cases.push_back({"a description with one",
                         {a},
                         false,
                         "Demo",
                         TSetupProblemKind::kDescriptionNotInCodePage,
                         "",
                         "",
                         "日",
                         {"Первая ", "вторая 日本"}});
        cases.push_back({"both: the name first",
                         {a},
                         false,
                         "★",
                         TSetupProblemKind::kNameNotInCodePage,
                         "★",
                         "",
                         "★",
                         {"日本"}});
        cases.push_back({"before the files",
                         {missing},
                         false,
                         "Demo",
                         TSetupProblemKind::kDescriptionNotInCodePage,
                         "",
                         "",
                         "★",
                         {"★"}});
    } else {
        // On Windows the upper-cased path is the same file, so it counts as a repeat and is
        // accepted.
        std::string otherSpelling = platform::AnsiUpper(a);
        cases.push_back(
            {"one file in two spellings", {a, otherSpelling}, false, "Demo", std::nullopt, "", ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSetupJob job = Job(c.files, c.withUninstaller);
        job.profile.name = c.programName;
        job.profile.descriptionLines = c.description;
        const auto problem = CheckSetupJob(job);
        // Either both report a problem or neither does; with none there is nothing more to
        // compare.
        ASSERT_EQ(problem.has_value(), c.kind.has_value());
        if (!problem) continue;
        EXPECT_EQ(problem->kind, *c.kind);
        EXPECT_EQ(problem->file, c.file);
        EXPECT_EQ(problem->otherFile, c.otherFile);
        EXPECT_EQ(problem->character, c.character);
        const std::string text = problem->Text();
        EXPECT_EQ(text.rfind(LocalText("Создание дистрибутива не возможно"), 0), 0u) << text;
        // When the problem names no file, the text must quote the character instead.
        EXPECT_NE(text.find("\"" + (c.file.empty() ? c.character : c.file) + "\""),
                  std::string::npos)
            << text;
        if (!c.character.empty()) {
            EXPECT_NE(text.find("\"" + c.character + "\""), std::string::npos) << text;
            // Code-page problems must quote the character and name the code page.
            EXPECT_NE(text.find("Windows 1251"), std::string::npos) << text;
        }
        if (!c.otherFile.empty()) {
            EXPECT_NE(text.find(c.otherFile), std::string::npos);
        }
    }
}

// The setup program never overwrites what it is made from, whatever name reaches that file;
// the check comes first and nothing is written. Links are made where the system allows them.
TEST_F(SetupAssemblyTest, OutputThatIsAnInputIsRefusedFirst) {
    const std::string a = MakeFile(filesFolder(), "a.txt", "a");
    const std::string source = MakeFile(filesFolder(), "source.pcl", "profile");
    const std::string uninstaller = builderFolder() + kUninstallerFileName;
    const bool posix = platform::PathDelimiter() == '/';
    struct Case {
        std::string what;
        std::string output;
        bool withUninstaller;
        // With an empty input, the case has no output problem and the check must reach the missing
        // file instead.
        std::string input;  // what the problem names; empty: no problem
    };
    std::vector<Case> cases = {
        {"a listed file", a, false, a},
        {"the profile read", source, false, source},
        {"the stub", stub(), false, stub()},
        {"the uninstaller", uninstaller, true, uninstaller},
        {"the uninstaller when it is not packed", uninstaller, false, ""},
        {"the profile saved", Job({a}, false).profilePath, false, Job({a}, false).profilePath},
        {"a file beside them", filesFolder() + "b.exe", true, ""},
    };
    // Other spellings of one path: through a folder and back; another letter case on Windows.
    const std::string up = std::string("x") + platform::PathDelimiter() + "..";
    cases.push_back({"through a folder and back",
                     filesFolder() + up + platform::PathDelimiter() + "a.txt", false, a});
    if (!posix) cases.push_back({"another letter case", platform::AnsiUpper(a), false, a});
    std::error_code ec;
    const std::string hard = temp_ / "hard.txt";
    std::filesystem::create_hard_link(a, hard, ec);
    // Link cases are added only when the system made the link; ec is cleared on success.
    if (!ec) cases.push_back({"a hard link to a listed file", hard, false, a});
    const std::string soft = temp_ / "soft.pcls";
    std::filesystem::create_symlink(stub(), soft, ec);
    if (!ec) cases.push_back({"a symbolic link to the stub", soft, false, stub()});
    platform::CreateFolders(filesFolder() + "x");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every job also lists a missing file, so a job whose output is fine stops at
        // kFileMissing. This shows the output check runs first.
        TSetupJob job = Job({a, filesFolder() + "missing.txt"}, c.withUninstaller);
        job.profileSource = source;  // as parcelo-cli build sets it
        job.setupPath = c.output;
        const auto problem = CheckSetupJob(job);
        if (c.input.empty()) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->kind, TSetupProblemKind::kFileMissing);  // checked after
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->kind, TSetupProblemKind::kOutputIsInput);
        EXPECT_EQ(problem->file, c.input);
        EXPECT_EQ(problem->otherFile, c.output);
        const std::string text = problem->Text();
        EXPECT_EQ(text.rfind(LocalText("Создание дистрибутива не возможно"), 0), 0u) << text;
        EXPECT_NE(text.find("\"" + c.input + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"" + c.output + "\""), std::string::npos) << text;
    }
}

// Only a final ".exe", in any letter case, becomes ".pcl"; any other name gets ".pcl" appended, so
// "Setup.exe.bak" gives "Setup.exe.bak.pcl". The result always lies in the builder folder given,
// here "B".
TEST(SetupNamesTest, ProfilePathReplacesOnlyAFinalExeInAnyCase) {
    const std::string d(1, platform::PathDelimiter());
    const struct {
        const char* setupPath;  // "/" stands for the system's separator
        const char* profileName;
    } cases[] = {
        {"/out/Setup1.exe", "Setup1.pcl"},
        {"/out/SETUP.EXE", "SETUP.pcl"},
        {"/out/Setup.Exe", "Setup.pcl"},
        {"/exec/Setupx.exe", "Setupx.pcl"},  // the folder's "exe" is not touched
        {"/out/exec.exe", "exec.pcl"},
        {"/out/a.exe.exe", "a.exe.pcl"},
        {"/out/Setup", "Setup.pcl"},
        {"/out/Setup.exe.bak", "Setup.exe.bak.pcl"},
        {"/out/Setupexe", "Setupexe.pcl"},
    };
    for (const auto& c : cases) {
        std::string path = c.setupPath;
        // Turns each "/" into the system's separator, so one table serves both systems.
        for (char& ch : path)
            if (ch == '/') ch = d[0];
        EXPECT_EQ(SetupProfilePath("B" + d, path), "B" + d + c.profileName) << c.setupPath;
    }
}

// Every lowercase "exe" is removed from the path, case-sensitively, so "SETUP.EXE" stays. When
// that also changes the folder, as "exec" becomes "c", the folder remains in the caption.
TEST(SetupNamesTest, CaptionKeepsTheFileNameWithEveryExeRemoved) {
    const struct {
        const char* setupPath;
        const char* shown;
    } cases[] = {
        {"C:\\out\\Setup1.exe", "Setup1."},
        {"D:\\dist\\Setupmyprog.exe", "Setupmyprog."},
        {"D:\\SETUP.EXE", "SETUP.EXE"},
        {"D:\\exec\\Setupx.exe", "D:\\c\\Setupx."},  // the folder no longer matches
        {"D:\\Мои\\Установка.exe", "Установка."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetupCaption(c.setupPath), std::string("Создание дистрибутива: ") + c.shown);
}

// The cases fix the position: 25% of 400 gives 100, 24.99996% still gives 100 but 24.99994% gives
// 99, and 33.3333% of 300 gives 99. The position never moves back (150 stays at 25%), never passes
// the maximum (250% gives 400), and a zero maximum stays 0.
TEST(SetupProgressTest, BarShowsThePartOfItsMaximumTheProgressStandsFor) {
    EXPECT_EQ(SetupProgressMaximum(3, true), 400);
    EXPECT_EQ(SetupProgressMaximum(3, false), 300);
    EXPECT_EQ(SetupProgressMaximum(0, true), 100);
    const struct {
        int position, maximum;
        double progress;
        int next;
    } cases[] = {
        {0, 400, 0, 0},        {0, 400, 25, 100},   {0, 400, 24.99996, 100}, {0, 400, 24.99994, 99},
        {0, 300, 33.3333, 99}, {150, 400, 25, 150},  // never back
        {0, 400, 100, 400},    {0, 400, 250, 400},  {400, 400, 0, 400},      {0, 0, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextProgressPosition(c.position, c.maximum, c.progress), c.next)
            << c.position << " at " << c.progress << "% of " << c.maximum;
}

TEST_F(SetupAssemblyTest, OneUpdateFillsTheBarEntryByEntryAndMakeSfxKeepsItFull) {
    struct Event {
        double progress;
        TZAProcessOperation operation;
        TZAProgressPhase phase;
        bool operator==(const Event& o) const {
            return progress == o.progress && operation == o.operation && phase == o.phase;
        }
    };
    const std::vector<std::string> files = {
        MakeFile(filesFolder(), "readme.txt", "read me"),
        MakeFile(filesFolder(), "big.bin", NoiseBytes(2 * 1572864, 6)),  // two blocks
        MakeFile(filesFolder(), "empty.dat", ""),                        // no block
        MakeFile(filesFolder(), "alpha.txt", "alpha"),
    };
    // parcelo.ini and four files: one update of five entries, each a fifth of the bar.
    const std::vector<Event> update = {
        {0, poAdd, ppStart},    {0, poAdd, ppProcess},  {20, poAdd, ppProcess},
        {40, poAdd, ppProcess}, {50, poAdd, ppProcess}, {80, poAdd, ppProcess},
        {100, poAdd, ppEnd},
    };
    // Each position is the progress applied to 400: 20% gives 80, 50% gives 200 and 80% gives 320.
    const std::vector<int> bar = {0, 0, 80, 160, 200, 320, 400};
    for (int jobs : {1, 3}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        TSetupArchiver archiver(jobs);
        TFakeWindow window(archiver);
        std::vector<Event> events;
        std::vector<int> positions;
        int position = 0;
        archiver.OnOverallProgress = [&](TZABaseArchiver&, double progress,
                                         TZAProcessOperation operation, TZAProgressPhase phase,
                                         bool&) {
            events.push_back({progress, operation, phase});
            position = NextProgressPosition(position, window.maximum, progress);
            positions.push_back(position);
        };
        TSetupAssembly(archiver, window).Run(Job(files, false));
        ASSERT_EQ(window.maximum, 400);
        // More events follow the update; they belong to MakeSFX.
        ASSERT_GT(events.size(), update.size());
        EXPECT_EQ(std::vector<Event>(events.begin(), events.begin() + update.size()), update);
        EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + bar.size()), bar);
        // MakeSFX follows with its own percentages; the full bar stays full.
        for (size_t i = update.size(); i < events.size(); ++i) {
            EXPECT_EQ(events[i].operation, poMakeSFX);
            EXPECT_EQ(positions[i], 400);
        }
    }
}

TEST_F(SetupAssemblyTest, ACancelFromAProgressHandlerFailsTheBuild) {
    struct Case {
        const char* what;
        int overallEvent;  // cancel at this overall event (from 1); 0: never
        int fileEvent;     // cancel at this file event (from 1); 0: never
    };
    const Case cases[] = {
        {"when the update starts", 1, 0},
        {"in the middle of a file", 4, 0},
        {"when the third entry starts", 0, 5},
    };
    const std::vector<std::string> files = {
        MakeFile(filesFolder(), "a.txt", "a"),
        MakeFile(filesFolder(), "big.bin", NoiseBytes(2500000, 7)),
        MakeFile(filesFolder(), "c.txt", "c"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int overall = 0, file = 0;
        // cancel is set only on the chosen event and left false on all others.
        archiver_.OnOverallProgress = [&](TZABaseArchiver&, double, TZAProcessOperation,
                                          TZAProgressPhase,
                                          bool& cancel) { cancel = ++overall == c.overallEvent; };
        archiver_.OnFileProgress = [&](TZABaseArchiver&, const std::string&, double,
                                       TZAProcessOperation, TZAProgressPhase,
                                       bool& cancel) { cancel = ++file == c.fileEvent; };
        const TSetupJob job = Job(files, true);
        try {
            TSetupAssembly(archiver_, window_).Run(job);
            ADD_FAILURE() << "no error";
        } catch (const ESetupError& error) {
            EXPECT_EQ(error.Kind, TSetupErrorKind::kCancelled);
            EXPECT_EQ(error.what(), LocalText("Создание дистрибутива отменено!"));
        }
        EXPECT_FALSE(platform::FileExists(job.setupPath));
        EXPECT_FALSE(archiver_.Active());
        EXPECT_FALSE(platform::FolderExists(TemporaryFolder()));
        // The caller's handlers are the caller's again.
        const int before = overall;
        bool cancel = false;
        archiver_.OnOverallProgress(archiver_, 0, poAdd, ppStart, cancel);
        EXPECT_EQ(overall, before + 1);
    }
}

TEST(SetupArchiverTest, SettingsAreTheBuildersDesignTimeOnes) {
    TZipArchiver archiver("Archiver");
    ApplySetupArchiverSettings(archiver);
    EXPECT_EQ(archiver.CompressionLevel(), clMax);
    EXPECT_EQ(archiver.CompressionMode(), 9);
    EXPECT_EQ(archiver.CompressionMethod(), 8);
    EXPECT_EQ(archiver.Options.StorePath, spNoPath);
    EXPECT_EQ(archiver.Options.ShareMode, smShareCompat);
    EXPECT_TRUE(archiver.Options.FlushBuffers);
    EXPECT_TRUE(archiver.Options.OEMFileNames);
    EXPECT_EQ(archiver.SpanningMode(), smNone);
    EXPECT_EQ(archiver.Zip64Mode(), zmDisabled);
    EXPECT_FALSE(archiver.InMemory());
    EXPECT_FALSE(archiver.ExtractCorruptedFiles);
    // Everything else keeps the component's defaults.
    EXPECT_TRUE(archiver.Options.Recurse);
    EXPECT_EQ(archiver.Options.OverwriteMode, omAlways);
    EXPECT_TRUE(archiver.TempDir.empty());
}

}  // namespace
}  // namespace parcelo::builder
