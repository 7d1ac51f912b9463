// The number of compression jobs, and with more than one the compressor that works ahead of an
// update on threads of its own. Kept apart from the rest of the component: only a program that
// sets it links the threads.
#include <algorithm>
#include <thread>

#include "archive/archiver.h"
#include "archive/update/parallel_compressor.h"

namespace parcelo {

void TZABaseArchiver::SetCompressionJobs(int jobs) {
    FCompressionJobs = jobs < 1 ? 1 : jobs;
    FCompressAhead = FCompressionJobs > 1 ? MakeParallelCompressor : nullptr;
}

int TZABaseArchiver::DefaultCompressionJobs() {
    // Each job holds a few blocks of memory: past this many, more cores buy little on one
    // disk and the memory would keep growing with the machine.
    constexpr unsigned kMostJobs = 16;
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(std::min(processors, kMostJobs));
}

}  // namespace parcelo
