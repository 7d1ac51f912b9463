// The component's directory steps: a new archive gets a manager (and its stub), an existing
// one is opened as a plain or self-extracting archive and its directory read, and an empty
// archive is closed with its bare end record.
#include <algorithm>
#include <cctype>
#include <string>

#include "archive/archiver.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/directory/signed_executable.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace parcelo {
namespace {

// What Directory() shows without an archive. Not a local static, whose guard would link the
// C++ library's guard code into every installer stub.
const TZADirArray kNoEntries;

// The extension of `fileName`, lowered, contains ".exe": the archive may sit behind a
// program's image, and a signed program carries its certificate table behind the archive.
bool IsExecutableName(const std::string& fileName) {
    const std::string_view name = platform::ExtractFileName(fileName);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension.find(".exe") != std::string::npos;
}

using TManagerPtr = std::unique_ptr<TZADirManager, void (*)(TZADirManager*)>;

TManagerPtr MakeManager(TZAStream* stream, TZABaseArchiver* archiver, bool creating) {
    return TManagerPtr(new TZADirManager(stream, archiver, creating),
                       [](TZADirManager* m) { delete m; });
}

// OpenArchiveFile: whether the archive file ends with an end record. Volumes are never
// requested (multi-volume archives are not built), so the search runs once instead of
// looping until the last volume is in the drive.
bool OpenArchiveFile(TZADirManager& manager) { return manager.HasEndRecord(); }

// OpenExecutable: the same for a program, whose archive may sit in front of the certificate
// table of its signature.
bool OpenExecutable(TZAStream& stream, TZADirManager& manager) {
    if (const auto table = CertificateTableStart(stream)) manager.LimitEndSearch(*table);
    return manager.HasEndRecord();
}

// DetectSpanning: an end record makes a single-file archive (one that names a later disk too:
// no other volume of it is ever asked for); without one, a file on a removable drive may be
// the first of several volumes.
TZASpanningMode DetectSpanning(bool found, const std::string& fileName) {
    return !found && platform::IsRemovableDrive(fileName) ? smSpanning : smNone;
}

}  // namespace

// CreateArchive's last step: the manager of a new archive, which writes SFXStub first when
// one is named.
void TZABaseArchiver::NewDirectory() {
    if (FArchiveWriters) (this->*FArchiveWriters->NewDirectory)();
}

void TZABaseArchiver::NewDirectoryWithStub() {
    FDirManager = MakeManager(FStream, this, true);
    FDirManager->WritePrefix();
}

// The existing archive: found as a program or as an archive file, its spanning mode set,
// its directory read (or rebuilt, with the repair flag on).
void TZABaseArchiver::OpenDirectory() {
    TManagerPtr manager = MakeManager(FStream, this, false);
    const bool found =
        IsExecutableName(FileName) ? OpenExecutable(*FStream, *manager) : OpenArchiveFile(*manager);
    FSpanningMode = DetectSpanning(found, FileName);
    if (!found && !FRepair) throw Error(kNativeNoEndRecord);
    manager->ReadDirectory();
    FDirManager = std::move(manager);
}

// Nothing on a read-only archive, where writing can only fail.
void TZABaseArchiver::WriteEmptyDirectory() {
    if (FArchiveWriters) (this->*FArchiveWriters->WriteEmptyDirectory)();
}

void TZABaseArchiver::WriteEndRecordAlone() {
    if (!FDirManager) FDirManager = MakeManager(FStream, this, false);
    FDirManager->WriteDirectory(true);
}

TZADirectoryHealth TZABaseArchiver::DirectoryHealth() const {
    return FDirManager ? FDirManager->Health() : dhWhole;
}

bool TZABaseArchiver::SpannedPiece() const { return FDirManager && FDirManager->LastDisk() != 0; }

const TZADirArray& TZABaseArchiver::Directory() const {
    return FDirManager ? FDirManager->Dir() : kNoEntries;
}

int32_t TZABaseArchiver::DirectoryCount() {
    return FDirManager ? FDirManager->Dir().EntryCount() : 0;
}

void TZABaseArchiver::SaveDirectory() { FDirManager->SaveDirectory(); }

void TZABaseArchiver::DiscardPendingChanges() noexcept {
    FEarlyCompression.reset();
    if (!FDirManager) return;
    try {
        FDirManager->RestoreSavedDirectory();
    } catch (...) {
        // Copying needs memory; without it the recorded entries stay, which is all a function
        // that must not raise can do.
    }
}

}  // namespace parcelo
