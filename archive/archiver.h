// The archive component: TZABaseArchiver and TZipArchiver, the one object through which the
// programs read and write ZIP archives. It holds the properties, the events and the states
// Closed / Open / Updating, checks the preconditions of every operation, and hands the work to
// the engine's modules through the seams declared below. The modules see the component only
// through the host interface it implements (core/host.h): its events and the settings they read.
//
// States: Closed (no stream, no directory) -> Open (stream and directory, nesting count 0) ->
// Updating (nesting count above 0). Open (either form) and BeginUpdate leave Closed; Close
// always ends in Closed and never raises.
//
// Seams: protected virtual members, each in the file named for the module it hands work to:
//   archiver_directory.cpp  the directory manager (directory/): NewDirectory, OpenDirectory,
//                           WriteEmptyDirectory, DirectoryCount, SaveDirectory,
//                           DiscardPendingChanges, and the read-only Directory
//   archiver_selection.cpp  file selection (select/) behind SelectFiles
//   archiver_update.cpp     BeginUpdate and the update engine (update/) behind CommitUpdate
//   archiver_extraction.cpp extraction (extract/): MarkItems, ProcessMarkedItems
//   archiver_sfx.cpp        self-extracting output (sfx/): MakeSFX
// archiver_events.cpp holds the dispatchers and the settings the modules read. Each seam's
// contract is written at its declaration; tests override the seams to observe the component.
//
// Reading and writing: the writing seams (SelectFiles, CommitUpdate) reach their modules through
// a table that BeginUpdate, the way into every change, fills in; BeginUpdate and Add
// (archiver_add.cpp) live apart from the rest. So a program that never changes an archive (the
// installer stubs, inside every setup program) links neither the update engine, nor file
// selection, nor the compressor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/errors.h"
#include "archive/core/host.h"
#include "archive/core/options.h"
#include "archive/core/run_state.h"
#include "archive/core/types.h"
#include "archive/dialogs.h"
#include "archive/directory/dir_array.h"
#include "archive/events.h"
#include "archive/select/item_search.h"
#include "archive/streams/stream.h"
#include "archive/update/compress_ahead.h"
#include "platform/file_identity.h"

namespace parcelo {

class TZADirManager;
class TZADeflatePump;

// Open modes of the archive stream (the platform's file modes).
inline constexpr uint16_t kZAModeCreate = 0xFFFF;     // a new archive; an existing file is emptied
inline constexpr uint16_t kZAModeReadWrite = 0x0022;  // read and write, others denied writing
inline constexpr uint16_t kZAModeReadOnly = 0x0040;   // read only, nothing denied
// The attribute set every caller passes: every ordinary file and folder.
inline constexpr int32_t kZAAnyFile = 10431;

enum class TZAArchiverState { Closed, Open, Updating };

// The component is the host of the engine's modules (core/host.h): they reach its events and
// settings through that interface only.
class TZABaseArchiver : public TZAHost {
  public:
    // `name` is the component name that begins every EZAException message ("Archiver",
    // "Unpacker"); empty for messages without a name.
    explicit TZABaseArchiver(std::string name = {});
    // Closes the archive (committing pending changes; never raises).
    virtual ~TZABaseArchiver();
    TZABaseArchiver(const TZABaseArchiver&) = delete;
    TZABaseArchiver& operator=(const TZABaseArchiver&) = delete;

    // ---- Properties, in their published order ----

    bool ExtractCorruptedFiles = false;  // keep extracted data that fails its check
    TZACompressionLevel CompressionLevel() const { return FCompressionLevel; }
    // Stores the level and the mode it stands for (clNone 0, clFastest 1, clNormal 6,
    // clMax 9), then UpdateCompressionMethod.
    void SetCompressionLevel(TZACompressionLevel level);
    uint8_t CompressionMode() const { return FCompressionMode; }
    // 0..9, else native code 5 with both compression properties unchanged. Stores the mode
    // and its level (0 clNone, 1-3 clFastest, 4-6 clNormal, 7-9 clMax), then
    // UpdateCompressionMethod.
    void SetCompressionMode(int mode);
    // "2.70 " whatever the locale; writing is accepted and ignored.
    std::string CurrentVersion() const;
    void SetCurrentVersion(const std::string&) {}
    std::string Password;  // given to entries that are added (encryption is not built)
    std::string FileName;  // the archive file
    std::string BaseDir;   // base for relative names when adding, destination when extracting
    std::string TempDir;   // the update engine's temporary file; empty: the system's folder
    TZASpanningMode SpanningMode() const { return FSpanningMode; }
    // Raises the plain platform::Exception "Cannot set spanning mode on open archive" while an
    // archive is open.
    void SetSpanningMode(TZASpanningMode mode);
    TZASpanningOptions SpanningOptions;
    std::string SFXStub;  // the stub program for self-extracting output
    TZAOptions Options;
    // Assigning copies the lines. Add and Extract use their arguments, not these lists;
    // NoCompressionMasks is read by file selection.
    std::vector<std::string> FileMasks, ExclusionMasks, NoCompressionMasks;
    bool InMemory() const { return FInMemory; }
    // No change when equal. An open archive is closed and opened again (Open without
    // argument) in the new place; leaving memory first commits pending changes and writes
    // the memory image to FileName in create mode (native code 29 when FileName is empty).
    // A failure while leaving memory keeps the archive open in memory.
    void SetInMemory(bool inMemory);

    TZAFileProgressEvent OnFileProgress;
    TZAProgressEvent OnOverallProgress;
    TZACopyTempFileProgressEvent OnCopyTempFileProgress;
    TZAConfirmOverwriteEvent OnConfirmOverwrite;
    TZAConfirmProcessFileEvent OnConfirmProcessFile;
    TZANotifyEvent AfterOpen;
    TZAOnPasswordEvent OnPassword;
    TZAProcessFileFailureEvent OnProcessFileFailure;
    TZAOnRequestBlankVolumeEvent OnRequestBlankVolume;
    TZAOnRequestFirstVolumeEvent OnRequestFirstVolume;
    TZAOnRequestLastVolumeEvent OnRequestLastVolume;
    TZAOnRequestMiddleVolumeEvent OnRequestMiddleVolume;
    TZAOnDiskFullEvent OnDiskFull;
    TZAOnStoreFileEvent OnStoreFile;
    TZAOnExtractFileEvent OnExtractFile;

    // ---- Not published ----

    // Entries an update compresses at once (1: one after another on the caller's thread).
    // Entries are still written, reported and committed one after another in list order on
    // the caller's thread, with the same events and the same bytes for any number of jobs.
    int CompressionJobs() const { return FCompressionJobs; }
    // `jobs` below 1 counts as 1. Defined in archiver_jobs.cpp, apart from the rest of the
    // component: a program that never calls it (the installers) links no thread machinery.
    void SetCompressionJobs(int jobs);
    // The number of processors the system reports (at least 1, at most 16): the usual number
    // of jobs.
    static int DefaultCompressionJobs();
    // With more than one job: within a batch, the files Add chooses are read and compressed
    // while it goes on choosing, instead of from EndUpdate on, so that the folder walk and
    // the compression overlap. For callers that change no chosen file before the batch ends
    // (a file is read when it is chosen). The archive, the events and their order are the same
    // either way.
    bool CompressWhileAdding() const { return FCompressWhileAdding; }
    void SetCompressWhileAdding(bool on) { FCompressWhileAdding = on; }
    // While OnConfirmProcessFile runs for a file a folder listing found: what the listing
    // told of it (kind, size, time, identity), so the handler need not ask the system again.
    // Null otherwise.
    const platform::TSearchRec* FoundEntry() const { return foundEntry_; }

    std::string Name;    // the component name of error messages
    TZADialogs Dialogs;  // the standard questions asked when no handler answers

    // ---- State ----

    bool Active() const { return FActive; }
    // What opening found of the archive's directory (TZADirectoryHealth): dhWhole, or for a
    // damaged archive dhInconsistent (the central directory read, but it disagrees with its
    // end record) or dhRebuilt (recovered from the local headers; entries may be missing).
    // The entries of a damaged archive are there as far as they could be read. dhWhole while
    // closed and for an archive being created.
    TZADirectoryHealth DirectoryHealth() const;
    // The open archive is damaged (DirectoryHealth is not dhWhole). A program that must not
    // act on part of an archive, such as an installer reading its own setup program, refuses
    // the archive when this is true.
    bool DirectoryDamaged() const { return DirectoryHealth() != dhWhole; }
    // The open archive's end record names a disk after the first: it is a piece of a spanned
    // or split archive, whose other pieces this engine does not read.
    bool SpannedPiece() const;
    TZAArchiverState State() const;
    int32_t UpdateCount() const { return FUpdateCount; }  // BeginUpdate calls not yet matched
    uint16_t OpenMode() const { return FOpenMode; }
    // The method given to new entries: 8 (deflate) or 0 (stored); 0xFFFF in the bare base.
    uint16_t CompressionMethod() const { return FCompressionMethod; }
    // The open archive's stream; null while closed.
    TZAStream* ArchiveStream() const { return FStream; }
    // The file the archive stream was opened on; empty while closed or in memory.
    const std::string& CurrentVolumeName() const { return FCurrentVolumeName; }

    // ---- Operations ----

    // Picks the mode and calls Open(mode): create when InMemory or no file FileName exists;
    // otherwise read/write when the file can be opened for reading and writing with others
    // denied writing at this moment, else read only. Native code 9 when not in memory and
    // FileName has no file-name part.
    void Open();
    // Opens the archive with `mode` (kZAModeCreate creates a new archive, emptying a file of
    // that name). Native code 10 when not in memory and FileName has no file-name part; 12
    // (with FileName) when the mode is not create, no such file exists, SpanningMode is not
    // smSpanning and the drive is not removable; 28 (with FileName) for such a mode while
    // InMemory. Then closes the archive that was open (committing its changes), creates or
    // opens the stream (the platform's EFileStreamError when that fails) and the directory
    // (what the directory manager raises), and raises AfterOpen. On any failure the component
    // stays Closed.
    void Open(uint16_t mode);
    // Open(kZAModeReadOnly) for a program that only reads archives (an installer stub): it
    // does not reach, and so does not carry, the code that creates and writes archives.
    void OpenReadOnly() { OpenInMode(kZAModeReadOnly, nullptr); }
    // Commits pending changes, writes the end record alone into an empty archive, then frees
    // the stream and the directory. Every error is dropped: the state is Closed afterwards.
    void Close() noexcept;
    // At nesting count 0: opens the archive (Open without argument) when closed, raises
    // native code 32 when it is open read only (unless the stream is the caller's), and takes
    // the saved copy of the directory. Then raises the nesting count by one.
    void BeginUpdate();
    // Count 1: commits the update (count 0). Above 1: lowers the count. 0 or less: nothing.
    void EndUpdate();
    // Adds the files that `fileMask` names (filtered by `searchAttr` and `exclusionMask`) as
    // new or replacing entries and, outside an explicit BeginUpdate/EndUpdate pair, writes
    // the archive at once. Native code 13 when closed; 52 outside a batch on a multi-volume
    // archive that has entries. The archive's own file is never added. When choosing the
    // files fails, the batch's pending changes are dropped; on any failure the nesting count
    // is 0 afterwards and the exception continues.
    void Add(const std::string& fileMask, int32_t searchAttr = kZAAnyFile,
             const std::string& exclusionMask = {});
    // Add of the one file `fileName` names, taken as a name and never as a mask: none of its
    // characters is a wildcard, nothing is searched and no folder is entered. A full path, or
    // a name relative to BaseDir; a name that is not an existing file (a folder, nothing)
    // adds nothing. Otherwise as Add with every attribute admitted and no exclusion mask.
    // `found`, when given: what platform::FindEntry told of this very name a moment ago,
    // taken instead of asking the system again (a caller that has just checked its files).
    void AddFile(const std::string& fileName, const platform::TSearchRec* found = nullptr);
    // Extracts the entries that `fileMask` matches below BaseDir. Native code 13 when closed,
    // 26 inside a batch. Failing entries go to OnProcessFileFailure.
    void Extract(const std::string& fileMask, int32_t searchAttr = kZAAnyFile,
                 const std::string& exclusionMask = {});
    // Unpacks the entries that `fileMask` matches and tests their sizes and CRC-32 without
    // writing anything: a pass like Extract's, with its events and preconditions, of operation
    // poTest.
    void TestFiles(const std::string& fileMask = "*.*", int32_t searchAttr = kZAAnyFile,
                   const std::string& exclusionMask = {});
    // The open archive's directory, in directory order; empty while closed. To be read only:
    // the operations make every change.
    const TZADirArray& Directory() const;
    // Writes SFXStub followed by the archive to `fileName` (self-extracting output).
    void MakeSFX(const std::string& fileName);
    // The entries Extract with the same masks and attributes would select, one at a time and
    // in directory order: FindFirst describes the first in `item` (item_search.h: name, sizes,
    // CRC-32, time, attributes), FindNext the next one after `item`; false when there is none.
    // Native code 13 when closed.
    bool FindFirst(const std::string& fileMask, TZAArchiveItem& item,
                   int32_t searchAttr = kZAAnyFile, const std::string& exclusionMask = {});
    bool FindNext(TZAArchiveItem& item);

    // ---- Dispatchers: each raises the event named after it ----
    // Called by the engine's parts; file names arrive with "/" separators.

    // Sets the compression method for the current CompressionMode: 0xFFFF in the bare base.
    virtual void UpdateCompressionMethod();
    // Cancel := False, then the handler.
    void DoOverallProgress(double progress, TZAProcessOperation operation, TZAProgressPhase phase,
                           bool& cancel) override;
    // Cancel := False, then the handler with every "/" of the name turned into "\".
    void DoFileProgress(const std::string& fileName, double progress, TZAProcessOperation operation,
                        TZAProgressPhase phase, bool& cancel) override;
    // Cancel := False, then the handler.
    virtual void DoCopyTempFileProgress(double progress, TZAProgressPhase phase, bool& cancel);
    // The handler, or the overwrite question "Overwrite file \"<dest>\" with \"<source>\"":
    // Yes / No set Confirm; Yes to All and No to All also set Options.OverwriteMode to
    // omAlways / omNever; closing the box answers No.
    void DoConfirmOverwrite(const std::string& sourceFileName, std::string& destFileName,
                            bool& confirm) override;
    // Confirm := True, then the handler; FoundEntry() gives `found` while it runs.
    void DoConfirmProcessFile(const std::string& fileName, TZAProcessOperation operation,
                              const platform::TSearchRec* found, bool& confirm) override;
    // The handler, or the password box captioned "Password for \"<name>\"" with the prompt
    // "Enter password: " showing NewPassword: SkipFile := True unless it is confirmed.
    virtual void DoPassword(const std::string& fileName, std::string& newPassword, bool& skipFile);
    // Action := fxaIgnore, then the handler; without one, native error 45 aborts at once and
    // anything else asks "<message>. File processing error, possibly disk is full" with
    // Abort, Retry, Ignore.
    void DoProcessFileFailure(const std::string& fileName, TZAProcessOperation operation,
                              int32_t nativeError, int32_t errorCode,
                              const std::string& errorMessage, TZAAction& action) override;
    // Multi-volume requests: Cancel := False, then the handler. Without one there is no disk
    // prompt (multi-volume archives are not built): in smSpanning the answer is Cancel, since
    // nobody can supply the volume.
    virtual void DoRequestBlankVolume(int32_t volumeNumber, std::string& volumeFileName,
                                      bool& cancel);
    virtual void DoRequestFirstVolume(std::string& volumeFileName, bool& cancel);
    virtual void DoRequestLastVolume(std::string& volumeFileName, bool& cancel);
    virtual void DoRequestMiddleVolume(int32_t volumeNumber, std::string& volumeFileName,
                                       bool& cancel);
    virtual void DoDiskFull(int32_t volumeNumber, const std::string& volumeFileName, bool& cancel);
    // Only with a handler: the stored name's "/" become "\" for the handler and its "\"
    // become "/" again afterwards.
    void DoStoreFile(std::string& fileName, uint32_t& fileAttr, std::string& comment,
                     const std::string& originalFileName) override;
    // Turns every "/" of the name into "\" in every case, then the handler if there is one.
    void DoExtractFile(std::string& fileName, uint32_t& fileAttr,
                       const std::string& comment) override;
    // AfterOpen, when assigned.
    virtual void DoAfterOpen();
    // Views of the properties the engine's modules read.
    TZAHostSettings Settings() const override;

  protected:
    // Extract and TestFiles: `operation` over the entries the masks select.
    void ProcessFiles(const std::string& fileMask, int32_t searchAttr,
                      const std::string& exclusionMask, TZAProcessOperation operation);

    // An EZAException for native code `nativeError`, named for this component.
    EZAException Error(int32_t nativeError) const;
    EZAException Error(int32_t nativeError, std::initializer_list<TZAFmtArg> args) const;

    // What only an archive that may be written reaches: the stream of a new archive (a file,
    // or memory), the manager of a new archive (which writes the stub) and the directory of an
    // empty archive. Open hands them over unless it opens read only (OpenReadOnly never
    // names them); without them the seams NewDirectory and WriteEmptyDirectory do nothing.
    struct TZAArchiveWriters {
        void (TZABaseArchiver::*CreateStream)();
        void (TZABaseArchiver::*NewDirectory)();
        void (TZABaseArchiver::*WriteEmptyDirectory)();
    };
    // Open(mode)'s work; `writers` is null for a read-only open.
    void OpenInMode(uint16_t mode, const TZAArchiveWriters* writers);
    // The writers.
    void CreateArchiveStream();
    void NewDirectoryWithStub();
    void WriteEndRecordAlone();
    // Opens FileName with FOpenMode as the archive stream, after releasing any manager and
    // stream, and records it as the current volume. Raises the platform's EFileStreamError.
    void OpenArchiveStream();
    // Frees the directory manager, then the stream (unless it is the caller's). Never raises.
    void ReleaseArchive() noexcept;
    // The body of Add and AddFile: `exactNames` is FExactNames for the selection.
    void AddSelection(const std::string& fileMask, int32_t searchAttr,
                      const std::string& exclusionMask, bool exactNames);
    // The base's writing seams, reached through FWriteModules.
    void SelectWithModule(const std::vector<std::string>& masks, int32_t searchAttr, bool recurse,
                          bool move, const std::vector<std::string>& exclusions);
    void CommitWithEngine();
    // Hands entry `index`, just chosen, to the batch's early compression when
    // CompressWhileAdding is on with more than one job.
    void CompressEarly(int32_t index);

    // ---- Seams: directory manager (archiver_directory.cpp) ----

    // A new archive on FStream (just created, empty): makes the directory manager for it,
    // which writes the SFXStub prefix when there is one. Raises what that raises. (Not named
    // CreateDirectory: windows.h makes that a macro.)
    virtual void NewDirectory();
    // The existing archive just opened on FStream: finds the end record (a file whose
    // extension contains ".exe" as a possibly self-extracting or signed program), reads or
    // rebuilds the directory into a new manager, and sets SpanningMode. Raises the directory
    // errors (native codes 35, 40, 48, ...); the component then releases stream and manager.
    virtual void OpenDirectory();
    // Close on an archive whose stream is empty: writes the directory of an empty archive,
    // the 22-byte end record alone, at the end of the stream (nothing when open read only).
    virtual void WriteEmptyDirectory();
    // Entries in the current directory; 0 without one.
    virtual int32_t DirectoryCount();
    // BeginUpdate at count 0: clears Marked in every entry and makes the saved directory a
    // copy of the current one.
    virtual void SaveDirectory();
    // A batch abandoned before its commit (choosing files failed): the current directory
    // becomes the saved copy again, so no half-recorded entry survives. Never raises.
    virtual void DiscardPendingChanges() noexcept;

    // ---- Seam: file selection (archiver_selection.cpp) ----

    // Chooses the files for Add and records them in the current directory as new or
    // replacing entries, marked for the commit. Runs under the engine-wide lock; sets the
    // working base folder FWorkingBaseDir (BaseDir resolved to a full path) for its own
    // duration; `exclusions` holds the exclusion mask (if any) and the archive's own file as
    // full paths; under AddFile (FExactNames) each mask is one file's name, not a mask. Raises
    // what the masks, the directory and the event handlers raise (see select/file_selection.h).
    virtual void SelectFiles(const std::vector<std::string>& masks, int32_t searchAttr,
                             bool recurse, bool move, const std::vector<std::string>& exclusions);

    // ---- Seam: update engine (archiver_update.cpp) ----

    // Runs one update when the nesting count is above 0 (else nothing) and leaves the count
    // at 0: writes the marked entries and the directory, or rolls file and directory back on
    // Cancel, Abort or an exception (which then continues). Called by EndUpdate at count 1,
    // by Close and by MakeSFX.
    virtual void CommitUpdate();
    // Opens the update's temporary file `fileName` (just created, empty) for writing and
    // reading: a file stream in create mode. Raises platform::EFileStreamError. Tests put a
    // failing stream here.
    virtual std::unique_ptr<TZAStream> OpenTempStream(const std::string& fileName);

    // ---- Seam: extraction (archiver_extraction.cpp) ----

    // Selects the entries the mask names (Selected), after clearing all.
    virtual void MarkItems(const std::string& fileMask, int32_t searchAttr,
                           const std::string& exclusionMask);
    // Processes the selected entries with `operation` (poExtract: writes files below
    // BaseDir; per-entry failures through DoProcessFileFailure). Runs under the engine-wide
    // lock.
    virtual void ProcessMarkedItems(TZAProcessOperation operation);

    // ---- The writing modules ----

    // What the base's writing seams call: file selection and the update engine. Filled in by
    // BeginUpdate (archiver_update.cpp); null until then, when nothing can be pending.
    struct TZAWriteModules {
        void (TZABaseArchiver::*SelectFiles)(const std::vector<std::string>& masks,
                                             int32_t searchAttr, bool recurse, bool move,
                                             const std::vector<std::string>& exclusions);
        void (TZABaseArchiver::*CommitUpdate)();
    };
    const TZAWriteModules* FWriteModules = nullptr;
    // Set by Open, null while closed or open read only.
    const TZAArchiveWriters* FArchiveWriters = nullptr;

    // ---- State, in the order the component keeps it ----

    std::string FWorkingBaseDir;  // BaseDir made absolute while an Add runs; else empty
    bool FExactNames = false;     // the running selection takes its masks as names (AddFile)
    const platform::TSearchRec* FExactFound = nullptr;  // AddFile's `found` while it runs
    // The archive's own files by identity as the batch's first Add asked them, for the names
    // they were asked by: every later Add of the batch takes them as they are.
    struct TOwnFiles {
        std::string FileName, VolumeName;
        std::vector<platform::TFileIdentityAndSize> Files;
    };
    std::optional<TOwnFiles> FBatchOwnFiles;
    int32_t FUpdateCount = 0;    // nesting count; never negative
    bool FActive = false;        // an archive is open
    bool FZipFormat = false;     // ZIP signatures and the deflate compressor
    bool FCustomStream = false;  // FStream is the caller's, never freed here; Open clears it
    std::string FCurrentVolumeName;
    uint16_t FOpenMode = 0;
    bool FInMemory = false;
    // Progress bookkeeping of the running pass (update engine, extraction, MakeSFX).
    TZARunState FRunState;
    TZASpanningMode FSpanningMode = smNone;
    bool FRepair = true;  // read a directory even when the end record is missing
    uint16_t FCompressionMethod = 0xFFFF;
    uint8_t FCompressionMode = 1;
    TZACompressionLevel FCompressionLevel = clFastest;
    TZip64Mode FZip64Mode = zmAuto;
    // The archive stream: FOwnedStream's when the component owns it, else the caller's.
    TZAStream* FStream = nullptr;
    std::unique_ptr<TZAStream> FOwnedStream;
    // The open archive's directory manager (complete only where the manager is known, so
    // its deleter travels with it: {new TZADirManager(...), [](TZADirManager* m) { delete m; }}).
    std::unique_ptr<TZADirManager, void (*)(TZADirManager*)> FDirManager{nullptr, nullptr};
    // The deflate state of every entry this component writes, made by the first update and
    // reset between entries (archiver_update.cpp).
    std::shared_ptr<TZADeflatePump> FDeflatePump;
    int FCompressionJobs = 1;
    const platform::TSearchRec* foundEntry_ = nullptr;  // see FoundEntry
    // Makes the compressor that works ahead of an update with several jobs; set with them.
    TZACompressAheadFactory FCompressAhead = nullptr;
    bool FCompressWhileAdding = false;
    // The running batch's compression started while choosing; dropped when the batch ends.
    std::optional<TZAEarlyCompression> FEarlyCompression;
};

class TZipArchiver : public TZABaseArchiver {
  public:
    // ZIP format, Zip64Mode zmDisabled, compression method 8 for the default mode 1.
    explicit TZipArchiver(std::string name = {});

    TZip64Mode Zip64Mode() const { return FZip64Mode; }
    void SetZip64Mode(TZip64Mode mode) { FZip64Mode = mode; }

    // Compression method 8 (deflate) for a mode above 0, else 0 (stored).
    void UpdateCompressionMethod() override;
};

}  // namespace parcelo
