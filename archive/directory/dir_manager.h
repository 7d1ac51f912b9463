// TZADirManager: connects an archive stream with its in-memory directory. It finds the end
// record (also behind an installer stub or inside a signed executable), reads the Zip64 end
// records and the central directory, works out the size of the data in front of the archive
// and turns stored offsets into file positions, rebuilds a directory from the local headers
// when the central one is missing or damaged, and writes the directory and end records back.
//
// Nothing read from the archive is trusted: counts, sizes and offsets are checked in 64 bits
// before they are used, and a directory they cannot describe is rebuilt instead of read.
// Whatever was repaired is told by Health(): a damaged archive is never taken for a whole one.
//
// The implementation is split by concern: dir_manager.cpp (construction, reading),
// dir_prefix.cpp (data in front of the archive), dir_rebuild.cpp (rebuild from local
// headers), dir_writer.cpp (writing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/core/host.h"
#include "archive/directory/dir_array.h"
#include "archive/directory/end_record_search.h"
#include "archive/format/records.h"
#include "archive/streams/stream.h"

namespace parcelo {

class TSignatureScanner;

class TZADirManager {
  public:
    // `stream` is not owned and must outlive the manager (or be replaced through
    // WriteDirectory). `archiver` is the owning component's host, whose settings the manager
    // reads; it may be null for a manager used on its own (then names are OEM-coded, errors
    // name no component and there is no stub). The component writes the stub of a new archive
    // (WritePrefix) itself, so that a program that only reads archives does not carry that.
    TZADirManager(TZAStream* stream, const TZAHost* archiver, bool creating);
    ~TZADirManager();
    TZADirManager(const TZADirManager&) = delete;
    TZADirManager& operator=(const TZADirManager&) = delete;

    // Empties FDir and sets FEndRecord to a bare end record (signature only).
    void ResetDirectory();

    // Whether the stream ends with an end record (found into FEndRecord and FComment).
    bool HasEndRecord();

    // Fills FDir from the stream: the central directory found from the end record, its
    // offsets made file positions; or, when there is no usable directory, one rebuilt from
    // the local headers. The directory is read as far as its stated size reaches, whatever
    // the end record's entry count says. Raises native code 35 for a stream without any
    // plausible local header, 40 for an end record whose values are in a Zip64 end record
    // that is nowhere to be found (a locator without its record in front of an end record
    // that needs none is taken for bytes of the directory), and the stream's errors outside
    // the entries. Health() tells what was found.
    void ReadDirectory();
    // What the last ReadDirectory found (dhWhole before any).
    TZADirectoryHealth Health() const { return FHealth; }
    // The number of the disk that holds the end record (0 for a single file; above 0 for the
    // last piece of a spanned or split archive).
    uint32_t LastDisk() const;

    // Writes the central directory of FDir and the end records: at the end of the stream
    // (`atEnd`), or over the directory of the archive already there (MakeSFX's output). A
    // given `stream` replaces FStream first. Leaves the stream ending with the end record and
    // the comment. Raises native code 46 (naming the component) when the stream takes fewer
    // bytes than given or a record cannot be encoded, and the stream's errors.
    void WriteDirectory(bool atEnd, TZAStream* stream = nullptr);
    // A new archive: the stub its host names in SFXStub (if any) at the start of the (emptied)
    // stream, counted in the prefix. Raises the platform's file-stream error, native code 47
    // (larger than the first volume) or 46 (the stream took less).
    void WritePrefix();

    // FDir has an entry and the first one's local header offset (from its Zip64 block when the
    // 32-bit field holds the marker) is above 0.
    bool HasPrefix();

    // A signed executable: the end record search looks only at the bytes in front of the
    // certificate table at `certificateStart`, less up to 7 zero bytes of alignment padding.
    void LimitEndSearch(int64_t certificateStart);

    // Moves the manager onto `stream`, which holds the same archive; the end record search
    // limit belonged to the old stream and goes.
    void SetStream(TZAStream* stream);
    // The stream is not the component's own archive file (MakeSFX's output).
    void MarkForeignStream() { FForeignStream = true; }

    // ---- The directory and what was read with it ----

    TZAStream* Stream() const { return FStream; }
    bool Creating() const { return FCreating; }
    bool ForeignStream() const { return FForeignStream; }
    // The current directory. File selection records its changes in it, the update engine
    // writes them; both change its entries in place.
    TZADirArray& Dir() { return FDir; }
    const TZADirArray& Dir() const { return FDir; }
    // The saved directory: the current one as the running batch found it.
    const TZADirArray& SavedDir() const { return FSavedDir; }
    const std::string& Comment() const { return FComment; }  // bytes, no code-page conversion
    const TEndRecord& EndRecord() const { return FEndRecord; }
    bool HasZip64() const { return FHasZip64; }
    // Bytes in front of the archive (an installer stub): stored offsets + PrefixSize are file
    // positions when the stored offsets count from the archive's own start. 0 for a plain
    // archive; never negative.
    int64_t PrefixSize() const { return FPrefixSize; }
    // Position of the central directory: where its first header was read, where it was last
    // written, or the stream size after a rebuild. Entry data never reaches past it.
    int64_t DirStart() const { return FDirStart; }

    // ---- A batch and its rollback ----

    // A batch starts: clears Marked in every entry and makes the saved directory a copy of
    // the current one.
    void SaveDirectory();
    // The current directory becomes the saved copy again (raises std::bad_alloc).
    void RestoreSavedDirectory();

    // What writing a directory changes in the manager besides the entries: taken before an
    // update, put back when the update rolls back.
    struct TSnapshot {
        int64_t DirStart = 0;
        bool HasZip64 = false;
        TEndRecord EndRecord;
        TZip64EndRecord Zip64End;
        TZip64Locator Zip64Locator;
        std::string Comment;
    };
    TSnapshot Snapshot() const;
    void Restore(const TSnapshot& snapshot);

  private:
    TZAStream* FStream;
    bool FCreating;
    bool FForeignStream = false;  // FStream is not the component's own archive stream
    const TZAHost* FArchiver;     // the owning component; null for a manager on its own
    TZADirArray FDir;
    TZADirArray FSavedDir;
    std::string FComment;
    TZip64Locator FZip64Locator;
    TZip64EndRecord FZip64End;
    TEndRecord FEndRecord;
    int64_t FPrefixSize = 0;  // never negative
    bool FHasZip64 = false;
    int64_t FDirStart = 0;
    TZADirectoryHealth FHealth = dhWhole;

    // Where ReadDirectory finds the central directory: Size bytes from Start, both inside the
    // file; Count is the end record's entry count, not trusted.
    struct TDirExtent {
        int64_t Start = 0;
        int64_t Size = 0;
        uint64_t Count = 0;
    };

    // ---- reading (dir_manager.cpp) ----
    // The end record search over the stream (or the bytes in front of a certificate table):
    // FComment becomes the record's comment, or empty when none is found.
    bool LocateEndRecord(TEndRecordHit& hit);
    // Whether a Zip64 locator lies in front of the end record at `endPosition`; then it is in
    // FZip64Locator and `endPosition` moves to it.
    bool ReadZip64Locator(int64_t& endPosition);
    // Reads the Zip64 end record into FZip64End, from the locator's stored offset or from in
    // front of the locator at `endPosition` (which then moves there); false when it is in
    // neither place.
    bool ReadZip64EndRecord(int64_t& endPosition);
    // FHasZip64 and the Zip64 records for the end record at `endPosition` (which moves to the
    // Zip64 end record when there is one). A locator whose record is missing counts only when
    // the end record needs Zip64 values: then native code 40.
    void ReadZip64Records(int64_t& endPosition);
    // Where the directory ending at `endPosition` starts and its size; false when the size
    // cannot describe a directory inside the stream.
    bool DirectoryExtent(int64_t endPosition, TDirExtent& extent) const;
    // Reads the entries into FDir, header after header until the directory's size is used up
    // or a header is not a central one; a directory that ends elsewhere or holds another
    // number of entries than the end record says, or an entry without a Zip64 value it calls
    // for, makes the health dhInconsistent. Raises when the first header is not a central one
    // or an entry cannot be read (short read, index refusal).
    void ReadEntries(const TDirExtent& extent);
    // The position of the existing directory's first header, from the end records; none
    // when there is no end record or it describes no directory inside the stream.
    std::optional<int64_t> ExistingDirectoryStart();

    // ---- data in front of the archive (dir_prefix.cpp) ----
    void DetectPrefix(int64_t endPosition);
    bool LocalHeaderMatches(int64_t c);
    bool OffsetsIncludePrefix();
    void ShiftOffsets();

    // ---- rebuild (dir_rebuild.cpp) ----
    // Replaces FDir with the entries of the local headers; FDirStart becomes the stream size
    // and the health dhRebuilt. Raises native code 44 for a multi-volume archive, 35 when no
    // local header is plausible.
    void RebuildDirectory();
    void ScanLocalHeaders();
    std::optional<int64_t> NextLocalHeader(TSignatureScanner& scanner, int64_t from);
    bool FindDataDescriptor(TSignatureScanner& scanner, int64_t from, bool zip64, TDirItem& item);

    // ---- writing (dir_writer.cpp) ----
    void WriteZip64EndRecord(int64_t dirStart, int64_t position, ByteWriter& out);
    void WriteZip64Locator(ByteWriter& out);
    // Writes all of `bytes` at the stream's position; native code 46 when it takes fewer.
    void WriteBlock(const std::vector<uint8_t>& bytes);

    // ---- what the owning component decides (its settings; defaults without one) ----
    bool OemFileNames() const;
    std::string ComponentName() const;
    std::string StubFileName() const;
    bool MultiVolume() const;
    // The size limit of the first volume of a multi-volume archive; 0 when there is none.
    int64_t FirstVolumeSize() const;

    // Where the end record search stops: -1 for the stream's end, else the start of a signed
    // executable's certificate table (then up to 7 zero bytes in front of it are padding).
    int64_t endSearchLimit_ = -1;
};

}  // namespace parcelo
