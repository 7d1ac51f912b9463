#include "archive/extract/extraction.h"

#include <algorithm>
#include <optional>

#include "archive/core/engine_lock.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/format/dos_time.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/file_stream.h"
#include "platform/codepage.h"
#include "platform/file_kind.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace parcelo {
namespace {

// A stream that takes everything and keeps nothing: the output of a test pass.
class TDiscardStream : public TZAStream {
  public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override { return count; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Position() override { return 0; }
    int64_t Size() override { return 0; }
    void Truncate(int64_t) override {}
    void Flush() override {}
};

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// BaseDir with its trailing separator; the root of the current drive when it is empty.
std::string DestinationFolder(const std::string& baseDir) {
    const char delimiter = platform::PathDelimiter();
    if (baseDir.empty()) return std::string(1, delimiter);
    const char last = baseDir.back();
    return last == delimiter || last == '/' ? baseDir : baseDir + delimiter;
}

// The existing file's last-write time as the 32-bit DOS stamp the overwrite modes compare.
uint32_t ExistingStamp(const std::string& file) {
    return DosStamp(DosDateTimeOrNow(platform::GetLastWriteTime(file)));
}

}  // namespace

TZAExtraction::TZAExtraction(const TZAExtractContext& context)
    : c_(context), archive_(context.Archive), unpacker_(context.Memory) {}

bool TZAExtraction::ProcessMarkedItems(TZAProcessOperation operation) {
    TZAEngineGuard lock;
    TZAHost& a = c_.Host;
    operation_ = operation;
    c_.Run.EntriesFinished = 0;
    c_.Run.EntriesToWrite = 0;
    for (int32_t i = 0; i < c_.Dir.EntryCount(); ++i)
        if (c_.Dir.EntryRef(i).Selected) ++c_.Run.EntriesToWrite;
    c_.Run.Cancel = false;
    a.DoOverallProgress(0, operation, ppStart, c_.Run.Cancel);
    TZAAction action = fxaIgnore;
    for (int32_t i = 0; i < c_.Dir.EntryCount() && !c_.Run.Cancel && action != fxaAbort; ++i) {
        if (!c_.Dir.EntryRef(i).Selected) continue;
        c_.Dir.EntryRef(i).PendingOperation = operation;
        do {
            action = Attempt(i, operation);
        } while (action == fxaRetry);
    }
    bool cancel = false;
    a.DoOverallProgress(100, operation, ppEnd, cancel);
    c_.Run.Cancel = c_.Run.Cancel || cancel;
    unpacker_.ReleaseBuffers();
    archive_.Release();
    return !c_.Run.Cancel && action != fxaAbort;
}

// One try at one entry; returns what OnProcessFileFailure answered (fxaIgnore when nothing
// failed).
TZAAction TZAExtraction::Attempt(int32_t index, TZAProcessOperation operation) {
    TZAHost& a = c_.Host;
    const TZAHostSettings settings = a.Settings();
    TZAAction action = fxaIgnore;
    const std::string name = Replaced(c_.Dir.EntryRef(index).StoredName, '/', '\\');
    try {
        bool confirm = true;
        a.DoConfirmProcessFile(name, operation, nullptr, confirm);
        if (!confirm) return action;
        const std::string folder = DestinationFolder(settings.BaseDir);
        a.DoFileProgress(name, 0, operation, ppStart, c_.Run.Cancel);
        if (c_.Run.Cancel) return action;
        if (operation == poTest) {
            TDiscardStream sink;
            ExtractItemToStream(index, sink);
        } else {
            ExtractItem(index, name, folder);
        }
        bool cancel = false;
        a.DoFileProgress(name, 100, operation, ppEnd, cancel);
        c_.Run.Cancel = c_.Run.Cancel || cancel;
        if (!c_.Run.Cancel) ++c_.Run.EntriesFinished;
    } catch (const EZAException& e) {
        a.DoProcessFileFailure(name, operation, e.NativeError, e.ErrorCode, e.what(), action);
    }
    return action;
}

void TZAExtraction::ExtractItem(int32_t index, const std::string& name, const std::string& folder) {
    TZAHost& a = c_.Host;
    const TZAHostSettings settings = a.Settings();
    if (index < 0 || index >= c_.Dir.EntryCount())
        throw EZAException::Create(kNativeIndexOutOfBounds, settings.Name);
    std::string n = name;
    uint32_t attributes = EntryAttributes(c_.Dir.EntryRef(index));
    a.DoExtractFile(n, attributes, c_.Dir.EntryRef(index).EntryComment);
    // The archive's own name must stay below the folder; a handler's name is its own choice.
    if (n == name && IsUnsafeEntryName(n))
        throw EZAException::CreateFmt(kNativeCannotCreateFile, {name}, settings.Name);
    std::string d = n.find(':') != std::string::npos || n.find("\\\\") != std::string::npos
                        ? std::string()
                        : folder;
    const std::string path = Replaced(n, '\\', platform::PathDelimiter());
    std::string relative(path);
    bool inFreshFolder = false;
    if (!settings.Options.CreateDirs) {
        relative.assign(platform::ExtractFileName(path));
    } else {
        const std::string target = d + std::string(platform::ExtractFilePath(path));
        // A link planted in the destination must not carry the entry out of it.
        if (!d.empty() && target != lastFolder_ && !StaysInside(d, target))
            throw EZAException::CreateFmt(kNativeCannotCreateFile, {d + path}, settings.Name);
        if (!target.empty() && !CreateFolders(target, inFreshFolder))
            throw EZAException::CreateFmt(kNativeCannotCreateFolder, {target}, settings.Name);
    }
    const TDirItem& entry = c_.Dir.EntryRef(index);
    const bool slash = !entry.StoredName.empty() && entry.StoredName.back() == '/';
    if ((attributes & zip::kAttrFolder) != 0 || slash) {
        // A folder entry gives nothing but its folder; one known only by its attribute names
        // the folder itself, not its parent.
        const std::string own = d + relative;
        if (!slash && settings.Options.CreateDirs && !platform::FolderExists(own) &&
            !platform::CreateFolders(own))
            throw EZAException::CreateFmt(kNativeCannotCreateFolder, {own}, settings.Name);
        return;
    }

    std::string file = d + relative;
    if (writtenFiles_.count(WrittenKey(file)) != 0)
        throw EZAException::CreateFmt(kNativeCannotCreateFile, {file}, settings.Name);
    std::optional<TZAFileStream> out;
    if (!OpenDestination(file, n, entry, inFreshFolder, out)) return;

    // Whatever the unpacking does, the file gets its time, is flushed and closed; a failed or
    // cancelled one is deleted, a good one gets its attributes.
    try {
        ExtractItemToStream(index, *out);
    } catch (...) {
        CloseDestination(settings, file, index, attributes, out, true);
        throw;
    }
    CloseDestination(settings, file, index, attributes, out, false);
    if (!c_.Run.Cancel && !skipFile_) writtenFiles_.insert(WrittenKey(file));
}

std::string TZAExtraction::WrittenKey(const std::string& file) {
    return platform::FileNamesIgnoreCase() ? platform::AnsiUpper(file) : file;
}

// `failed`: the unpacking raised, and the caller raises that again; a failed flush is raised
// here only without it. The handlers carry the failure rather than a std::exception_ptr,
// whose support code would be in every installer stub.
void TZAExtraction::CloseDestination(const TZAHostSettings& settings, const std::string& file,
                                     int32_t index, uint32_t attributes,
                                     std::optional<TZAFileStream>& out, bool failed) {
    const TDirItem& done = c_.Dir.EntryRef(index);
    if (const auto time = FromDosDateTime({done.ModTime, done.ModDate}))
        out->File().SetLastWriteTime(*time);
    if (settings.Options.FlushBuffers && OnRemovableDrive(file)) {
        try {
            out->Flush();
        } catch (const platform::EStreamError&) {
            if (!failed) {
                out.reset();
                platform::RemoveFile(file);
                throw;
            }
        }
    }
    out.reset();
    if (failed || c_.Run.Cancel || skipFile_) {
        platform::RemoveFile(file);
    } else if (settings.Options.SetAttributes) {
        platform::SetAttributes(file, attributes);
    }
}

// Applies the rules for an existing destination and creates the file into `out`; false when
// the entry is to be skipped. `file` may be renamed by an OnConfirmOverwrite handler. An
// existing file that may be replaced is deleted first, its attributes cleared. Raises native
// code 19 when the file cannot be created.
bool TZAExtraction::OpenDestination(std::string& file, const std::string& name,
                                    const TDirItem& entry, bool inFreshFolder,
                                    std::optional<TZAFileStream>& out) {
    const TZAHostSettings settings = c_.Host.Settings();
    // Replacing everything: in a folder of this pass's own, a file can only be one this pass
    // wrote, so creating it straight away gives the same file as deleting it first.
    const bool replaceAll =
        settings.Options.OverwriteMode == omAlways && settings.Options.ReplaceReadOnly;
    if (!(replaceAll && inFreshFolder && TryCreate(file, out))) {
        // A link in the file's place is replaced by the file, never written through (it may
        // name a file anywhere, or nothing yet).
        const bool link = platform::IsLink(file);
        const bool exists = link || platform::FileExists(file);
        if (exists && !MayReplace(file, name, entry)) return false;
        if (exists) {
            if (!link) platform::SetAttributes(file, 0);
            platform::RemoveFile(file);
        }
        if (platform::IsLink(file) || !TryCreate(file, out))
            throw EZAException::CreateFmt(kNativeCannotCreateFile, {file}, settings.Name);
    }
    return true;
}

bool TZAExtraction::TryCreate(const std::string& file, std::optional<TZAFileStream>& out) {
    try {
        out.emplace(file, platform::fmCreate);
        return true;
    } catch (const platform::EStreamError&) {
        return false;
    }
}

// The overwrite rules for an existing `file`: true when it is to be replaced.
bool TZAExtraction::MayReplace(std::string& file, const std::string& name, const TDirItem& entry) {
    TZAHost& a = c_.Host;
    const TZAHostSettings settings = a.Settings();
    if (!settings.Options.ReplaceReadOnly && (platform::GetAttributes(file) & platform::faReadOnly))
        return false;
    const uint32_t stamp = DosStamp({entry.ModTime, entry.ModDate});
    bool replace = true;
    switch (settings.Options.OverwriteMode) {
        case omPrompt:
            a.DoConfirmOverwrite(name, file, replace);
            break;
        case omNever:
            replace = false;
            break;
        case omIfNewer:
            replace = ExistingStamp(file) < stamp;
            break;
        case omIfOlder:
            replace = ExistingStamp(file) > stamp;
            break;
        default:
            break;
    }
    return replace;
}

// Whether `file` lies on a removable drive, asked of the system once a drive a pass: Windows
// answers through the mount manager's driver, a round trip that cost more than writing a
// small file, and a drive does not change its kind between two files.
bool TZAExtraction::OnRemovableDrive(const std::string& file) {
    if (file.size() < 2 || file[1] != ':') return platform::IsRemovableDrive(file);
    enum : uint8_t { kFixedDrive = 1, kRemovableDrive = 2 };
    uint8_t& kind = driveKinds_[static_cast<unsigned char>(file[0] & ~0x20)];
    if (kind == 0) kind = platform::IsRemovableDrive(file) ? kRemovableDrive : kFixedDrive;
    return kind == kRemovableDrive;
}

// Creates `folder` with its parents when missing; `fresh` tells whether this pass created it.
// A folder this pass created holds nothing but what the pass wrote, which lets
// OpenDestination skip asking whether a file exists there.
bool TZAExtraction::CreateFolders(const std::string& folder, bool& fresh) {
    if (folder != lastFolder_) {
        bool created = freshFolders_.count(folder) != 0;
        if (!created && !platform::FolderExists(folder)) {
            if (!platform::CreateFolders(folder)) return false;
            freshFolders_.insert(folder);
            created = true;
        }
        lastFolder_ = folder;
        lastFolderFresh_ = created;
    }
    fresh = lastFolderFresh_;
    return true;
}

bool TZAExtraction::StaysInside(const std::string& destination, const std::string& folder) const {
    const std::string root = platform::ResolvedPath(destination);
    if (root.empty()) return true;  // no destination yet: nothing planted in it
    const auto inside = [&root](const std::string& path) {
        return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
               (path.size() == root.size() || path[root.size()] == platform::PathDelimiter() ||
                root.back() == platform::PathDelimiter());
    };
    // Each folder on the way down, as far as they exist.
    for (size_t end = folder.find(platform::PathDelimiter(), destination.size());
         end != std::string::npos; end = folder.find(platform::PathDelimiter(), end + 1)) {
        const std::string step = folder.substr(0, end);
        if (platform::IsLink(step)) {
            const std::string target = platform::ResolvedPath(step);
            if (target.empty() || !inside(target)) return false;
        } else if (!platform::FolderExists(step)) {
            return true;  // made by this pass from here on
        }
    }
    return true;
}

void TZAExtraction::ExtractItemToStream(int32_t index, TZAStream& output) {
    const TZAHostSettings settings = c_.Host.Settings();
    if (index < 0 || index >= c_.Dir.EntryCount())
        throw EZAException::Create(kNativeIndexOutOfBounds, settings.Name);
    const TDirItem& entry = c_.Dir.EntryRef(index);
    // An entry whose offset or sizes are unknown (a Zip64 value missing) cannot be read.
    if (HasUnknownZip64Value(entry)) throw EZAException::Create(kNativeInvalidData, settings.Name);
    archive_.Seek(EntryLocalHeaderOffset(entry), TSeekOrigin::Begin);
    TZAUnpackRun run;
    run.DirStart = c_.DirStart;
    run.SkipCrcTest = skipFile_;
    run.Observer = this;
    entryName_ = &entry.StoredName;
    c_.Run.BytesDone = 0;
    c_.Run.BytesTotal = static_cast<long double>(EntryCompressedSize(entry));
    const bool ok = unpacker_.UnpackItemData(archive_, output, entry, run);
    entryName_ = nullptr;
    if (!ok && !settings.ExtractCorruptedFiles && !c_.Run.Cancel && !skipFile_)
        throw EZAException::CreateWithReason(kNativeInvalidData, {}, output.WriteErrorText(),
                                             settings.Name);
}

// Per chunk: OnFileProgress with the part of the entry done, then OnOverallProgress with the
// part of the pass done; either may cancel.
bool TZAExtraction::BeforeChunk(int64_t consumed, int64_t total) {
    TZAHost& a = c_.Host;
    c_.Run.BytesDone = static_cast<long double>(consumed);
    c_.Run.BytesTotal = static_cast<long double>(total);
    const long double part = c_.Run.BytesDone / c_.Run.BytesTotal;
    a.DoFileProgress(*entryName_, static_cast<double>(part * 100), operation_, ppProcess,
                     c_.Run.Cancel);
    if (c_.Run.Cancel) return true;
    const long double overall = (part + c_.Run.EntriesFinished) / c_.Run.EntriesToWrite * 100;
    a.DoOverallProgress(static_cast<double>(overall), operation_, ppProcess, c_.Run.Cancel);
    return c_.Run.Cancel;
}

}  // namespace parcelo
