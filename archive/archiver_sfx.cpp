// Seam: self-extracting output. MakeSFX checks its preconditions and the component's state
// and puts the steps of sfx/sfx_output.h together; the component's own archive is only read.
#include <initializer_list>
#include <memory>

#include "archive/archiver.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/sfx/sfx_output.h"
#include "archive/streams/file_stream.h"
#include "archive/streams/stream_io.h"
#include "platform/file_stream.h"
#include "platform/files.h"

namespace parcelo {
namespace {

constexpr uint16_t kReadSharingAll = platform::fmOpenRead | platform::fmShareDenyNone;

}  // namespace

// Writes SFXStub followed by the archive to `fileName` and rewrites the copied directory.
// Raises native code 17 (no SFXStub), 18 (no such stub file), 49 (multi-volume) and 36 (the
// output is the stub or the archive itself, whatever the spelling) before anything is
// touched; then commits pending changes (what the commit raises, no output made); 50 when the
// archive already has data in front of it; 56 when the stub or the archive cannot be copied
// whole or a progress event cancels; the platform's stream errors (the stub, FileName or the
// output cannot be opened) and the directory errors of the copy. On every failure after the
// output was created it is removed again. The component stays open or closed as it was.
void TZABaseArchiver::MakeSFX(const std::string& fileName) {
    if (SFXStub.empty()) throw Error(kNativeNoStub);
    if (!platform::FileExists(SFXStub)) throw Error(kNativeStubNotFound, {SFXStub});
    if (FSpanningMode != smNone) throw Error(kNativeMultiVolume);
    // Creating the output would empty the file it is to be made from.
    for (const std::string* source : {&SFXStub, &FileName, &FCurrentVolumeName}) {
        if (platform::SameFile(fileName, *source)) throw Error(kNativeOutputIsSource, {fileName});
    }
    if (FUpdateCount > 0) CommitUpdate();

    TZAFileStream stub(SFXStub, kReadSharingAll);
    TSFXOutputFile output(fileName);
    // The archive to copy: the component's own stream (put back where it was afterwards), or
    // FileName opened for this call only.
    std::unique_ptr<TZAFileStream> closedArchive;
    std::unique_ptr<TStreamPositionKeeper> keepPosition;
    TZAStream* archive = FStream;
    TSFXSource source;
    if (FActive && FStream != nullptr) {
        keepPosition = std::make_unique<TStreamPositionKeeper>(*FStream);
        if (FDirManager) source = DescribeDirectory(*FDirManager);
    } else {
        closedArchive = std::make_unique<TZAFileStream>(FileName, kReadSharingAll);
        archive = closedArchive.get();
        source = DescribeArchiveFile(*archive, *this);
    }
    if (source.HasPrefix) throw Error(kNativeHasStub);
    // A new archive not yet written holds nothing; Close would make it the bare end record.
    const bool archiveEmpty = archive->Size() == 0;

    // A short write says why (a full disk), the rest reads as before.
    const auto copyFailed = [&] {
        return EZAException::CreateWithReason(kNativeCopyFailed, {},
                                              output.Stream().WriteErrorText(), Name);
    };
    if (!AppendArchive(output.Stream(), stub, nullptr)) throw copyFailed();
    FRunState.Progress = true;
    FRunState.Cancel = false;  // a Cancel left from an earlier pass stops nothing here
    FRunState.BytesTotal = static_cast<long double>(archive->Size());
    // The file event, then the overall one; a Cancel from the file event before a block
    // spares the overall event, as in every pass.
    const TSFXProgress progress = [this](double percent, TZAProgressPhase phase) {
        FRunState.BytesDone = FRunState.BytesTotal * percent / 100;
        DoFileProgress(FileName, percent, poMakeSFX, phase, FRunState.Cancel);
        const bool fileCancel = FRunState.Cancel;
        if (fileCancel && phase == ppProcess) return true;
        DoOverallProgress(percent, poMakeSFX, phase, FRunState.Cancel);
        return fileCancel || FRunState.Cancel;
    };
    if (!AppendArchive(output.Stream(), *archive, progress)) throw copyFailed();
    RewriteOutputDirectory(output.Stream(), stub.Size(), source, Name, archiveEmpty);
    output.Keep();
}

}  // namespace parcelo
