// TZABaseArchiver and TZipArchiver: properties, states and the operations' preconditions.
// The dispatchers are in archiver_events.cpp; the seams in the archiver_<part>.cpp files.
#include "archive/archiver.h"

#include <utility>
#include <vector>

#include "archive/core/engine_lock.h"
#include "archive/core/native_codes.h"
#include "archive/streams/file_stream.h"
#include "archive/streams/memory_stream.h"
#include "archive/update/saved_tail.h"
#include "platform/exception.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace parcelo {

namespace {

// The version number in hundredths, written "2.70 " without the locale's help.
constexpr int kVersionHundredths = 270;

bool HasFileNamePart(const std::string& fileName) {
    return !platform::ExtractFileName(fileName).empty();
}

// Writes the whole of `image` to a new file `fileName`. Raises the platform's stream errors.
void SaveImage(TZAStream& image, const std::string& fileName) {
    TZAFileStream file(fileName, kZAModeCreate);
    std::vector<uint8_t> buffer(1 << 20);
    image.Seek(0, TSeekOrigin::Begin);
    for (size_t n; (n = image.Read(buffer.data(), buffer.size())) > 0;) {
        if (file.Write(buffer.data(), n) != n) throw platform::EStreamError("Stream write error");
    }
}

}  // namespace

TZABaseArchiver::TZABaseArchiver(std::string name) : Name(std::move(name)) {
    UpdateCompressionMethod();  // the base's own: 0xFFFF
}

TZABaseArchiver::~TZABaseArchiver() { Close(); }

EZAException TZABaseArchiver::Error(int32_t nativeError) const {
    return EZAException::Create(nativeError, Name);
}

EZAException TZABaseArchiver::Error(int32_t nativeError,
                                    std::initializer_list<TZAFmtArg> args) const {
    return EZAException::CreateFmt(nativeError, args, Name);
}

// ---- Properties ----

void TZABaseArchiver::SetCompressionLevel(TZACompressionLevel level) {
    static const uint8_t kModeOfLevel[] = {0, 1, 6, 9};
    if (level > clMax) return;  // not a level
    FCompressionLevel = level;
    FCompressionMode = kModeOfLevel[level];
    UpdateCompressionMethod();
}

void TZABaseArchiver::SetCompressionMode(int mode) {
    if (mode < 0 || mode > 9) throw Error(kNativeBadCompressionMode);
    FCompressionMode = static_cast<uint8_t>(mode);
    FCompressionLevel = mode == 0 ? clNone : mode <= 3 ? clFastest : mode <= 6 ? clNormal : clMax;
    UpdateCompressionMethod();
}

std::string TZABaseArchiver::CurrentVersion() const {
    const int fraction = kVersionHundredths % 100;
    return std::to_string(kVersionHundredths / 100) + "." + static_cast<char>('0' + fraction / 10) +
           static_cast<char>('0' + fraction % 10) + " ";
}

void TZABaseArchiver::SetSpanningMode(TZASpanningMode mode) {
    if (FActive) throw platform::Exception("Cannot set spanning mode on open archive");
    FSpanningMode = mode;
}

void TZABaseArchiver::SetInMemory(bool inMemory) {
    if (inMemory == FInMemory) return;
    if (FActive) {
        if (FInMemory) {
            if (FileName.empty()) throw Error(kNativeInMemoryNoFileName);
            // The image goes to FileName complete, as Close would leave it; any failure here
            // leaves the archive open in memory, nothing lost.
            CommitUpdate();
            if (FStream->Size() == 0) WriteEmptyDirectory();
            SaveImage(*FStream, FileName);
        }
        Close();
        FInMemory = inMemory;
        Open();
        return;
    }
    FInMemory = inMemory;
}

TZAArchiverState TZABaseArchiver::State() const {
    if (!FActive) return TZAArchiverState::Closed;
    return FUpdateCount > 0 ? TZAArchiverState::Updating : TZAArchiverState::Open;
}

void TZABaseArchiver::UpdateCompressionMethod() { FCompressionMethod = 0xFFFF; }

// ---- Opening and closing ----

void TZABaseArchiver::Open() {
    if (!FInMemory && !HasFileNamePart(FileName)) throw Error(kNativeNoFileName);
    uint16_t mode = kZAModeCreate;
    if (!FInMemory && platform::FileExists(FileName)) {
        // A moment's trial: whoever else holds the file for writing makes this a reader.
        try {
            platform::TFileStream trial(FileName, kZAModeReadWrite);
            mode = kZAModeReadWrite;
        } catch (const platform::EFileStreamError&) {
            mode = kZAModeReadOnly;
        }
    }
    Open(mode);
}

void TZABaseArchiver::Open(uint16_t mode) {
    static constexpr TZAArchiveWriters kWriters{&TZABaseArchiver::CreateArchiveStream,
                                                &TZABaseArchiver::NewDirectoryWithStub,
                                                &TZABaseArchiver::WriteEndRecordAlone};
    OpenInMode(mode, mode == kZAModeReadOnly ? nullptr : &kWriters);
}

void TZABaseArchiver::OpenInMode(uint16_t mode, const TZAArchiveWriters* writers) {
    if (!FInMemory && !HasFileNamePart(FileName)) throw Error(kNativeNoFileNameForMode);
    const bool create = mode == kZAModeCreate;
    if (!create && !platform::FileExists(FileName) && FSpanningMode != smSpanning &&
        !platform::IsRemovableDrive(FileName))
        throw Error(kNativeFileNotFound, {FileName});
    if (!create && FInMemory) throw Error(kNativeInMemoryCreateOnly, {FileName});
    Close();
    FCustomStream = false;
    FOpenMode = mode;
    FArchiveWriters = writers;
    try {
        if (create || FInMemory) {  // in memory only in create mode (above): never read only
            (this->*writers->CreateStream)();
            NewDirectory();
        } else {
            FSpanningMode = smNone;
            OpenArchiveStream();
            OpenDirectory();
        }
    } catch (...) {
        ReleaseArchive();
        throw;
    }
    FActive = true;
    DoAfterOpen();
}

void TZABaseArchiver::CreateArchiveStream() {
    if (FInMemory) {
        FOwnedStream = std::make_unique<TZAMemoryStream>();
        FStream = FOwnedStream.get();
    } else {
        OpenArchiveStream();
    }
}

void TZABaseArchiver::OpenArchiveStream() {
    ReleaseArchive();
    FOwnedStream = std::make_unique<TZAFileStream>(FileName, FOpenMode);
    FStream = FOwnedStream.get();
    FCurrentVolumeName = FileName;
}

void TZABaseArchiver::ReleaseArchive() noexcept {
    FEarlyCompression.reset();  // its workers read the batch's sources
    FDirManager.reset();        // before the stream it reads
    FStream = nullptr;
    FOwnedStream.reset();
    FCurrentVolumeName.clear();
}

void TZABaseArchiver::Close() noexcept {
    if (FActive) {
        try {
            CommitUpdate();
            if (FStream != nullptr && FStream->Size() == 0) WriteEmptyDirectory();
        } catch (...) {
            // Close never raises: a failed commit has rolled itself back already.
        }
        FActive = false;
    }
    FUpdateCount = 0;
    ReleaseArchive();
    FArchiveWriters = nullptr;
}

// ---- Updates ----
// BeginUpdate is in archiver_update.cpp, Add in archiver_add.cpp: see "Reading and writing".

void TZABaseArchiver::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (FUpdateCount == 1)
        CommitUpdate();
    else
        --FUpdateCount;
}

// The writing seams: nothing is pending before BeginUpdate has filled in the modules.
void TZABaseArchiver::SelectFiles(const std::vector<std::string>& masks, int32_t searchAttr,
                                  bool recurse, bool move,
                                  const std::vector<std::string>& exclusions) {
    if (FWriteModules)
        (this->*FWriteModules->SelectFiles)(masks, searchAttr, recurse, move, exclusions);
}

void TZABaseArchiver::CommitUpdate() {
    if (FUpdateCount <= 0) return;
    if (FWriteModules)
        (this->*FWriteModules->CommitUpdate)();
    else
        FUpdateCount = 0;
}

std::unique_ptr<TZAStream> TZABaseArchiver::OpenTempStream(const std::string& fileName) {
    return OpenTempFileStream(fileName);
}

// ---- Extraction and self-extracting output ----

void TZABaseArchiver::Extract(const std::string& fileMask, int32_t searchAttr,
                              const std::string& exclusionMask) {
    ProcessFiles(fileMask, searchAttr, exclusionMask, poExtract);
}

void TZABaseArchiver::TestFiles(const std::string& fileMask, int32_t searchAttr,
                                const std::string& exclusionMask) {
    ProcessFiles(fileMask, searchAttr, exclusionMask, poTest);
}

void TZABaseArchiver::ProcessFiles(const std::string& fileMask, int32_t searchAttr,
                                   const std::string& exclusionMask,
                                   TZAProcessOperation operation) {
    if (!FActive) throw Error(kNativeNotOpen);
    if (FUpdateCount > 0) throw Error(kNativeUpdateNotEnded);
    TZAEngineGuard lock;
    MarkItems(fileMask, searchAttr, exclusionMask);
    ProcessMarkedItems(operation);
}

// ---- TZipArchiver ----

TZipArchiver::TZipArchiver(std::string name) : TZABaseArchiver(std::move(name)) {
    FZipFormat = true;
    FZip64Mode = zmDisabled;
    UpdateCompressionMethod();  // the base constructor could only reach the base's own
}

void TZipArchiver::UpdateCompressionMethod() { FCompressionMethod = FCompressionMode != 0 ? 8 : 0; }

}  // namespace parcelo
