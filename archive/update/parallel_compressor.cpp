#include "archive/update/parallel_compressor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "archive/format/zip_format.h"
#include "archive/streams/file_stream.h"
#include "platform/interrupt.h"

namespace parcelo {
namespace {

// Compressed bytes that may wait for the caller, per thread: four of the largest blocks.
constexpr size_t kBudgetPerThread = 4 * 0x180000;
// Jobs a thread may take ahead of the one the caller is writing; a source of a group counts
// as 1 / kGroupFiles of a job. Enough small sources for the workers to keep busy while the
// files are still being chosen (compressed small files are far below the budget).
constexpr size_t kJobsAheadPerThread = 128;

// One block of an entry as CompressEntry made it.
struct TBlock {
    int64_t readBefore = 0;     // source bytes before it: what the observer was told
    std::vector<uint8_t> data;  // its compressed bytes
    bool failed = false;        // CompressEntry failed inside it: its data is not to be written
};

// A stream CompressEntry only writes to.
class TSinkStream : public TZAStream {
  public:
    size_t Read(void*, size_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Position() override { return 0; }
    int64_t Size() override { return 0; }
    void Truncate(int64_t) override {}
    void Flush() override {}
};

// What the workers made of one job, waiting for the caller.
struct TSlot {
    enum class TState { Opening, Open, OpenFailed };
    TState state = TState::Opening;
    int64_t size = 0;
    // Made and not yet taken, in order: a few at most (the budget), so taking the first
    // moves the rest; a deque would cost two allocations for every small file's slot.
    std::vector<TBlock> blocks;
    bool finished = false;     // no more blocks will come
    std::exception_ptr error;  // CompressEntry's exception: in the last block, or before any
    uint32_t crc = 0;
    bool dropped = false;  // the caller no longer wants it (done, skipped or restarted)
};

// A job of a group, done by a worker and not yet handed to the caller: the group's jobs go
// over together, under one lock and one wake-up.
struct TMade {
    size_t job;
    std::shared_ptr<TSlot> slot;
    TSlot result;
};

size_t BytesOf(const std::vector<TBlock>& blocks) {
    size_t bytes = 0;
    for (const TBlock& block : blocks) bytes += block.data.size();
    return bytes;
}

class TParallelCompressor final : public TZACompressAhead {
  public:
    TParallelCompressor(std::vector<TZACompressJob> jobs, int threads, std::string componentName,
                        TZip64Mode zip64Mode, bool moreJobs)
        : jobs_(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end())),
          componentName_(std::move(componentName)),
          zip64Mode_(zip64Mode),
          budget_(kBudgetPerThread * static_cast<size_t>(threads)),
          ahead_(kJobsAheadPerThread * kGroupFiles * static_cast<size_t>(threads)) {
        weight_.reserve(jobs_.size() + 1);
        weight_.push_back(0);
        for (const TZACompressJob& job : jobs_) weight_.push_back(weight_.back() + WeightOf(job));
        moreJobs_ = moreJobs;
        // While jobs still come, the caller is busy choosing them: one thread fewer leaves it
        // a processor of its own. EndJobs starts the last one.
        threadsWanted_ = threads;
        StartThreads(moreJobs && threads > 1 ? threads - 1 : threads);
    }

    ~TParallelCompressor() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        forWorkers_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    bool Started() const { return !threads_.empty(); }

    std::optional<int64_t> SourceSize(size_t job) override {
        std::unique_lock<std::mutex> lock(mutex_);
        MoveHead(job);
        forCaller_.wait(lock, [&] {
            const auto it = slots_.find(job);
            return alive_ == 0 ||
                   (it != slots_.end() && it->second->state != TSlot::TState::Opening);
        });
        const auto it = slots_.find(job);
        if (it == slots_.end() || it->second->state != TSlot::TState::Open) {
            DropSlot(job);
            return std::nullopt;
        }
        return it->second->size;
    }

    bool WriteData(size_t job, TZAStream& archive, TDirItem& entry,
                   const TZACompressRun& run) override {
        std::shared_ptr<TSlot> slot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot = slots_.at(job);
        }
        const int64_t size = slot->size;
        int64_t written = 0;
        for (;;) {
            TBlock block;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                forCaller_.wait(lock, [&] { return !slot->blocks.empty() || slot->finished; });
                if (slot->blocks.empty()) break;
                block = std::move(slot->blocks.front());
                slot->blocks.erase(slot->blocks.begin());
                buffered_ -= block.data.size();
            }
            forWorkers_.notify_all();
            if (run.Observer && run.Observer->BeforeBlock(block.readBefore, size)) {
                DropSlotLocked(job);
                return false;
            }
            if (block.failed) {
                DropSlotLocked(job);
                std::rethrow_exception(slot->error);
            }
            if (archive.Write(block.data.data(), block.data.size()) != block.data.size()) {
                DropSlotLocked(job);
                throw ShortSourceError(size, block.readBefore, run, archive.WriteErrorText());
            }
            written += static_cast<int64_t>(block.data.size());
        }
        DropSlotLocked(job);
        if (slot->error) std::rethrow_exception(slot->error);
        RecordEntryData(entry, written, size, slot->crc, run);
        return true;
    }

    void Hold(size_t job) override {
        std::unique_lock<std::mutex> lock(mutex_);
        holding_ = true;
        while (!slots_.empty() && slots_.rbegin()->first >= job) DropSlot(slots_.rbegin()->first);
        // The workers let go of those sources: the user may change them while asked, and a
        // source opened without sharing (as Windows opens it) could not be opened again.
        forCaller_.wait(lock, [&] { return working_.lower_bound(job) == working_.end(); });
        next_ = std::min(next_, job);
        head_ = std::min(head_, job);
    }

    void Restart(size_t job) override {
        Hold(job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = false;
        }
        forWorkers_.notify_all();
    }

    void AddJob(const TZACompressJob& job) override {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(job);
            weight_.push_back(weight_.back() + WeightOf(job));
            // Most jobs only lengthen a group still open: the workers are woken by a job
            // handed over alone and every half group, which is sure to have closed a group
            // by its size or count once in a while, without going over the open group each
            // time.
            wake = !GoesInGroup(job) || (jobs_.size() - next_) % (kGroupFiles / 2) == 0;
        }
        if (wake) forWorkers_.notify_all();
    }

    void EndJobs() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            moreJobs_ = false;
        }
        forWorkers_.notify_all();
        StartThreads(threadsWanted_ - static_cast<int>(threads_.size()));
    }

  private:
    static size_t WeightOf(const TZACompressJob& job) { return GoesInGroup(job) ? 1 : kGroupFiles; }

    // Starts `count` more workers, or as many as the system gives.
    void StartThreads(int count) {
        // A stop request must reach the caller's thread, which polls for it and cancels; a
        // worker would only take it in passing.
        const platform::TInterruptsHeldBack heldBack;
        for (int i = 0; i < count; ++i) {
            try {
                std::lock_guard<std::mutex> lock(mutex_);
                threads_.emplace_back([this] { Work(); });
                ++alive_;
            } catch (const std::exception&) {
                break;
            }
        }
    }

    // Whether a worker may take the hand-off that starts at next_: it is within reach of the
    // caller, and complete (a group at the end of a list that may still grow waits for the
    // sources that would join it). Called under the lock.
    bool NextReady() const {
        if (holding_ || next_ >= jobs_.size() || weight_[next_] >= weight_[head_] + ahead_)
            return false;
        bool open = false;
        HandOffEnd(jobs_, next_, &open);
        return !open || !moreJobs_;
    }

    // How a job ended: CompressEntry's exception, or the CRC-32 of the source.
    struct TEnd {
        std::exception_ptr error;
        uint32_t crc = 0;
    };

    // What a worker hands CompressEntry: the output goes into the block being made, and each
    // block start queues the block before it. Cancels when the job's results are no longer
    // wanted.
    class TBlockSink : public TSinkStream, public TZACompressObserver {
      public:
        TBlockSink(TParallelCompressor& owner, size_t job, TSlot& slot)
            : owner_(owner), job_(job), slot_(slot) {}

        bool BeforeBlock(int64_t read, int64_t) override {
            if (started_ && !owner_.Queue(job_, slot_, std::move(block_), nullptr)) return true;
            block_ = TBlock{};
            block_.readBefore = read;
            started_ = true;
            return !owner_.Wanted(slot_);
        }
        size_t Write(const void* buffer, size_t count) override {
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            block_.data.insert(block_.data.end(), bytes, bytes + count);
            return count;
        }
        // Queues the last block, if one was started (failed when CompressEntry raised
        // `error`), and ends the job with `crc`.
        void Finish(std::exception_ptr error, uint32_t crc) {
            const TEnd end{std::move(error), crc};
            if (started_) {
                started_ = false;
                block_.failed = end.error != nullptr;
                owner_.Queue(job_, slot_, std::move(block_), &end);
            } else {
                owner_.Settle(slot_, [&] {
                    slot_.error = end.error;
                    slot_.crc = end.crc;
                    slot_.finished = true;
                });
            }
        }

      private:
        TParallelCompressor& owner_;
        size_t job_;
        TSlot& slot_;
        TBlock block_;
        bool started_ = false;
    };

    // A worker: takes the next hand-off (a job, or a group of small ones) while it is not too
    // far ahead of the caller, until stopped.
    void Work() {
        try {
            TZADeflatePump pump;
            std::vector<std::shared_ptr<TSlot>> slots;
            // The hand-off's jobs, copied: the list may grow (and move) while they are done.
            std::vector<TZACompressJob> taken;
            for (;;) {
                size_t first;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    forWorkers_.wait(lock, [&] { return stop_ || NextReady(); });
                    if (stop_) break;
                    first = next_;
                    next_ = HandOffEnd(jobs_, first);
                    slots.clear();
                    taken.clear();
                    for (size_t job = first; job < next_; ++job) {
                        slots.push_back(std::make_shared<TSlot>());
                        slots_[job] = slots.back();
                        working_.insert(job);
                        taken.push_back(jobs_[job]);
                    }
                }
                try {
                    if (GoesInGroup(taken.front()))
                        CompressGroup(first, taken, slots, pump);
                    else
                        Compress(first, taken.front(), *slots.front(), pump);
                } catch (...) {
                    // Out of memory: a job being streamed ends in that error; the caller does
                    // the ones not yet handed over itself, as with one job.
                    const std::exception_ptr error = std::current_exception();
                    for (const auto& slot : slots) {
                        Settle(*slot, [&] {
                            if (slot->state == TSlot::TState::Opening) {
                                slot->state = TSlot::TState::OpenFailed;
                            } else if (!slot->finished) {
                                slot->error = error;
                                slot->finished = true;
                            }
                        });
                    }
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);  // their sources are closed now
                    for (size_t job = first; job < first + slots.size(); ++job)
                        working_.erase(working_.find(job));
                }
                forCaller_.notify_all();
            }
        } catch (...) {
            // Out of memory for the bookkeeping: this thread stops; the others, or the
            // caller itself, do the rest.
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --alive_;
        }
        forCaller_.notify_all();
    }

    // Opens the source of `j`; false when it cannot be opened.
    static bool Open(const TZACompressJob& j, std::optional<TZAFileStream>& source, int64_t& size) {
        try {
            source.emplace(j.SourceFileName, j.OpenMode);
            size = source->SizeAtOpen();
            return true;
        } catch (...) {
            return false;
        }
    }

    // What CompressEntry is told for a source of `size` bytes.
    TZACompressRun RunFor(int64_t size, TZADeflatePump& pump, TZACompressObserver& observer) {
        TZACompressRun run;
        run.Pump = &pump;
        run.Zip64Mode = zmAuto;  // the caller records the sizes and makes the Zip64 checks
        run.ComponentName = componentName_;
        run.Observer = &observer;
        run.SourceSize = size;
        run.SourceAtStart = true;
        return run;
    }

    static TDirItem EntryFor(const TZACompressJob& j) {
        TDirItem entry;
        entry.SourceFileName = j.SourceFileName;
        entry.Method = j.Method;
        entry.PendingMode = j.PendingMode;
        return entry;
    }

    // Opens and compresses job `job` (`j`) into `slot`; failures go to the slot (only running
    // out of memory while queueing a block raises).
    void Compress(size_t job, const TZACompressJob& j, TSlot& slot, TZADeflatePump& pump) {
        std::optional<TZAFileStream> source;
        int64_t size = 0;
        if (!Open(j, source, size)) {
            Settle(slot, [&] { slot.state = TSlot::TState::OpenFailed; });
            return;
        }
        Stream(job, j, slot, source, size, pump);
    }

    // Compresses the open `source` of job `job` (`j`) into `slot` block by block, each block
    // handed over as it is made, within the budget.
    void Stream(size_t job, const TZACompressJob& j, TSlot& slot,
                std::optional<TZAFileStream>& source, int64_t size, TZADeflatePump& pump) {
        Settle(slot, [&] {
            slot.state = TSlot::TState::Open;
            slot.size = size;
        });
        // An entry that cannot be written without Zip64 is refused before its data.
        if (zip64Mode_ == zmDisabled && size >= int64_t{zip::kMarker32}) {
            Settle(slot, [&] { slot.finished = true; });
            return;
        }
        TDirItem entry = EntryFor(j);
        TBlockSink sink(*this, job, slot);
        const TZACompressRun run = RunFor(size, pump, sink);
        std::exception_ptr error;
        try {
            if (!CompressEntry(*source, sink, entry, run)) return;  // no longer wanted
        } catch (...) {
            error = std::current_exception();
        }
        source.reset();
        sink.Finish(std::move(error), entry.Crc32);
    }

    // Where a job of a group is compressed: every block kept until the group is handed over.
    class TKeepSink : public TSinkStream, public TZACompressObserver {
      public:
        explicit TKeepSink(std::vector<TBlock>& blocks) : blocks_(blocks) {}

        bool BeforeBlock(int64_t read, int64_t) override {
            blocks_.emplace_back().readBefore = read;
            return false;
        }
        size_t Write(const void* buffer, size_t count) override {
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            std::vector<uint8_t>& data = blocks_.back().data;
            data.insert(data.end(), bytes, bytes + count);
            return count;
        }

      private:
        std::vector<TBlock>& blocks_;
    };

    // Opens and compresses the group of jobs from `first` (`group`), one source after another,
    // and hands them to the caller together. A source that has grown past a group's size since
    // it was found is streamed like a large one, after the jobs before it are handed over, so
    // that what is held stays bounded.
    void CompressGroup(size_t first, const std::vector<TZACompressJob>& group,
                       const std::vector<std::shared_ptr<TSlot>>& slots, TZADeflatePump& pump) {
        std::vector<TMade> made;
        made.reserve(slots.size());
        int64_t madeBytes = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            const size_t job = first + i;
            if (!Wanted(*slots[i])) continue;  // held or restarted: the caller does not wait
            std::optional<TZAFileStream> source;
            int64_t size = 0;
            TMade m{job, slots[i], {}};
            if (!Open(group[i], source, size)) {
                m.result.state = TSlot::TState::OpenFailed;
                made.push_back(std::move(m));
                continue;
            }
            if (size > kGroupSourceBytes || madeBytes + size > 2 * kGroupSourceBytes) {
                HandOver(made);
                madeBytes = 0;
            }
            if (size > kGroupSourceBytes) {
                Stream(job, group[i], *slots[i], source, size, pump);
                continue;
            }
            m.result.state = TSlot::TState::Open;
            m.result.size = size;
            TDirItem entry = EntryFor(group[i]);
            TKeepSink sink(m.result.blocks);
            try {
                CompressEntry(*source, sink, entry, RunFor(size, pump, sink));
                m.result.crc = entry.Crc32;
            } catch (...) {
                m.result.error = std::current_exception();
                if (!m.result.blocks.empty()) m.result.blocks.back().failed = true;
            }
            m.result.finished = true;
            madeBytes += size;
            made.push_back(std::move(m));
        }
        HandOver(made);
    }

    // Hands the jobs in `made` to the caller, once the budget has room for them (or the caller
    // waits for the first of them), and empties `made`.
    void HandOver(std::vector<TMade>& made) {
        if (made.empty()) return;
        size_t bytes = 0;
        for (const TMade& m : made) bytes += BytesOf(m.result.blocks);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            forWorkers_.wait(lock, [&] {
                return stop_ || made.front().job <= head_ || buffered_ + bytes <= budget_ ||
                       std::all_of(made.begin(), made.end(),
                                   [](const TMade& m) { return m.slot->dropped; });
            });
            for (TMade& m : made) {
                if (m.slot->dropped) continue;
                buffered_ += BytesOf(m.result.blocks);
                *m.slot = std::move(m.result);
            }
        }
        forCaller_.notify_all();
        made.clear();
    }

    // Runs `change` on `slot` under the lock, unless the slot is no longer wanted.
    template <typename Change>
    void Settle(TSlot& slot, Change change) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (slot.dropped) return;
            change();
        }
        forCaller_.notify_all();
    }

    bool Wanted(const TSlot& slot) {
        std::lock_guard<std::mutex> lock(mutex_);
        return !stop_ && !slot.dropped;
    }

    // Hands `block` to the caller once the budget has room for it (the entry the caller is
    // writing may always hold one block); with `end`, it is the job's last. False when the
    // slot is no longer wanted.
    bool Queue(size_t job, TSlot& slot, TBlock block, const TEnd* end) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            forWorkers_.wait(lock, [&] {
                return stop_ || slot.dropped || buffered_ + block.data.size() <= budget_ ||
                       (job == head_ && slot.blocks.empty());
            });
            if (stop_ || slot.dropped) return false;
            buffered_ += block.data.size();
            slot.blocks.push_back(std::move(block));
            if (end) {
                slot.error = end->error;
                slot.crc = end->crc;
                slot.finished = true;
            }
        }
        forCaller_.notify_all();
        return true;
    }

    // The caller is at `job`: the results of earlier jobs are not wanted any more.
    // Called under the lock.
    void MoveHead(size_t job) {
        head_ = job;
        while (!slots_.empty() && slots_.begin()->first < job) DropSlot(slots_.begin()->first);
        forWorkers_.notify_all();
    }

    // Forgets job `job`'s results; its worker, if still at work, stops at its next block.
    // Called under the lock.
    void DropSlot(size_t job) {
        const auto it = slots_.find(job);
        if (it == slots_.end()) return;
        TSlot& slot = *it->second;
        for (const TBlock& block : slot.blocks) buffered_ -= block.data.size();
        slot.blocks.clear();
        slot.dropped = true;
        slots_.erase(it);
        forWorkers_.notify_all();
    }

    void DropSlotLocked(size_t job) {
        std::lock_guard<std::mutex> lock(mutex_);
        DropSlot(job);
    }

    // The jobs in list order; AddJob puts more behind them while moreJobs_.
    std::deque<TZACompressJob> jobs_;
    const std::string componentName_;
    const TZip64Mode zip64Mode_;
    const size_t budget_;
    const size_t ahead_;  // in weight_ units
    // weight_[j]: the weight of the jobs before job j, kGroupFiles for a job handed over
    // alone, 1 for a job of a group.
    std::vector<size_t> weight_;

    std::mutex mutex_;
    // Changes of the state below that the caller waits for (slots made, sources closed,
    // workers gone), and those the workers wait for (the caller moving on, slots dropped,
    // Hold and Restart, stop): neither wakes its own kind.
    std::condition_variable forCaller_;
    std::condition_variable forWorkers_;
    // Jobs taken and not yet done with by the caller, by job number.
    std::map<size_t, std::shared_ptr<TSlot>> slots_;
    size_t next_ = 0;      // the next job a worker takes
    size_t head_ = 0;      // the job the caller writes (or waits for)
    size_t buffered_ = 0;  // bytes in the queued blocks of all slots
    int alive_ = 0;        // workers running
    bool stop_ = false;
    bool holding_ = false;           // no job is taken from Hold to Restart
    bool moreJobs_ = false;          // AddJob may still put jobs behind the list
    std::multiset<size_t> working_;  // the jobs the workers are at (their sources open)
    std::vector<std::thread> threads_;
    int threadsWanted_ = 0;  // threads_ grows to this many once no more jobs come
};

}  // namespace

std::unique_ptr<TZACompressAhead> MakeParallelCompressor(std::vector<TZACompressJob> jobs,
                                                         int threads, std::string componentName,
                                                         TZip64Mode zip64Mode, bool moreJobs) {
    auto compressor = std::make_unique<TParallelCompressor>(
        std::move(jobs), threads, std::move(componentName), zip64Mode, moreJobs);
    if (!compressor->Started()) return nullptr;
    return compressor;
}

}  // namespace parcelo
