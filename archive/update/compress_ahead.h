// Compressing ahead: the entries an update writes anew are read and compressed before the
// update reaches them (on other threads), while the update itself still writes them, raises
// their events and commits them one after another in list order, on the caller's thread.
//
// The update engine sees only this interface; the threads live in parallel_compressor.cpp,
// which a program links only when it asks for more than one compression job
// (TZABaseArchiver::SetCompressionJobs), so the installers that never compress carry none
// of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/types.h"
#include "archive/format/dir_item.h"
#include "archive/streams/stream.h"
#include "archive/update/compress_entry.h"

namespace parcelo {

// One entry to compress ahead: what CompressEntry reads of the entry, and how its source is
// opened.
struct TZACompressJob {
    std::string SourceFileName;
    uint16_t Method = 0;      // 8 deflate, 0 stored
    uint8_t PendingMode = 0;  // deflate level
    uint16_t OpenMode = 0;    // platform open mode of the source (read, with share flags)
    int64_t SizeFound = -1;   // the source's size when the selection found it; -1 unknown

    bool operator==(const TZACompressJob& other) const {
        return SourceFileName == other.SourceFileName && Method == other.Method &&
               PendingMode == other.PendingMode && OpenMode == other.OpenMode &&
               SizeFound == other.SizeFound;
    }
};

// Sources smaller than this, by the size the selection found, go to the workers in groups of
// consecutive ones: handing one alone to another thread and its result back costs more than
// deflating it, a group pays for the hand-off once.
constexpr int64_t kSmallestSourceAlone = 16 * 1024;
// A group ends after this many source bytes or files, whichever comes first: big enough to
// pay for its hand-off many times over, small enough to keep both the memory it holds and the
// caller's wait for its first entry short.
constexpr int64_t kGroupSourceBytes = 128 * 1024;
constexpr size_t kGroupFiles = 64;

inline bool GoesInGroup(const TZACompressJob& job) {
    return job.SizeFound >= 0 && job.SizeFound < kSmallestSourceAlone;
}

// One past the last job of the hand-off that starts at job `first`: a group of small sources,
// or the job alone. `open` tells whether a group ended only because the list did, so that
// jobs added to the list later would still belong to it.
template <typename Jobs>
size_t HandOffEnd(const Jobs& jobs, size_t first, bool* open = nullptr) {
    size_t end = first + 1;
    if (open) *open = false;
    if (!GoesInGroup(jobs[first])) return end;
    int64_t bytes = jobs[first].SizeFound;
    while (end < jobs.size() && end - first < kGroupFiles && bytes < kGroupSourceBytes &&
           GoesInGroup(jobs[end]))
        bytes += jobs[end++].SizeFound;
    if (open) *open = end == jobs.size() && end - first < kGroupFiles && bytes < kGroupSourceBytes;
    return end;
}

class TZACompressAhead {
  public:
    virtual ~TZACompressAhead() = default;

    // Job `job`'s source size once its source is open; nothing when it could not be opened
    // ahead (another thread's open may fail where the caller's would not: the caller then
    // does the entry itself, as with one job). Jobs before `job` are forgotten.
    virtual std::optional<int64_t> SourceSize(size_t job) = 0;

    // Writes job `job`'s data into `archive` at its position exactly as CompressEntry would
    // have from the same source: the same observer calls with the same values, the same
    // bytes, the same results recorded in `entry`, the same exceptions after the same calls.
    // Only after SourceSize(job) gave a size.
    virtual bool WriteData(size_t job, TZAStream& archive, TDirItem& entry,
                           const TZACompressRun& run) = 0;

    // Forgets everything done for jobs from `job` on, closes their sources and takes no job
    // until Restart: before a failure question, so that while it is asked no file after the
    // failed one is open, as with one job.
    virtual void Hold(size_t job) = 0;

    // Hold, then does the jobs from `job` on again, reading their sources anew: after a
    // failure question, the files are read after the answer, as one job would read them.
    virtual void Restart(size_t job) = 0;

    // For a list made with more to come: puts `job` behind the others.
    virtual void AddJob(const TZACompressJob& job) = 0;
    // For a list made with more to come: no job will be added any more (until then a group
    // of small sources at the end of the list waits for the sources that may join it).
    virtual void EndJobs() = 0;
};

// Makes the compressor for `jobs` with up to `threads` threads; null when no thread could be
// started. `componentName` begins its error messages; with zmDisabled, a source of 4 GiB or
// more is opened but not compressed (its entry is refused before any data). With `moreJobs`,
// jobs are added to the list later (AddJob) until EndJobs.
using TZACompressAheadFactory = std::unique_ptr<TZACompressAhead> (*)(
    std::vector<TZACompressJob> jobs, int threads, std::string componentName, TZip64Mode zip64Mode,
    bool moreJobs);

// Compression started while a batch's files are still being chosen, so that reading and
// compressing them overlaps the folder walk: the jobs handed to it so far, in the order the
// update will write them. The update takes it over when its own list of jobs turns out the
// same; otherwise it is dropped and the update compresses as usual.
struct TZAEarlyCompression {
    std::vector<TZACompressJob> Jobs;
    std::unique_ptr<TZACompressAhead> Ahead;  // null until the jobs make two hand-offs
    bool Spoiled = false;  // the batch did something the update's list cannot match
};

}  // namespace parcelo
