// Compressing with several jobs: the archive bytes, every event with its values and order,
// the failure questions and their answers, Cancel and Abort come out exactly as with one job,
// over a table of sources (empty, one byte, one block, exactly one block, many blocks,
// incompressible, stored, a source that cannot be opened), with the small ones handed to the
// workers one by one or in groups. Every test runs twice: compressing from the update's start,
// and from the moment each entry is chosen (CompressWhileAdding), taken over by the update.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archive/update/parallel_compressor.h"
#include "platform/files.h"
#include "tests/archive/update/update_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {
namespace {

constexpr size_t kBlock9 = 0x180000;  // the block of modes 7 to 9

// "%.17g": a percentage as the event gave it, to the last bit.
std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The parallel compressor, counting how it is asked for: with jobs still to come (while
// entries are chosen) or with the update's whole list.
struct TCompressorCount {
    static inline int early = 0;
    static inline int whole = 0;
    static std::unique_ptr<TZACompressAhead> Make(std::vector<TZACompressJob> jobs, int threads,
                                                  std::string name, TZip64Mode zip64Mode,
                                                  bool moreJobs) {
        ++(moreJobs ? early : whole);
        return MakeParallelCompressor(std::move(jobs), threads, std::move(name), zip64Mode,
                                      moreJobs);
    }
};

class TCountingArchiver : public TUpdateArchiver {
  public:
    void CountCompressors() {
        if (FCompressAhead) FCompressAhead = TCompressorCount::Make;
    }
};

// The parameter: whether entries are compressed while they are chosen.
class ParallelUpdateTest : public ::testing::TestWithParam<bool> {
  protected:
    struct TSource {
        std::string name;
        Bytes bytes;
        uint8_t mode;
        bool missing;        // named but not there when the update opens it
        int64_t found = -1;  // the size the selection reports, when not the true one
    };

    ParallelUpdateTest() { platform::CreateFolders(folder_ / "src/"); }

    std::string SourcePath(const std::string& name) const { return folder_ / ("src/" + name); }

    // The table: every kind of source, the missing one in the middle of the list.
    std::vector<TSource> Sources() const {
        return {
            {"empty.dat", {}, 9, false},
            {"one.bin", {'x'}, 9, false},
            {"small.txt", MakeData(1000, 1), 9, false},
            {"missing.bin", MakeData(5000, 2), 9, true},
            {"block.txt", MakeData(kBlock9, 3), 9, false},
            {"many.txt", MakeData(3 * kBlock9 + 12345, 4), 9, false},
            {"noise.bin", MakeData(2 * kBlock9 + 1, 5, true), 9, false},
            {"fast.txt", MakeData(1200000, 6), 1, false},  // 512 KiB blocks
            {"stored.bin", MakeData(1100000, 7), 0, false},
            {"last.txt", MakeData(300, 8), 6, false},
        };
    }

    // Enough small sources for the workers to take several groups: one missing in the middle
    // of the second group, one that has grown past a group's size since it was found, and a
    // large one between groups.
    std::vector<TSource> ManySmall() const {
        std::vector<TSource> sources;
        for (uint32_t i = 0; i < 200; ++i) {
            const size_t size = i % 50 == 0 ? 0 : (i * 37) % 3000 + 1;
            sources.push_back({"s" + std::to_string(i) + ".txt", MakeData(size, i),
                               static_cast<uint8_t>(i % 10 == 3 ? 0 : 9), false});
        }
        sources[kMissing].missing = true;
        sources[100].bytes = MakeData(2 * kBlock9 + 7, 100);
        sources[100].found = 500;
        sources[150].bytes = MakeData(kBlock9 + 5, 150);
        return sources;
    }
    static constexpr size_t kMissing = 70;

    void WriteSources(const std::vector<TSource>& sources) {
        for (const TSource& s : sources) {
            if (s.missing)
                platform::RemoveFile(SourcePath(s.name));
            else
                WriteFileBytes(SourcePath(s.name), s.bytes);
        }
    }

    // Adds `sources` in one batch to the archive `archive` (made anew unless `existing`) with
    // `jobs` jobs; every event and question goes into `log`. `onEvent` runs at each logged
    // event with its number (from 1) and may answer Cancel; `answer` answers the questions.
    void AddAll(const std::string& archive, const std::vector<TSource>& sources, int jobs,
                std::vector<std::string>& log, bool existing = false,
                std::function<bool(size_t)> onEvent = {},
                std::function<TZAAction(size_t)> answer = {}) {
        TCountingArchiver a;
        a.FileName = archive;
        a.TempDir = folder_.Path();
        a.SetCompressionJobs(jobs);
        a.SetCompressWhileAdding(GetParam());
        a.CountCompressors();
        auto event = [&](const std::string& line) {
            log.push_back(line);
            return onEvent && onEvent(log.size());
        };
        a.OnOverallProgress = [&](TZABaseArchiver&, double progress, TZAProcessOperation op,
                                  TZAProgressPhase phase, bool& cancel) {
            cancel = event("overall " + Exact(progress) + " " + std::to_string(op) + " " +
                           std::to_string(phase));
        };
        a.OnFileProgress = [&](TZABaseArchiver&, const std::string& name, double progress,
                               TZAProcessOperation op, TZAProgressPhase phase, bool& cancel) {
            cancel = event("file " + name + " " + Exact(progress) + " " + std::to_string(op) + " " +
                           std::to_string(phase));
        };
        size_t questions = 0;
        a.OnProcessFileFailure = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation,
                                     int32_t native, int32_t, const std::string& message,
                                     TZAAction& action) {
            event("question " + name + " " + std::to_string(native) + " " + message);
            action = answer ? answer(++questions) : fxaIgnore;
        };
        if (existing)
            a.Open();
        else
            a.Open(kZAModeCreate);
        std::vector<TNewEntry> entries;
        for (const TSource& s : sources) {
            const int64_t found = !sizesFound_   ? -1
                                  : s.found >= 0 ? s.found
                                                 : static_cast<int64_t>(s.bytes.size());
            entries.push_back({SourcePath(s.name), s.name, s.mode, false, found});
        }
        a.AddEntries(entries);
        a.Close();
    }

    TTempFolder folder_;
    // The entries carry the sizes a search found, so the small ones go in groups.
    bool sizesFound_ = false;
};

TEST_P(ParallelUpdateTest, AnyNumberOfJobsGivesTheBytesAndEventsOfOne) {
    const std::vector<TSource> sources = Sources();
    WriteSources(sources);
    std::vector<std::string> oneLog;
    AddAll(folder_ / "1.zip", sources, 1, oneLog);
    const Bytes one = ReadFileBytes(folder_ / "1.zip");

    // The one job's archive: every source but the missing one, which was asked about once.
    std::vector<std::string> names;
    const TReadBack back = ReadArchive(folder_ / "1.zip");
    for (const TDirItem& e : back.Entries) {
        names.push_back(e.StoredName);
        const auto it = std::find_if(sources.begin(), sources.end(),
                                     [&](const TSource& s) { return e.StoredName == s.name; });
        ASSERT_NE(it, sources.end());
        bool ok = false;
        EXPECT_EQ(UnpackEntry(folder_ / "1.zip", e, back.DirStart, &ok), it->bytes) << it->name;
        EXPECT_TRUE(ok) << it->name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"empty.dat", "one.bin", "small.txt", "block.txt",
                                               "many.txt", "noise.bin", "fast.txt", "stored.bin",
                                               "last.txt"}));
    EXPECT_EQ(std::count_if(oneLog.begin(), oneLog.end(),
                            [](const std::string& l) { return l.rfind("question ", 0) == 0; }),
              1);

    // Sizes found or not: small sources handed over in a group among the others, or each
    // alone.
    for (const bool found : {false, true}) {
        sizesFound_ = found;
        for (int jobs : {2, 8}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + (found ? ", sizes found" : ""));
            std::vector<std::string> log;
            const std::string archive = folder_ / (std::to_string(jobs) + ".zip");
            AddAll(archive, sources, jobs, log);
            EXPECT_EQ(ReadFileBytes(archive), one);
            EXPECT_EQ(log, oneLog);
        }
    }
}

TEST_P(ParallelUpdateTest, RetriedAndIgnoredFilesAreReadAfterTheAnswer) {
    // The missing file comes back while the question is asked: Retry writes it as it is now;
    // the file after an ignored one is read after the answer too.
    std::vector<TSource> sources = Sources();
    WriteSources(sources);
    const std::string missing = SourcePath("missing.bin");
    const std::string next = SourcePath("block.txt");
    const Bytes changed = MakeData(kBlock9, 33);
    const std::vector<TZAAction> answers[] = {{fxaRetry, fxaRetry}, {fxaRetry, fxaIgnore}};
    for (const auto& answerList : answers) {
        std::vector<std::string> oneLog;
        for (int jobs : {1, 2, 8}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs));
            WriteSources(sources);
            std::vector<std::string> log;
            const std::string archive = folder_ / ("r" + std::to_string(jobs) + ".zip");
            AddAll(archive, sources, jobs, log, false, {}, [&](size_t question) {
                if (question == 2 && answerList[1] == fxaRetry) {
                    WriteFileBytes(missing, sources[3].bytes);
                }
                WriteFileBytes(next, changed);  // changed while the question is open
                return answerList[question - 1];
            });
            if (jobs == 1) {
                oneLog = log;
                const Bytes bytes = ReadFileBytes(archive);
                ASSERT_FALSE(bytes.empty());
            } else {
                EXPECT_EQ(log, oneLog);
                EXPECT_EQ(ReadFileBytes(archive), ReadFileBytes(folder_ / "r1.zip"));
            }
            const TReadBack back = ReadArchive(archive);
            for (const TDirItem& e : back.Entries) {
                if (e.StoredName == "block.txt") {
                    EXPECT_EQ(UnpackEntry(archive, e, back.DirStart), changed);
                }
            }
        }
    }
}

TEST_P(ParallelUpdateTest, CancelAndAbortLeaveTheArchiveAsItWas) {
    const std::vector<TSource> sources = Sources();
    WriteSources(sources);
    // An archive of two entries to add to.
    const std::vector<TSource> first = {{"old1.txt", MakeData(4000, 20), 9, false},
                                        {"old2.txt", MakeData(900000, 21), 9, false}};
    WriteSources(first);
    const std::string archive = folder_ / "a.zip";
    std::vector<std::string> ignored;
    AddAll(archive, first, 1, ignored);
    const Bytes before = ReadFileBytes(archive);

    // How many events one job raises: Cancel is tried at points spread over all of them.
    std::vector<std::string> full;
    const std::string copy = folder_ / "copy.zip";
    WriteFileBytes(copy, before);
    AddAll(copy, sources, 1, full, true);
    ASSERT_GT(full.size(), 20u);
    for (int jobs : {1, 2, 8}) {
        for (size_t at :
             {size_t{1}, size_t{2}, full.size() / 3, full.size() / 2, full.size() - 2}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", cancel at event " +
                         std::to_string(at));
            std::vector<std::string> log;
            AddAll(archive, sources, jobs, log, true, [&](size_t n) { return n == at; });
            EXPECT_EQ(ReadFileBytes(archive), before);
            EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + at),
                      std::vector<std::string>(full.begin(), full.begin() + at));
        }
        SCOPED_TRACE("jobs " + std::to_string(jobs) + ", abort");
        std::vector<std::string> log;
        AddAll(archive, sources, jobs, log, true, {}, [](size_t) { return fxaAbort; });
        EXPECT_EQ(ReadFileBytes(archive), before);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().rfind("question ", 0), 0u) << "events after the Abort";
    }
    EXPECT_TRUE(platform::FileExists(archive));
}

TEST_P(ParallelUpdateTest, SmallFilesInGroupsAnswerAndCancelAsOneJob) {
    // The answers to the missing file's question, and the event at which Cancel is given (0:
    // none). While the question is open a later file of the same group changes, and Retry
    // finds the missing file back: both must be read after the answer.
    struct TCase {
        const char* what;
        TZAAction answer;
        double cancelAt;  // the fraction of one job's events
    };
    const TCase cases[] = {
        {"ignore", fxaIgnore, 0},
        {"retry", fxaRetry, 0},
        {"abort", fxaAbort, 0},
        {"cancel in the first group", fxaIgnore, 0.02},
        {"cancel near the missing file", fxaIgnore, 0.3},
        {"cancel after the grown file", fxaIgnore, 0.7},
    };
    sizesFound_ = true;
    const std::vector<TSource> sources = ManySmall();
    const std::vector<TSource> first = {{"old.txt", MakeData(4000, 20), 9, false}};
    WriteSources(first);
    const std::string archive = folder_ / "a.zip";
    std::vector<std::string> ignored;
    AddAll(archive, first, 1, ignored);
    const Bytes before = ReadFileBytes(archive);
    const std::string later = SourcePath(sources[kMissing + 10].name);
    const Bytes changed = MakeData(1500, 77);

    std::vector<std::string> full;
    WriteSources(sources);
    AddAll(folder_ / "full.zip", sources, 1, full);
    ASSERT_GT(full.size(), 800u);
    for (const TCase& c : cases) {
        std::vector<std::string> oneLog;
        Bytes oneBytes;
        const auto at = static_cast<size_t>(c.cancelAt * static_cast<double>(full.size()));
        for (int jobs : {1, 2, 8}) {
            SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
            WriteSources(sources);
            WriteFileBytes(archive, before);
            std::vector<std::string> log;
            AddAll(
                archive, sources, jobs, log, true, [&](size_t n) { return n == at; },
                [&](size_t) {
                    WriteFileBytes(later, changed);
                    if (c.answer == fxaRetry)
                        WriteFileBytes(SourcePath(sources[kMissing].name), sources[kMissing].bytes);
                    return c.answer;
                });
            const Bytes bytes = ReadFileBytes(archive);
            if (jobs == 1) {
                oneLog = log;
                oneBytes = bytes;
            } else {
                EXPECT_EQ(log, oneLog);
                EXPECT_EQ(bytes, oneBytes);
            }
            if (c.answer == fxaAbort || at != 0) {
                EXPECT_EQ(bytes, before);
                continue;
            }
            const TReadBack back = ReadArchive(archive);
            EXPECT_EQ(back.Entries.size(), sources.size() + (c.answer == fxaRetry ? 1 : 0));
            for (const TDirItem& e : back.Entries) {
                const auto it = std::find_if(sources.begin(), sources.end(), [&](const TSource& s) {
                    return e.StoredName == s.name;
                });
                if (it == sources.end()) continue;
                const Bytes expected =
                    it->name == sources[kMissing + 10].name ? changed : it->bytes;
                EXPECT_EQ(UnpackEntry(archive, e, back.DirStart), expected) << it->name;
            }
        }
    }
}

TEST_P(ParallelUpdateTest, WorkStartedWhileChoosingIsTakenOverOnlyForTheUpdatesOwnList) {
    if (!GetParam()) GTEST_SKIP() << "nothing is compressed while choosing";
    sizesFound_ = true;
    std::vector<TSource> sources = ManySmall();
    sources[kMissing].missing = false;
    WriteSources(sources);
    const std::vector<TSource> first = {{"old.txt", MakeData(4000, 20), 9, false}};
    WriteSources(first);
    std::vector<std::string> ignored;
    AddAll(folder_ / "base.zip", first, 1, ignored);
    std::vector<TNewEntry> entries;
    for (const TSource& s : sources)
        entries.push_back(
            {SourcePath(s.name), s.name, s.mode, false, static_cast<int64_t>(s.bytes.size())});
    const std::vector<TNewEntry> front(entries.begin(), entries.begin() + 100);
    const std::vector<TNewEntry> back(entries.begin() + 100, entries.end());

    // Each batch adds to the one-entry archive; `early` and `whole`: the compressors it asks
    // for while choosing and for the update's own list.
    struct TCase {
        const char* what;
        std::function<void(TCountingArchiver&)> batch;
        int early, whole;
    };
    const TCase cases[] = {
        {"new entries", [&](TCountingArchiver& a) { a.AddEntries(entries); }, 1, 0},
        {"new entries in several Adds",
         [&](TCountingArchiver& a) {
             a.BeginUpdate();
             a.AddEntries(front);
             a.AddEntries(back);
             a.EndUpdate();
         },
         1, 0},
        {"an entry replaced in between: written where it stands, ahead of the new ones",
         [&](TCountingArchiver& a) {
             a.BeginUpdate();
             a.AddEntries(front);
             a.ReplaceWith(0, SourcePath(sources[3].name));
             a.AddEntries(back);
             a.EndUpdate();
         },
         1, 1},
        {"sharing changed before the update",
         [&](TCountingArchiver& a) {
             a.BeginUpdate();
             a.AddEntries(entries);
             a.Options.ShareMode = smShareExclusive;
             a.EndUpdate();
         },
         1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes made[2];
        for (int jobs : {1, 2}) {
            const std::string archive = folder_ / ("j" + std::to_string(jobs) + ".zip");
            WriteFileBytes(archive, ReadFileBytes(folder_ / "base.zip"));
            TCompressorCount::early = TCompressorCount::whole = 0;
            TCountingArchiver a;
            a.FileName = archive;
            a.TempDir = folder_.Path();
            a.SetCompressionJobs(jobs);
            a.SetCompressWhileAdding(true);
            a.CountCompressors();
            a.Open();
            c.batch(a);
            a.Close();
            made[jobs - 1] = ReadFileBytes(archive);
        }
        EXPECT_EQ(TCompressorCount::early, c.early);
        EXPECT_EQ(TCompressorCount::whole, c.whole);
        EXPECT_EQ(made[1], made[0]);
        EXPECT_EQ(ReadArchive(folder_ / "j2.zip").Entries.size(), sources.size() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(WhileChoosing, ParallelUpdateTest, ::testing::Bool());

}  // namespace
}  // namespace parcelo::testing
