/*
 * Turns the per-block progress of compressing one entry into the host's file and overall progress
 * events, and reports a cancel from either handler.
 */
#include "archive/update/compress_progress.h"

namespace parcelo {

TZACompressProgress::TZACompressProgress(TZAHost& host, const TDirItem& entry,
                                         int32_t entriesFinished, int32_t entriesToWrite)
    : host_(host),
      entry_(entry),
      entriesFinished_(entriesFinished),
      entriesToWrite_(entriesToWrite) {}

// Example: read 50 of 200 gives share 0.25 and file progress 25; with entry 2 of 4 finished,
// overall is (0.25 + 2) / 4 × 100 = 56.25. A total of 0 reports 0.
bool TZACompressProgress::BeforeBlock(int64_t read, int64_t total) {
    // Percentages are worked out in long double, as the applications expect them.
    const long double share = total > 0 ? static_cast<long double>(read) / total : 0.0L;
    bool cancel = false;
    host_.DoFileProgress(entry_.SourceFileName, static_cast<double>(share * 100),
                         entry_.PendingOperation, ppProcess, cancel);
    // A cancel from the file handler skips the overall event.
    if (cancel) return true;
    const long double overall =
        entriesToWrite_ > 0 ? (share + entriesFinished_) / entriesToWrite_ * 100 : 0.0L;
    host_.DoOverallProgress(static_cast<double>(overall), entry_.PendingOperation, ppProcess,
                            cancel);
    return cancel;
}

}  // namespace parcelo
