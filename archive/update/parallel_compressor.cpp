#include "archive/update/parallel_compressor.h"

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
// Jobs a thread may take ahead of the one the caller is writing.
constexpr size_t kJobsAheadPerThread = 4;

// One block of an entry as CompressEntry made it.
struct TBlock {
    int64_t readBefore = 0;     // source bytes before it: what the observer was told
    std::vector<uint8_t> data;  // its compressed bytes
    bool failed = false;        // CompressEntry failed inside it: its data is not to be written
};

// What the workers made of one job, waiting for the caller.
struct TSlot {
    enum class TState { Opening, Open, OpenFailed };
    TState state = TState::Opening;
    int64_t size = 0;
    std::deque<TBlock> blocks;  // made and not yet taken, in order
    bool finished = false;      // no more blocks will come
    std::exception_ptr error;   // CompressEntry's exception: in the last block, or before any
    uint32_t crc = 0;
    bool dropped = false;  // the caller no longer wants it (done, skipped or restarted)
};

class TParallelCompressor final : public TZACompressAhead {
  public:
    TParallelCompressor(std::vector<TZACompressJob> jobs, int threads, std::string componentName,
                        TZip64Mode zip64Mode)
        : jobs_(std::move(jobs)),
          componentName_(std::move(componentName)),
          zip64Mode_(zip64Mode),
          budget_(kBudgetPerThread * static_cast<size_t>(threads)),
          ahead_(kJobsAheadPerThread * static_cast<size_t>(threads)) {
        // A stop request must reach the caller's thread, which polls for it and cancels; a
        // worker would only take it in passing.
        const platform::TInterruptsHeldBack heldBack;
        for (int i = 0; i < threads; ++i) {
            try {
                std::lock_guard<std::mutex> lock(mutex_);
                threads_.emplace_back([this] { Work(); });
                ++alive_;
            } catch (const std::exception&) {
                break;  // as many as the system gives
            }
        }
    }

    ~TParallelCompressor() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    bool Started() const { return !threads_.empty(); }

    std::optional<int64_t> SourceSize(size_t job) override {
        std::unique_lock<std::mutex> lock(mutex_);
        MoveHead(job);
        if (jobs_[job].Inline) return std::nullopt;
        changed_.wait(lock, [&] {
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
                changed_.wait(lock, [&] { return !slot->blocks.empty() || slot->finished; });
                if (slot->blocks.empty()) break;
                block = std::move(slot->blocks.front());
                slot->blocks.pop_front();
                buffered_ -= block.data.size();
            }
            changed_.notify_all();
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
        changed_.wait(lock, [&] { return working_.lower_bound(job) == working_.end(); });
        next_ = std::min(next_, job);
        head_ = std::min(head_, job);
    }

    void Restart(size_t job) override {
        Hold(job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }

  private:
    // How a job ended: CompressEntry's exception, or the CRC-32 of the source.
    struct TEnd {
        std::exception_ptr error;
        uint32_t crc = 0;
    };

    // What a worker hands CompressEntry: the output goes into the block being made, and each
    // block start queues the block before it. Cancels when the job's results are no longer
    // wanted.
    class TBlockSink : public TZAStream, public TZACompressObserver {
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

        size_t Read(void*, size_t) override { return 0; }
        int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
        int64_t Position() override { return 0; }
        int64_t Size() override { return 0; }
        void Truncate(int64_t) override {}
        void Flush() override {}

      private:
        TParallelCompressor& owner_;
        size_t job_;
        TSlot& slot_;
        TBlock block_;
        bool started_ = false;
    };

    // A worker: takes the next job while it is not too far ahead of the caller, until stopped.
    void Work() {
        try {
            TZADeflatePump pump;
            for (;;) {
                auto slot = std::make_shared<TSlot>();
                size_t job;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] {
                        while (next_ < jobs_.size() && jobs_[next_].Inline) ++next_;
                        return stop_ ||
                               (!holding_ && next_ < jobs_.size() && next_ < head_ + ahead_);
                    });
                    if (stop_) break;
                    job = next_++;
                    slots_[job] = slot;
                    working_.insert(job);
                }
                try {
                    Compress(job, *slot, pump);
                } catch (...) {
                    // Out of memory while queueing: the job ends in that error.
                    const std::exception_ptr error = std::current_exception();
                    Settle(*slot, [&] {
                        slot->error = error;
                        slot->finished = true;
                    });
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);  // its source is closed now
                    working_.erase(working_.find(job));
                }
                changed_.notify_all();
            }
        } catch (...) {
            // Out of memory for the bookkeeping: this thread stops; the others, or the
            // caller itself, do the rest.
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --alive_;
        }
        changed_.notify_all();
    }

    // Opens and compresses one job into `slot`; failures go to the slot (only running out of
    // memory while queueing a block raises).
    void Compress(size_t job, TSlot& slot, TZADeflatePump& pump) {
        const TZACompressJob& j = jobs_[job];
        std::optional<TZAFileStream> source;
        int64_t size = 0;
        try {
            source.emplace(j.SourceFileName, j.OpenMode);
            size = source->SizeAtOpen();
        } catch (...) {
            Settle(slot, [&] { slot.state = TSlot::TState::OpenFailed; });
            return;
        }
        Settle(slot, [&] {
            slot.state = TSlot::TState::Open;
            slot.size = size;
        });
        // An entry that cannot be written without Zip64 is refused before its data.
        if (zip64Mode_ == zmDisabled && size >= int64_t{zip::kMarker32}) {
            Settle(slot, [&] { slot.finished = true; });
            return;
        }
        TDirItem entry;
        entry.SourceFileName = j.SourceFileName;
        entry.Method = j.Method;
        entry.PendingMode = j.PendingMode;
        TBlockSink sink(*this, job, slot);
        TZACompressRun run;
        run.Pump = &pump;
        run.Zip64Mode = zmAuto;  // the caller records the sizes and makes the Zip64 checks
        run.ComponentName = componentName_;
        run.Observer = &sink;
        run.SourceSize = size;
        run.SourceAtStart = true;
        std::exception_ptr error;
        try {
            if (!CompressEntry(*source, sink, entry, run)) return;  // no longer wanted
        } catch (...) {
            error = std::current_exception();
        }
        source.reset();
        sink.Finish(std::move(error), entry.Crc32);
    }

    // Runs `change` on `slot` under the lock, unless the slot is no longer wanted.
    template <typename Change>
    void Settle(TSlot& slot, Change change) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (slot.dropped) return;
            change();
        }
        changed_.notify_all();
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
            changed_.wait(lock, [&] {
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
        changed_.notify_all();
        return true;
    }

    // The caller is at `job`: the results of earlier jobs are not wanted any more.
    // Called under the lock.
    void MoveHead(size_t job) {
        head_ = job;
        while (!slots_.empty() && slots_.begin()->first < job) DropSlot(slots_.begin()->first);
        changed_.notify_all();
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
        changed_.notify_all();
    }

    void DropSlotLocked(size_t job) {
        std::lock_guard<std::mutex> lock(mutex_);
        DropSlot(job);
    }

    const std::vector<TZACompressJob> jobs_;
    const std::string componentName_;
    const TZip64Mode zip64Mode_;
    const size_t budget_;
    const size_t ahead_;

    std::mutex mutex_;
    std::condition_variable changed_;  // any change of the state below
    // Jobs taken and not yet done with by the caller, by job number.
    std::map<size_t, std::shared_ptr<TSlot>> slots_;
    size_t next_ = 0;      // the next job a worker takes
    size_t head_ = 0;      // the job the caller writes (or waits for)
    size_t buffered_ = 0;  // bytes in the queued blocks of all slots
    int alive_ = 0;        // workers running
    bool stop_ = false;
    bool holding_ = false;           // no job is taken from Hold to Restart
    std::multiset<size_t> working_;  // the jobs the workers are at (their sources open)
    std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<TZACompressAhead> MakeParallelCompressor(std::vector<TZACompressJob> jobs,
                                                         int threads, std::string componentName,
                                                         TZip64Mode zip64Mode) {
    auto compressor = std::make_unique<TParallelCompressor>(std::move(jobs), threads,
                                                            std::move(componentName), zip64Mode);
    if (!compressor->Started()) return nullptr;
    return compressor;
}

}  // namespace parcelo
