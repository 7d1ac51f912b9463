// The update engine's work on single entries: a new or replaced entry written from its source
// (local header, compressed data, header rewritten in place), and an unchanged entry copied
// back from the saved tail.
#include <algorithm>
#include <optional>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/byte_cursor.h"
#include "archive/format/stored_name.h"
#include "archive/format/zip_format.h"
#include "archive/streams/file_stream.h"
#include "archive/update/compress_entry.h"
#include "archive/update/compress_progress.h"
#include "archive/update/update_engine.h"

namespace parcelo {
namespace {

// Writes the local header of `entry` with the encoded name `name` at the archive's position.
// Raises native code 46 when the archive takes fewer bytes.
void WriteLocalHeader(TZAStream& archive, const TDirItem& entry, const std::string& name,
                      std::string_view componentName) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    EncodeLocalHeader(entry, name, out);
    if (archive.Write(bytes.data(), bytes.size()) != bytes.size())
        throw EZAException::CreateWithReason(kNativeWriteError, {}, archive.WriteErrorText(),
                                             componentName);
}

}  // namespace

void TZAUpdateEngine::WriteStaged(TZAStream& archive, uint64_t headerLength, int64_t sourceSize,
                                  const TZACompressRun& run) {
    const std::vector<uint8_t>& bytes = staged_.Bytes();
    const size_t written = archive.Write(bytes.data(), bytes.size());
    if (written == bytes.size()) return;
    // What writing header and data apart would have said: the header's own failure, or the
    // data's of its one block.
    if (written < headerLength)
        throw EZAException::CreateWithReason(kNativeWriteError, {}, archive.WriteErrorText(),
                                             run.ComponentName);
    throw ShortSourceError(sourceSize, 0, run, archive.WriteErrorText());
}

uint16_t SourceOpenMode(TZAFileShareMode shareMode) {
    static const uint16_t kFlags[] = {platform::fmShareCompat, platform::fmShareExclusive,
                                      platform::fmShareDenyWrite, platform::fmShareDenyRead,
                                      platform::fmShareDenyNone};
    return platform::fmOpenRead |
           (shareMode <= smShareDenyNone ? kFlags[shareMode] : platform::fmShareDenyNone);
}

bool ReservesLocalZip64(int64_t sourceSize, TZip64Mode mode) {
    if (mode != zmAuto) return mode == zmAlways;
    // Deflate adds at most a few bytes per 16 KiB of incompressible input and per flushed
    // block: far less than a thousandth plus 1 MiB.
    return sourceSize + sourceSize / 1024 + (int64_t{1} << 20) >= int64_t{zip::kMarker32};
}

bool TZAUpdateEngine::WriteNewEntry(int32_t index) {
    const TDirItem& entry = Entry(index);
    const TZAProcessOperation operation = entry.PendingOperation;
    const bool bySource = operation == poAdd || operation == poMove;
    const std::string eventName = bySource ? entry.SourceFileName : entry.StoredName;
    bool cancel = false;
    c_.Host.DoFileProgress(eventName, 0, operation, ppStart, cancel);
    if (cancel) {
        c_.Run.Cancel = true;
        return false;
    }
    if (!c_.Archive) {
        action_ = fxaAbort;
        return false;
    }
    const int64_t start = c_.Archive->Position();
    try {
        return WriteNewEntryOnce(index, eventName);
    } catch (const EZAException& e) {
        // The entry's bytes go again: a retry starts at the same place and an ignored entry
        // leaves no dead bytes between its neighbours.
        c_.Archive->Seek(start, TSeekOrigin::Begin);
        c_.Archive->Truncate(start);
        const TDirItem& failed = Entry(index);
        const std::string name = operation == poUpdate ? failed.StoredName : failed.SourceFileName;
        if (ahead_) ahead_->Hold(job_);
        c_.Host.DoProcessFileFailure(name, operation, e.NativeError, e.ErrorCode, e.what(),
                                     action_);
        return false;
    }
}

bool TZAUpdateEngine::WriteNewEntryOnce(int32_t index, const std::string& eventName) {
    TDirItem& entry = Entry(index);
    TZAStream& archive = *c_.Archive;
    const std::string& component = c_.Host.Settings().Name;
    const bool oem = c_.Host.Settings().Options.OEMFileNames;
    const bool folder = IsFolderEntry(entry);
    // Encryption is not built: such an entry is refused, never written with plain data
    // under an "encrypted" flag.
    if (!folder && (!entry.PendingPassword.empty() || (entry.Flags & zip::kFlagEncrypted) != 0))
        throw EZAException::Create(kNativeInvalidData, component);
    const std::string name =
        EncodeStoredName(entry.StoredName, oem, (entry.Flags & zip::kFlagUtf8) != 0);
    if (name.size() > zip::kMaxFieldLength)
        throw EZAException::CreateFmt(kNativeNameTooLong, {entry.StoredName}, component);
    entry.UsesZip64 = false;

    // The source: compressed ahead when it could be opened there, else opened here.
    const std::optional<int64_t> aheadSize =
        ahead_ && ReadsSource(index) ? ahead_->SourceSize(job_) : std::nullopt;
    std::optional<TZAFileStream> source;
    if (!folder && !aheadSize) {
        try {
            source.emplace(entry.SourceFileName,
                           SourceOpenMode(c_.Host.Settings().Options.ShareMode));
        } catch (const platform::EFileStreamError&) {
            throw EZAException::CreateFmt(kNativeCannotOpenSource, {entry.SourceFileName},
                                          component);
        }
    }
    const int64_t sourceSize = aheadSize ? *aheadSize : source ? source->SizeAtOpen() : 0;
    const int64_t offset = archive.Position();
    SetEntryLocalHeaderOffset(entry, offset, c_.Zip64Mode == zmAlways);
    if (c_.Zip64Mode == zmDisabled && (entry.UsesZip64 || sourceSize >= int64_t{zip::kMarker32})) {
        throw EZAException::CreateFmt(kNativeZip64BeforeData, {entry.SourceFileName}, component);
    }
    // The header is written before the data and rewritten after it, in place: the Zip64
    // extra field must be there from the start whenever the final sizes may need it.
    const bool reserve = ReservesLocalZip64(sourceSize, c_.Zip64Mode);
    if (folder) {
        entry.Method = zip::kMethodStored;
        entry.Crc32 = 0;
    }
    SetEntrySizes(entry, 0, sourceSize, reserve);
    entry.VersionNeeded = entry.VersionMadeBy = EntryVersion(oem, entry.UsesZip64);
    entry.NameLength = static_cast<uint16_t>(name.size());
    if (!source && !aheadSize) {
        WriteLocalHeader(archive, entry, name, component);
    } else {
        // Data of one block is staged in memory behind room for its header, and header and
        // data go to the archive in one write: the same bytes as writing the header, the
        // data and the header again, without the seeks and extra writes that dominate the
        // cost of small files.
        const bool staged =
            sourceSize <= static_cast<int64_t>(CompressBlockSize(entry.PendingMode));
        const uint64_t headerLength = LocalHeaderLength(entry, name.size());
        TZAStream& target = staged ? static_cast<TZAStream&>(staged_) : archive;
        if (staged) {
            staged_.Truncate(0);
            staged_.Seek(static_cast<int64_t>(headerLength), TSeekOrigin::Begin);
        } else {
            WriteLocalHeader(archive, entry, name, component);
        }
        TZACompressProgress progress(c_.Host, entry, c_.Run.EntriesFinished, c_.Run.EntriesToWrite);
        TZACompressRun run;
        run.Pump = &c_.Pump;
        run.Zip64Mode = c_.Zip64Mode;
        run.ComponentName = component;
        run.Observer = c_.Run.Progress ? &progress : nullptr;
        run.SourceSize = sourceSize;
        run.SourceAtStart = true;  // opened above, not read yet
        const bool complete = aheadSize ? ahead_->WriteData(job_, target, entry, run)
                                        : CompressEntry(*source, target, entry, run);
        if (!complete) {
            c_.Run.Cancel = true;
            return false;
        }
        if (reserve) {
            // Keep the reserved block: both local size fields hold the marker, the block
            // holds both sizes.
            SetEntrySizes(entry, EntryCompressedSize(entry), EntryUncompressedSize(entry), true);
        }
        if (LocalHeaderLength(entry, name.size()) != headerLength) {
            // The rewritten header would run into the data; refuse the entry instead.
            throw EZAException::CreateFmt(kNativeZip64Disabled, {entry.SourceFileName}, component);
        }
        entry.VersionNeeded = entry.VersionMadeBy = EntryVersion(oem, entry.UsesZip64);
        if (staged) {
            staged_.Seek(0, TSeekOrigin::Begin);
            WriteLocalHeader(staged_, entry, name, component);
            WriteStaged(archive, headerLength, sourceSize, run);
        } else {
            archive.Seek(offset, TSeekOrigin::Begin);
            WriteLocalHeader(archive, entry, name, component);
            archive.Seek(0, TSeekOrigin::End);
        }
    }
    source.reset();
    bool cancel = false;
    c_.Host.DoFileProgress(eventName, 100, entry.PendingOperation, ppEnd, cancel);
    if (cancel) c_.Run.Cancel = true;
    return true;
}

int32_t TZAUpdateEngine::SavedIndexFor(int32_t index, bool take) {
    const TZADirArray& saved = c_.Manager.SavedDir();
    const TDirItem& entry = Entry(index);
    const std::string& name = entry.StoredName;
    // An archived entry is replaced in place: the saved entry at its position is its previous
    // version whatever name the replacement got (another letter case, a handler's new name).
    const bool replaced = entry.Marked && entry.PendingOperation != poAdd;
    int32_t found = -1;
    if (index >= firstChanged_ && index < saved.EntryCount() &&
        !savedTaken_[static_cast<size_t>(index)] &&
        (replaced || saved.EntryRef(index).StoredName == name)) {
        found = index;
    } else {
        if (savedByName_.empty()) {
            for (int32_t j = firstChanged_; j < saved.EntryCount(); ++j)
                savedByName_[saved.EntryRef(j).StoredName].push_back(j);
        }
        const auto it = savedByName_.find(name);
        if (it != savedByName_.end()) {
            for (const int32_t j : it->second) {
                if (!savedTaken_[static_cast<size_t>(j)]) {
                    found = j;
                    break;
                }
            }
        }
    }
    if (take && found >= 0) savedTaken_[static_cast<size_t>(found)] = true;
    return found;
}

int64_t TZAUpdateEngine::SavedRecordLength(const TDirItem& saved, int64_t tailOffset) {
    uint8_t bytes[zip::kLocalHeaderSize] = {};
    TLocalFileHeader header;
    ByteReader in(bytes, sizeof bytes);
    if (tail_.ReadAt(tailOffset, bytes, sizeof bytes) != sizeof bytes ||
        !DecodeLocalHeader(in, header) || header.Signature != zip::kLocalHeaderSignature) {
        throw EZAException::Create(kNativeNotInSavedDirectory, c_.Host.Settings().Name);
    }
    int64_t length = int64_t{zip::kLocalHeaderSize} + header.NameLength + header.ExtraLength +
                     EntryCompressedSize(saved);
    if ((header.Flags & zip::kFlagDataDescriptor) != 0) {
        // The descriptor behind the data belongs to the entry: with or without its signature,
        // with 8-byte sizes when the entry carries 64-bit ones.
        uint8_t signature[zip::kSignatureSize];
        ByteReader sig(signature, sizeof signature);
        const bool hasSignature =
            tail_.ReadAt(tailOffset + length, signature, sizeof signature) == sizeof signature &&
            sig.U32() == zip::kDataDescriptorSignature;
        const bool wide =
            header.CompressedSize == zip::kMarker32 || header.UncompressedSize == zip::kMarker32;
        const size_t descriptor = wide ? zip::kZip64DataDescriptorSize : zip::kDataDescriptorSize;
        length +=
            static_cast<int64_t>(hasSignature ? descriptor : descriptor - zip::kSignatureSize);
    }
    return std::min(length, tail_.Size() - tailOffset);
}

void TZAUpdateEngine::CopyEntry(int32_t index) {
    const int32_t k = SavedIndexFor(index, true);
    if (k < 0) throw EZAException::Create(kNativeNotInSavedDirectory, c_.Host.Settings().Name);
    const TZADirArray& saved = c_.Manager.SavedDir();
    const TDirItem& previous = saved.EntryRef(k);
    if (Entry(index).Marked &&
        (Entry(index).PendingOperation == poUpdate || Entry(index).PendingOperation == poMove ||
         Entry(index).PendingOperation == poAdd)) {
        // A replacement that was not written keeps the entry it was to replace.
        c_.Manager.Dir().SetEntry(index, saved.GetEntry(k));
    }
    const int64_t tailOffset = EntryLocalHeaderOffset(previous) - cut_;
    if (tailOffset < 0 || tailOffset >= tail_.Size())
        throw EZAException::Create(kNativeNotInSavedDirectory, c_.Host.Settings().Name);
    const int64_t length = SavedRecordLength(previous, tailOffset);
    TZAStream& archive = *c_.Archive;
    SetEntryLocalHeaderOffset(Entry(index), archive.Position(), false);
    tail_.CopyTo(tailOffset, length, archive);
}

}  // namespace parcelo
