// The update engine: turns the changes recorded in the in-memory directory (entries marked by
// Add) into bytes on disk. One update keeps everything in front of the first changed entry
// where it is, cuts the file there, writes each new or replaced entry from its source,
// copies the unchanged entries behind it back from the saved tail, and writes the central
// directory once. Cancel, Abort and any exception before the directory is written put the
// file and the directory back exactly as they were; after it, the update is committed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/codec/deflate_pump.h"
#include "archive/core/host.h"
#include "archive/core/run_state.h"
#include "archive/directory/dir_manager.h"
#include "archive/core/types.h"
#include "archive/format/records.h"
#include "archive/streams/memory_stream.h"
#include "archive/streams/stream.h"
#include "archive/update/compress_ahead.h"
#include "archive/update/saved_tail.h"

namespace parcelo {

struct TDirItem;

// Whether a new entry's local header is written with room for the 20-byte Zip64 extra field
// from the start (the header is rewritten in place after the data, so it cannot grow then):
// always with zmAlways; never with zmDisabled, which refuses an entry that needs Zip64; with
// zmAuto when a source of `sourceSize` bytes may reach 4 GiB once compressed.
bool ReservesLocalZip64(int64_t sourceSize, TZip64Mode mode);

// The platform open mode of a source file: read only, shared as `shareMode` says.
uint16_t SourceOpenMode(TZAFileShareMode shareMode);

// Whether `entry`, written anew by an update, reads a source (and so may be compressed ahead).
bool ReadsSource(const TDirItem& entry);
// What compressing `entry` ahead takes, its source opened with `openMode`.
TZACompressJob CompressJobFor(const TDirItem& entry, uint16_t openMode);

// What one update works on: the component's host (events, Options, TempDir, name for
// messages), its directory manager (current and saved directory, prefix size, directory
// writer) and archive stream, and its run state, which the update changes in place
// (EntriesFinished: entries written anew so far; EntriesToWrite: marked entries).
struct TZAUpdateContext {
    TZAHost& Host;
    TZADirManager& Manager;
    TZAStream* Archive;  // null: nothing can be written, every entry fails with Abort
    TZip64Mode Zip64Mode;
    TZARunState& Run;
    TZADeflatePump& Pump;  // the component's deflate state, reset per entry
    TZATempStreamOpener OpenTempStream = OpenTempFileStream;
    // Entries compressed at once; above 1, with a factory, the entries to write anew are
    // compressed ahead (compress_ahead.h). Their events, order and bytes stay the same.
    int Jobs = 1;
    TZACompressAheadFactory CompressAhead = nullptr;
    // Compression the batch started while its files were chosen: taken over when its jobs are
    // the update's own, else stopped before the update compresses anything. Null: none.
    TZAEarlyCompression* Early = nullptr;
};

// One update. Lives for one CommitUpdate call.
class TZAUpdateEngine {
  public:
    explicit TZAUpdateEngine(const TZAUpdateContext& context);
    ~TZAUpdateEngine();
    TZAUpdateEngine(const TZAUpdateEngine&) = delete;
    TZAUpdateEngine& operator=(const TZAUpdateEngine&) = delete;

    // Runs the update of the marked entries (the caller has checked and reset the nesting
    // count). Returns normally when the update was committed, cancelled or aborted (the
    // latter two leave file and directory as before); raises the exception that stopped it
    // after putting file and directory back. Once the directory is written the update
    // stands: a failure to flush the file is raised without undoing anything.
    void CommitUpdate();

    // Writes entry `index` (new or replaced) at the end of the archive from its source;
    // returns whether it was written. False after a Cancel, or after a failure of the entry
    // (an EZAException, which went to DoProcessFileFailure and set Action); the entry's bytes
    // are cut off again then. Raises other exceptions (streams, zlib).
    bool WriteNewEntry(int32_t index);

    // Copies entry `index` unchanged from the saved tail to the end of the archive (a
    // replacement that failed is first given its saved version back). Raises native code 7
    // when the entry is not in the saved tail, and the streams' errors.
    void CopyEntry(int32_t index);

    // Puts directory and file back as they were before the update. Raises the streams'
    // errors when the file cannot be restored; the temporary file is then kept.
    void RollbackUpdate();

    // The last answer to a failing entry; fxaIgnore when nothing failed.
    TZAAction Action() const { return action_; }

  private:
    class TGuard;

    TDirItem& Entry(int32_t index);
    // The first changed index and the cut position, widened so that no entry in front of the
    // cut lies behind it in the file.
    void FindCut(int32_t firstChanged);
    // Keeps the bytes from the cut to the end (TZASavedTail::Save; raises what it raises).
    void SaveTail();
    // Writes or copies every entry from the first changed one until the end, a Cancel or an
    // Abort; failed entries are asked about, ignored ones dropped or given back their saved
    // version. Raises the streams' and zlib's errors.
    void WriteEntries();
    // One attempt at entry `index` (WriteNewEntry without the start event and the question):
    // raises EZAException for a failure of the entry itself.
    bool WriteNewEntryOnce(int32_t index, const std::string& eventName);
    // Writes the staged local header and data (staged_) to `archive` in one write. Raises
    // native code 46 when the header falls short, else 34 when the data does.
    void WriteStaged(TZAStream& archive, uint64_t headerLength, int64_t sourceSize,
                     const TZACompressRun& run);
    // Whether entry `index` reads a source (the free ReadsSource).
    bool ReadsSource(int32_t index) { return parcelo::ReadsSource(Entry(index)); }
    // Starts compressing ahead the entries from the first changed one that read a source,
    // when more than one job is asked for and they make at least two hand-offs (HandOffEnd:
    // a large source alone, small ones in groups).
    void StartCompressingAhead();
    // The saved version of entry `index`: the saved entry at the same position when it has
    // the same name or the entry replaces an archived one (in place, under whatever name),
    // else the first saved entry of that name not yet handed out; -1 for none. `take` hands
    // it out.
    int32_t SavedIndexFor(int32_t index, bool take);
    // Bytes of the saved entry `saved` whose local header is at `tailOffset` in the tail:
    // header, name, extra field, data and a data descriptor when its flags announce one.
    int64_t SavedRecordLength(const TDirItem& saved, int64_t tailOffset);
    // Deletes the sources of moved entries once the update stands (each failure asked about).
    void DeleteMovedSources();

    TZAUpdateContext c_;
    TZASavedTail tail_;
    int32_t firstChanged_ = 0;
    int64_t cut_ = 0;
    bool cutDone_ = false;  // the file has been cut: a rollback restores the tail
    TZAAction action_ = fxaIgnore;
    // Saved entries from the first changed one on, by stored name, in directory order; each
    // is handed out once (CopyEntry), so entries of equal names keep their own data.
    std::unordered_map<std::string, std::vector<int32_t>> savedByName_;
    std::vector<bool> savedTaken_;
    TZADirManager::TSnapshot managerState_;  // the manager as the update found it
    // Compressing ahead (null: every entry is compressed when it is written), and the job
    // number of the entry being written, counted over the entries that read a source.
    std::unique_ptr<TZACompressAhead> ahead_;
    size_t job_ = 0;
    // A one-block entry's local header and data before they are written together; kept
    // across entries so its buffer is allocated once.
    TZAMemoryStream staged_;
};

}  // namespace parcelo
