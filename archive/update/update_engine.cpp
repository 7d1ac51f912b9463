// The update engine: one update from the first changed entry to the written directory, its
// rollback, and the moved sources deleted after it. Writing and copying single entries is in
// update_entries.cpp.
#include "archive/update/update_engine.h"

#include <algorithm>
#include <utility>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/zip_format.h"
#include "platform/files.h"

namespace parcelo {

// Restores file and directory when the update leaves by any road but the success path:
// Cancel and Abort call Restore, an exception unwinds through the destructor.
class TZAUpdateEngine::TGuard {
  public:
    explicit TGuard(TZAUpdateEngine& engine) : engine_(engine) {}
    ~TGuard() {
        if (!armed_) return;
        try {
            engine_.RollbackUpdate();
        } catch (...) {
            // The exception that brought us here is the one the caller hears about; the tail
            // file has been kept for repair.
        }
    }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

    // Cancel or Abort: rolls back now; a failure to restore the file is raised.
    void Restore() {
        armed_ = false;
        engine_.RollbackUpdate();
    }
    // The directory is written: the update stands.
    void Disarm() { armed_ = false; }

  private:
    TZAUpdateEngine& engine_;
    bool armed_ = true;
};

TZAUpdateEngine::TZAUpdateEngine(const TZAUpdateContext& context)
    : c_(context), tail_(context.Host.Settings().Name) {}

TZAUpdateEngine::~TZAUpdateEngine() = default;

TDirItem& TZAUpdateEngine::Entry(int32_t index) { return c_.Manager.Dir().EntryRef(index); }

void TZAUpdateEngine::CommitUpdate() {
    TZADirArray& dir = c_.Manager.Dir();
    const TZADirArray& saved = c_.Manager.SavedDir();
    c_.Run.EntriesFinished = 0;
    c_.Run.EntriesToWrite = 0;
    c_.Run.Cancel = false;
    c_.Run.Progress = true;
    action_ = fxaIgnore;

    int32_t firstMarked = -1;
    for (int32_t i = 0; i < dir.EntryCount(); ++i) {
        if (!dir.EntryRef(i).Marked) continue;
        ++c_.Run.EntriesToWrite;
        if (firstMarked < 0) firstMarked = i;
    }
    const int32_t common = std::min(saved.EntryCount(), dir.EntryCount());
    int32_t firstChanged = 0;
    while (firstChanged < common && !dir.EntryRef(firstChanged).Marked &&
           dir.EntryRef(firstChanged).StoredName == saved.EntryRef(firstChanged).StoredName)
        ++firstChanged;
    const TZAProcessOperation operation =
        firstMarked >= 0 ? dir.EntryRef(firstMarked).PendingOperation : poDelete;

    TZADirManager& m = c_.Manager;
    managerState_ = m.Snapshot();
    TGuard guard(*this);
    bool cancel = false;
    c_.Host.DoOverallProgress(0, operation, ppStart, cancel);
    if (cancel || !c_.Archive) {
        // Nothing has been changed on disk; the directory loses the recorded changes.
        c_.Run.Cancel = cancel;
        if (!c_.Archive) action_ = fxaAbort;
        guard.Restore();
        return;
    }

    FindCut(firstChanged);
    SaveTail();
    cutDone_ = true;  // from here a rollback puts the tail back (also after a failed cut)
    c_.Archive->Seek(cut_, TSeekOrigin::Begin);
    c_.Archive->Truncate(cut_);

    WriteEntries();
    if (c_.Run.Cancel || action_ == fxaAbort) {
        guard.Restore();
        return;
    }
    m.WriteDirectory(true);
    // The directory on disk now describes the new entries: the update stands, whatever a
    // handler answers from here on.
    guard.Disarm();
    cutDone_ = false;
    tail_.Discard();

    DeleteMovedSources();
    if (action_ != fxaAbort) {
        bool lateCancel = false;
        c_.Host.DoOverallProgress(100, operation, ppEnd, lateCancel);
    }
    if (c_.Host.Settings().Options.FlushBuffers) c_.Archive->Flush();
}

void TZAUpdateEngine::FindCut(int32_t firstChanged) {
    const TZADirArray& saved = c_.Manager.SavedDir();
    const int32_t count = saved.EntryCount();
    // An archive of another tool may hold its entries in another order than its directory:
    // the cut moves down until no entry in front of the first changed one lies behind it.
    for (;;) {
        int64_t cut;
        if (firstChanged < count) {
            cut = EntryLocalHeaderOffset(saved.EntryRef(firstChanged));
            for (int32_t j = firstChanged + 1; j < count; ++j)
                cut = std::min(cut, EntryLocalHeaderOffset(saved.EntryRef(j)));
        } else {
            // Appending: the old directory goes. Its position as read (not as the end record
            // states it, which counts from the archive's own start behind a stub).
            cut = count == 0 ? c_.Manager.PrefixSize() : c_.Manager.DirStart();
        }
        int32_t behind = -1;
        for (int32_t j = 0; j < firstChanged && behind < 0; ++j)
            if (EntryLocalHeaderOffset(saved.EntryRef(j)) >= cut) behind = j;
        if (behind < 0) {
            firstChanged_ = firstChanged;
            cut_ = std::clamp<int64_t>(cut, 0, c_.Archive->Size());
            return;
        }
        firstChanged = behind;
    }
}

void TZAUpdateEngine::SaveTail() {
    const bool directoryOnly = firstChanged_ >= c_.Manager.SavedDir().EntryCount();
    tail_.Save(*c_.Archive, cut_, directoryOnly, c_.Host.Settings().TempDir, c_.OpenTempStream);
    savedTaken_.assign(static_cast<size_t>(c_.Manager.SavedDir().EntryCount()), false);
    savedByName_.clear();
}

bool ReadsSource(const TDirItem& entry) {
    return entry.Marked && entry.PendingOperation != poRename &&
           entry.PendingOperation != poChangeAttr && entry.PendingOperation != poChangeComment &&
           !IsFolderEntry(entry) && entry.PendingPassword.empty() &&
           (entry.Flags & zip::kFlagEncrypted) == 0;
}

TZACompressJob CompressJobFor(const TDirItem& entry, uint16_t openMode) {
    return {entry.SourceFileName, entry.Method, entry.PendingMode, openMode, entry.SourceSizeFound};
}

void TZAUpdateEngine::StartCompressingAhead() {
    // Whatever was started early and is not taken over lets go of its sources first.
    std::unique_ptr<TZACompressAhead> early;
    if (c_.Early) early = std::move(c_.Early->Ahead);
    if (c_.Jobs <= 1 || !c_.CompressAhead) return;
    const uint16_t openMode = SourceOpenMode(c_.Host.Settings().Options.ShareMode);
    std::vector<TZACompressJob> jobs;
    jobs.reserve(static_cast<size_t>(c_.Manager.Dir().EntryCount() - firstChanged_));
    for (int32_t i = firstChanged_; i < c_.Manager.Dir().EntryCount(); ++i)
        if (ReadsSource(i)) jobs.push_back(CompressJobFor(Entry(i), openMode));
    if (early && c_.Early->Jobs == jobs) {
        early->EndJobs();
        ahead_ = std::move(early);
        return;
    }
    early.reset();
    // Threads pay only when at least two hand-offs can run side by side.
    if (jobs.empty() || HandOffEnd(jobs, 0) == jobs.size()) return;
    const int threads = static_cast<int>(std::min<size_t>(jobs.size(), c_.Jobs));
    ahead_ =
        c_.CompressAhead(std::move(jobs), threads, c_.Host.Settings().Name, c_.Zip64Mode, false);
}

void TZAUpdateEngine::WriteEntries() {
    TZADirArray& dir = c_.Manager.Dir();
    StartCompressingAhead();
    job_ = 0;
    for (int32_t i = firstChanged_; i < dir.EntryCount() && !c_.Run.Cancel;) {
        bool written;
        bool writtenAnew;
        const bool readsSource = ReadsSource(i);
        do {
            action_ = fxaIgnore;
            const TDirItem& entry = Entry(i);
            writtenAnew = entry.Marked && entry.PendingOperation != poRename &&
                          entry.PendingOperation != poChangeAttr &&
                          entry.PendingOperation != poChangeComment;
            if (writtenAnew) {
                written = WriteNewEntry(i);
            } else {
                CopyEntry(i);
                written = true;
            }
            // After a question the files are read anew, after the answer, as one job reads
            // them: the retried entry on, or the one after an ignored entry.
            if (ahead_ && !written && !c_.Run.Cancel && action_ != fxaAbort)
                ahead_->Restart(action_ == fxaRetry || !readsSource ? job_ : job_ + 1);
        } while (action_ == fxaRetry);
        if (readsSource) ++job_;
        if (action_ == fxaAbort || c_.Run.Cancel) break;
        if (written) {
            if (writtenAnew) ++c_.Run.EntriesFinished;
            ++i;
        } else if (Entry(i).PendingOperation == poAdd || SavedIndexFor(i, false) < 0) {
            // An ignored new entry leaves the directory (a moved source stays where it is).
            dir.RemoveEntry(i);
        } else {
            CopyEntry(i);  // an ignored replacement keeps its previous version
            ++i;
        }
    }
}

void TZAUpdateEngine::RollbackUpdate() {
    c_.Manager.RestoreSavedDirectory();
    c_.Manager.Restore(managerState_);
    if (!c_.Archive || !cutDone_) {
        tail_.Discard();
        return;
    }
    try {
        tail_.Restore(*c_.Archive, cut_);
    } catch (...) {
        tail_.Keep();
        throw;
    }
    cutDone_ = false;
    tail_.Discard();
}

// Deletes the source of every moved file, then every moved folder that is empty now. Each
// failure is put to DoProcessFileFailure: Retry tries again, Abort stops the deletions. A
// folder is removed only when empty: files in it that were not moved into the archive are
// never deleted.
void TZAUpdateEngine::DeleteMovedSources() {
    TZADirArray& dir = c_.Manager.Dir();
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (int32_t i = 0; i < dir.EntryCount(); ++i) {
        const TDirItem& entry = Entry(i);
        if (!entry.Marked || entry.PendingOperation != poMove) continue;
        (IsFolderEntry(entry) ? folders : files).push_back(entry.SourceFileName);
    }
    if (files.empty() && folders.empty()) return;
    // Deepest folders first, so that a parent is empty when its turn comes.
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

    const auto removeEach = [&](const std::vector<std::string>& names, int32_t nativeError,
                                auto remove) {
        for (const std::string& name : names) {
            for (;;) {
                action_ = fxaIgnore;
                if (remove(name)) break;
                const EZAException e =
                    EZAException::CreateFmt(nativeError, {name}, c_.Host.Settings().Name);
                c_.Host.DoProcessFileFailure(name, poMove, e.NativeError, e.ErrorCode, e.what(),
                                             action_);
                if (action_ != fxaRetry) break;
            }
            if (action_ == fxaAbort) return false;
        }
        return true;
    };
    const bool goOn = removeEach(files, kNativeCannotDeleteFile, [](const std::string& name) {
        if (platform::RemoveFile(name)) return true;
        platform::SetAttributes(name, 0);  // a read-only file: clear it and try once more
        return platform::RemoveFile(name);
    });
    if (!goOn) return;
    removeEach(folders, kNativeCannotDeleteFolder,
               [](const std::string& name) { return platform::RemoveFolder(name); });
}

}  // namespace parcelo
