// Extraction: the selected entries of an open archive written to files below a destination
// folder, each with its folders, overwrite rules, data (unpacked and tested), time and
// attributes; a failing entry is put to OnProcessFileFailure (Retry, Ignore, Abort) and does
// not by itself end the pass.
//
// Two entries of one pass never write one file: an entry whose file an earlier entry of the
// pass wrote is refused (native code 19), so that no entry silently replaces another.
//
// A stored name never writes outside the destination folder: a name with a drive or a colon,
// a leading separator, a doubled separator or a ".." segment is refused (native code 19).
// A name that an OnExtractFile handler sets is the caller's own choice and is honoured.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "archive/core/host.h"
#include "archive/core/run_state.h"
#include "archive/core/types.h"
#include "archive/directory/dir_array.h"
#include "archive/extract/unpack.h"
#include "archive/select/path_rules.h"
#include "archive/streams/file_stream.h"
#include "archive/streams/read_ahead_stream.h"
#include "archive/streams/stream.h"

namespace parcelo {

// What one pass works on: the component's host (events, Options, BaseDir,
// ExtractCorruptedFiles, name for messages), its directory and archive stream, and its run state,
// which the pass updates in place (EntriesFinished: entries finished; EntriesToWrite: entries
// selected; BytesDone and BytesTotal: the position within the current entry's compressed data
// and its compressed size).
struct TZAExtractContext {
    TZAHost& Host;
    TZADirArray& Dir;
    TZAStream& Archive;
    int64_t DirStart;  // entry data never reaches past it
    TZARunState& Run;
    TZAMemoryProbe Memory = SystemMemoryFacts;
};

// One extraction pass. Not reentrant; lives for one ProcessMarkedItems call.
class TZAExtraction : private TZAChunkObserver {
  public:
    explicit TZAExtraction(const TZAExtractContext& context);

    // Processes every entry with Selected, in directory order, under the engine-wide lock:
    // poExtract writes files, poTest unpacks and tests without writing anything. Progress
    // events as the component documents them; EZAException of an entry goes to
    // DoProcessFileFailure, whose Action decides (Retry repeats the entry from its
    // confirmation, Ignore goes on, Abort ends the pass). Other exceptions leave the pass
    // after the file being written has been closed and deleted. Returns false when the pass
    // was cancelled or aborted (the component then ends any update a handler began).
    bool ProcessMarkedItems(TZAProcessOperation operation);

    // Extracts entry `index` under `name` ("\" separators) into folder `folder` (with its
    // trailing separator, or empty when the name is absolute). Raises native code 19 for an
    // unsafe stored name, a file an earlier entry of the pass wrote, a path through a link that
    // leaves the folder or a file that cannot be created, 20 for a folder that cannot be created,
    // and what ExtractItemToStream raises (after deleting the new file).
    void ExtractItem(int32_t index, const std::string& name, const std::string& folder);

    // Unpacks entry `index` into `output`. Raises native code 16 for an index outside the
    // directory, 55 for Deflate64, and 8 when the data fails its test, unless
    // ExtractCorruptedFiles, Cancel or the skip flag is set.
    void ExtractItemToStream(int32_t index, TZAStream& output);

  private:
    bool BeforeChunk(int64_t consumed, int64_t total) override;
    TZAAction Attempt(int32_t index, TZAProcessOperation operation);
    bool OpenDestination(std::string& file, const std::string& name, const TDirItem& entry,
                         bool inFreshFolder, std::optional<TZAFileStream>& out);
    // The end of a written file `out` of entry `index`: its time, the flush, closing it, and
    // then deleting it (failed, cancelled or skipped) or giving it `attributes`.
    void CloseDestination(const TZAHostSettings& settings, const std::string& file, int32_t index,
                          uint32_t attributes, std::optional<TZAFileStream>& out, bool failed);
    bool TryCreate(const std::string& file, std::optional<TZAFileStream>& out);
    bool MayReplace(std::string& file, const std::string& name, const TDirItem& entry);
    bool CreateFolders(const std::string& folder, bool& fresh);
    bool OnRemovableDrive(const std::string& file);
    // Whether `folder` (below `destination`, both with trailing separators) can be reached
    // without passing through a link to a place outside `destination`.
    bool StaysInside(const std::string& destination, const std::string& folder) const;
    static std::string WrittenKey(const std::string& file);

    TZAExtractContext c_;
    TZAReadAheadStream archive_;  // the archive stream, read through a buffer
    TZAUnpacker unpacker_;
    TZAProcessOperation operation_ = poExtract;
    const std::string* entryName_ = nullptr;        // stored name of the entry being unpacked
    bool skipFile_ = false;                         // set by a password prompt; never here
    std::string lastFolder_;                        // the folder prepared last, known to exist
    bool lastFolderFresh_ = false;                  // ... and created by this pass
    std::unordered_set<std::string> freshFolders_;  // every folder this pass created
    // Every file this pass wrote (upper-cased where the system ignores case): a later entry
    // of the same target ("dir\x.txt" and "dir/x.txt", "f.txt" and "F.TXT") is refused.
    std::unordered_set<std::string> writtenFiles_;
    // By drive letter, as asked once: 0 not asked yet, 1 fixed, 2 removable. A table, not a
    // map, whose tree code would be in every installer stub for this alone.
    std::array<uint8_t, 256> driveKinds_{};
};

}  // namespace parcelo
