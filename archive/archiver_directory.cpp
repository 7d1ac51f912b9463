// The component's directory steps: a new archive gets a manager (and its stub), an existing
// one is opened as a plain or self-extracting archive and its directory read, and an empty
// archive is closed with its bare end record.
#include <algorithm>
#include <cctype>
#include <string>

#include "archive/archiver.h"
#include "archive/dir_manager.h"
#include "archive/signed_executable.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace parcelo {
namespace {

constexpr int32_t kNativeNoEndRecord = 48;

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

}  // namespace

// CreateArchive's last step: the manager of a new archive, which writes SFXStub first when
// one is named.
void TZABaseArchiver::NewDirectory() { FDirManager = MakeManager(FStream, this, true); }

// OpenArchiveFile / OpenExecutable, DetectSpanning, then ReadDirectory. Volumes are never
// requested (multi-volume archives are not built), so the search for the end record runs
// once instead of looping over volumes.
void TZABaseArchiver::OpenDirectory() {
    TManagerPtr manager = MakeManager(FStream, this, false);
    if (IsExecutableName(FileName)) {
        // A signed program: the archive ends before the certificate table.
        if (const auto table = CertificateTableStart(*FStream)) manager->LimitEndSearch(*table);
    }
    const bool found = manager->HasEndRecord();
    // DetectSpanning: an end record of the first disk is a single-file archive; without an
    // end record a file on a removable drive may be the first of several volumes. An end
    // record that names a later disk is taken as a single file too: no volume of it is
    // ever asked for.
    FSpanningMode = !found && platform::IsRemovableDrive(FileName) ? smSpanning : smNone;
    if (!found && !FRepair) throw Error(kNativeNoEndRecord);
    manager->ReadDirectory();
    FDirManager = std::move(manager);
}

void TZABaseArchiver::WriteEmptyDirectory() {
    if (!FDirManager) FDirManager = MakeManager(FStream, this, false);
    FDirManager->WriteDirectory(true);
}

int32_t TZABaseArchiver::DirectoryCount() {
    return FDirManager ? FDirManager->FDir.EntryCount() : 0;
}

void TZABaseArchiver::SaveDirectory() {
    TZADirArray& dir = FDirManager->FDir;
    for (int32_t i = 0; i < dir.EntryCount(); ++i) dir.EntryRef(i).Marked = false;
    FDirManager->FSavedDir.CopyFrom(dir);
}

void TZABaseArchiver::DiscardPendingChanges() noexcept {
    if (!FDirManager) return;
    try {
        FDirManager->FDir.CopyFrom(FDirManager->FSavedDir);
    } catch (...) {
        // Copying needs memory; without it the recorded entries stay, which is all a function
        // that must not raise can do.
    }
}

}  // namespace parcelo
