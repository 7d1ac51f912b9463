// The threaded compressor behind TZACompressAhead: worker threads take the jobs in list order,
// each reading and compressing one entry at a time through CompressEntry (so the bytes are
// the ones one job makes), and hand its compressed blocks to the caller through a bounded
// queue. Small sources are taken in groups of consecutive ones (HandOffEnd) and handed over a
// group at a time, so that one hand-off pays for many files. The caller's thread replays them:
// it raises the events, writes the bytes and records the results. Workers never call an event
// handler and never touch the archive.
//
// Memory stays bounded whatever the file sizes: compressed blocks waiting for the caller take
// at most a fixed budget (four blocks' worth a thread; the entry the caller is writing may
// always hold one block or its group, so it never waits for the others), each worker holds one
// input and one output block or a group's worth of small results, and jobs are taken at most
// a few per thread ahead of the caller (or a few dozen groups of small ones).
//
// The list may also grow while the workers run (AddJob until EndJobs), so that compression
// starts while the files of a batch are still being chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/update/compress_ahead.h"

namespace parcelo {

// A TZACompressAheadFactory.
std::unique_ptr<TZACompressAhead> MakeParallelCompressor(std::vector<TZACompressJob> jobs,
                                                         int threads, std::string componentName,
                                                         TZip64Mode zip64Mode, bool moreJobs);

}  // namespace parcelo
