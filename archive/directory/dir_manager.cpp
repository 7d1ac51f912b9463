// TZADirManager: construction, the end record search and reading the central directory.
#include "archive/directory/dir_manager.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/zip_format.h"
#include "archive/streams/stream_io.h"
#include "platform/file_stream.h"

namespace parcelo {
namespace {

// Reads the Zip64 end record at `position`; false when it is not there (outside the stream,
// cut off, or without its signature).
bool Zip64EndRecordAt(TZAStream& stream, int64_t position, TZip64EndRecord& record) {
    if (position < 0 || position > stream.Size() - static_cast<int64_t>(zip::kZip64EndRecordSize))
        return false;
    uint8_t bytes[zip::kZip64EndRecordSize];
    if (ReadAt(stream, position, bytes, sizeof bytes) != sizeof bytes) return false;
    ByteReader in(bytes, sizeof bytes);
    TZip64EndRecord found;
    if (!DecodeZip64EndRecord(in, found) || found.Signature != zip::kZip64EndRecordSignature) {
        return false;
    }
    record = found;
    return true;
}

}  // namespace

TZADirManager::TZADirManager(TZAStream* stream, const TZAHost* archiver, bool creating)
    : FStream(stream), FCreating(creating), FArchiver(archiver) {
    // Volumes are not kept apart: every archive of this system is one file, so a new archive
    // starts on its first (and only) volume without further bookkeeping.
    ResetDirectory();
}

TZADirManager::~TZADirManager() = default;

// A manager without a component keeps names in the OEM code page, as every program of this
// system does, names no component in its errors and has no stub.
bool TZADirManager::OemFileNames() const {
    return FArchiver == nullptr || FArchiver->Settings().Options.OEMFileNames;
}

std::string TZADirManager::ComponentName() const {
    return FArchiver == nullptr ? std::string() : FArchiver->Settings().Name;
}

std::string TZADirManager::StubFileName() const {
    return FArchiver == nullptr ? std::string() : FArchiver->Settings().SFXStub;
}

bool TZADirManager::MultiVolume() const {
    return FArchiver != nullptr && FArchiver->Settings().SpanningMode != smNone;
}

int64_t TZADirManager::FirstVolumeSize() const {
    return MultiVolume() ? FArchiver->Settings().SpanningOptions.FirstVolumeSize : 0;
}

void TZADirManager::ResetDirectory() {
    FDir.ClearEntries();
    FEndRecord = TEndRecord{};
}

void TZADirManager::LimitEndSearch(int64_t certificateStart) { endSearchLimit_ = certificateStart; }

void TZADirManager::SetStream(TZAStream* stream) {
    FStream = stream;
    endSearchLimit_ = -1;
}

void TZADirManager::SaveDirectory() {
    for (int32_t i = 0; i < FDir.EntryCount(); ++i) FDir.EntryRef(i).Marked = false;
    FSavedDir.CopyFrom(FDir);
}

void TZADirManager::RestoreSavedDirectory() { FDir.CopyFrom(FSavedDir); }

TZADirManager::TSnapshot TZADirManager::Snapshot() const {
    return {FDirStart, FHasZip64, FEndRecord, FZip64End, FZip64Locator, FComment};
}

void TZADirManager::Restore(const TSnapshot& snapshot) {
    FDirStart = snapshot.DirStart;
    FHasZip64 = snapshot.HasZip64;
    FEndRecord = snapshot.EndRecord;
    FZip64End = snapshot.Zip64End;
    FZip64Locator = snapshot.Zip64Locator;
    FComment = snapshot.Comment;
}

bool TZADirManager::LocateEndRecord(TEndRecordHit& hit) {
    FComment.clear();
    const bool signedFile = endSearchLimit_ >= 0;
    const int64_t end = signedFile ? endSearchLimit_ : FStream->Size();
    const bool found = FindEndRecord(*FStream, end, signedFile ? kMaxCertificatePadding : 0, hit);
    if (found) FComment = hit.Comment;
    return found;
}

bool TZADirManager::HasEndRecord() {
    TEndRecordHit hit;
    if (!LocateEndRecord(hit)) return false;
    FEndRecord = hit.Record;
    return true;
}

bool TZADirManager::HasPrefix() {
    // The real offset: an entry written with Zip64 fields keeps the marker in the 32-bit one.
    return FDir.EntryCount() > 0 && EntryLocalHeaderOffset(FDir.EntryRef(0)) > 0;
}

bool TZADirManager::ReadZip64Locator(int64_t& endPosition) {
    if (endPosition <= static_cast<int64_t>(zip::kZip64LocatorSize)) return false;
    const int64_t at = endPosition - static_cast<int64_t>(zip::kZip64LocatorSize);
    uint8_t bytes[zip::kZip64LocatorSize];
    ReadExactlyAt(*FStream, at, bytes, sizeof bytes);
    ByteReader in(bytes, sizeof bytes);
    DecodeZip64Locator(in, FZip64Locator);
    if (FZip64Locator.Signature != zip::kZip64LocatorSignature) return false;
    endPosition = at;
    return true;
}

bool TZADirManager::ReadZip64EndRecord(int64_t& endPosition) {
    // The stored offset counts from the start of the file only when the archive's offsets do;
    // behind a stub they often count from the archive's own start. Where a single-file
    // archive keeps the record, directly in front of the locator, is therefore tried too.
    const int64_t inFront = endPosition - static_cast<int64_t>(zip::kZip64EndRecordSize);
    const uint64_t stored = FZip64Locator.Zip64EndOffset;
    const bool storedInRange = stored <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (endPosition > static_cast<int64_t>(zip::kZip64EndRecordSize) &&
        ((storedInRange && Zip64EndRecordAt(*FStream, static_cast<int64_t>(stored), FZip64End)) ||
         Zip64EndRecordAt(*FStream, inFront, FZip64End))) {
        endPosition = inFront;
        return true;
    }
    return false;
}

void TZADirManager::ReadZip64Records(int64_t& endPosition) {
    const int64_t end = endPosition;
    FHasZip64 = ReadZip64Locator(endPosition) && ReadZip64EndRecord(endPosition);
    if (FHasZip64) return;
    // A locator's signature may be bytes of a name or of the directory's last extra field;
    // only an end record whose values are elsewhere makes its missing record an error.
    const TEndRecord& r = FEndRecord;
    if (endPosition != end &&
        (r.TotalEntries == zip::kMarker16 || r.EntriesOnDisk == zip::kMarker16 ||
         r.DirSize == zip::kMarker32 || r.DirOffset == zip::kMarker32)) {
        throw EZAException::Create(kNativeNoZip64EndRecord);
    }
    endPosition = end;
}

bool TZADirManager::DirectoryExtent(int64_t endPosition, TDirExtent& extent) const {
    const uint64_t count = FHasZip64 ? FZip64End.TotalEntries : FEndRecord.TotalEntries;
    const uint64_t size = FHasZip64 ? FZip64End.DirSize : FEndRecord.DirSize;
    // A directory that would start before the file is damaged: its entries are rebuilt
    // instead of being read. The count is only compared with what the directory holds.
    if (endPosition < 0 || size > static_cast<uint64_t>(endPosition)) return false;
    extent.Start = endPosition - static_cast<int64_t>(size);
    extent.Size = static_cast<int64_t>(size);
    extent.Count = count;
    return true;
}

uint32_t TZADirManager::LastDisk() const {
    if (FEndRecord.DiskNumber != zip::kMarker16) return FEndRecord.DiskNumber;
    if (!FHasZip64 || FZip64Locator.TotalDisks == 0) return 0;
    return FZip64Locator.TotalDisks - 1;
}

void TZADirManager::ReadEntries(const TDirExtent& extent) {
    const bool oem = OemFileNames();
    const int64_t end = extent.Start + extent.Size;
    // The last entry may run past the stated size; it is read as long as it is there.
    TSequentialReader reader(*FStream, extent.Start);
    FDirStart = extent.Start;
    bool complete = true;  // every entry has the Zip64 values its header calls for
    for (int32_t i = 0; reader.Position() < end && i < std::numeric_limits<int32_t>::max(); ++i) {
        const uint8_t* head = reader.Peek(zip::kCentralHeaderSize);
        TDirItem item;
        ByteReader headReader(head, head ? zip::kCentralHeaderSize : 0);
        if (!DecodeCentralHead(headReader, item) ||
            item.Signature != zip::kCentralHeaderSignature) {
            // No directory where the end record puts it: nothing of it can be trusted. Later,
            // the directory simply ends before its stated size.
            if (i == 0) throw platform::EStreamError("Stream read error");
            break;
        }
        const size_t length =
            zip::kCentralHeaderSize + item.NameLength + item.ExtraLength + item.CommentLength;
        const uint8_t* record = reader.Peek(length);
        ByteReader in(record, record ? length : 0);
        if (!DecodeCentralHeader(in, oem, item)) throw platform::EStreamError("Stream read error");
        // A name is cut at a zero byte. NameLength then counts the bytes kept, the bytes that
        // are written back, so the header never announces more name than follows it.
        const auto* name = record + zip::kCentralHeaderSize;
        if (const void* zero = std::memchr(name, 0, item.NameLength)) {
            item.NameLength = static_cast<uint16_t>(static_cast<const uint8_t*>(zero) - name);
        }
        complete = complete && !HasUnknownZip64Value(item);
        reader.Advance(length);
        // The array grows with the entries actually read, so a count that only claims to be
        // large costs no memory. SetEntry names the entry as it stores it; RenameEntry would
        // refuse a second entry without a name, and a directory would be thrown away for that.
        FDir.Resize(i + 1);
        FDir.SetEntry(i, std::move(item));
    }
    if (!complete || reader.Position() != end ||
        extent.Count != static_cast<uint64_t>(FDir.EntryCount())) {
        FHealth = dhInconsistent;
    }
}

void TZADirManager::ReadDirectory() {
    ResetDirectory();
    FPrefixSize = 0;
    FHealth = dhWhole;
    TEndRecordHit hit;
    if (!LocateEndRecord(hit)) {
        RebuildDirectory();
        return;
    }
    FEndRecord = hit.Record;
    if (!hit.Exact) FHealth = dhInconsistent;
    int64_t endPosition = hit.Position;
    ReadZip64Records(endPosition);

    TDirExtent extent;
    if (!DirectoryExtent(endPosition, extent)) {
        RebuildDirectory();
        return;
    }
    try {
        ReadEntries(extent);
    } catch (const std::exception&) {
        // Whatever stopped the entries (a short read, a name the index refuses), the local
        // headers still describe the archive.
        RebuildDirectory();
        return;
    }
    if (LastDisk() == 0) {
        DetectPrefix(endPosition);
        if (!OffsetsIncludePrefix()) ShiftOffsets();
    }
}

std::optional<int64_t> TZADirManager::ExistingDirectoryStart() {
    // The end records read here are replaced when the new directory is written.
    TEndRecordHit hit;
    if (!LocateEndRecord(hit)) return std::nullopt;
    FEndRecord = hit.Record;
    int64_t endPosition = hit.Position;
    try {
        ReadZip64Records(endPosition);
    } catch (const EZAException&) {
        return std::nullopt;  // a locator without its record: no directory to overwrite
    }
    TDirExtent extent;
    if (!DirectoryExtent(endPosition, extent)) return std::nullopt;
    return extent.Start;
}

}  // namespace parcelo
