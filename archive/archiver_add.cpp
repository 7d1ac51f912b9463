// Add and AddFile: the files chosen (file selection) and written (the update engine) in one
// batch. Apart from the rest of the component, like BeginUpdate: see archiver.h.
#include <vector>

#include "archive/archiver.h"
#include "archive/core/engine_lock.h"
#include "archive/core/native_codes.h"
#include "platform/paths.h"

namespace parcelo {

void TZABaseArchiver::Add(const std::string& fileMask, int32_t searchAttr,
                          const std::string& exclusionMask) {
    AddSelection(fileMask, searchAttr, exclusionMask, false);
}

void TZABaseArchiver::AddFile(const std::string& fileName, const platform::TSearchRec* found) {
    FExactFound = found;
    struct TReset {
        const platform::TSearchRec*& found;
        ~TReset() { found = nullptr; }
    } reset{FExactFound};
    AddSelection(fileName, kZAAnyFile, {}, true);
}

void TZABaseArchiver::AddSelection(const std::string& fileMask, int32_t searchAttr,
                                   const std::string& exclusionMask, bool exactNames) {
    if (!FActive) throw Error(kNativeNotOpen);
    if (FUpdateCount == 0 && FSpanningMode != smNone && DirectoryCount() > 0)
        throw Error(kNativeMultiVolumeModify);
    const std::vector<std::string> masks{fileMask};
    // The archive's own file is never added. A relative FileName counts from the current
    // folder, where the stream was opened.
    std::vector<std::string> exclusions;
    if (!exclusionMask.empty()) exclusions.push_back(exclusionMask);
    if (!FileName.empty()) exclusions.push_back(platform::ExpandFullPath(FileName));
    if (!FCurrentVolumeName.empty() && FCurrentVolumeName != FileName)
        exclusions.push_back(platform::ExpandFullPath(FCurrentVolumeName));

    BeginUpdate();
    try {
        TZAEngineGuard lock;
        FExactNames = exactNames;
        struct TReset {
            bool& flag;
            ~TReset() { flag = false; }
        } reset{FExactNames};
        SelectFiles(masks, searchAttr, Options.Recurse, false, exclusions);
    } catch (...) {
        // Entries recorded before the failure were never written: keeping them would leave
        // a directory that names data the file does not hold.
        FUpdateCount = 0;
        DiscardPendingChanges();
        throw;
    }
    try {
        EndUpdate();
    } catch (...) {
        FUpdateCount = 0;  // the commit has restored (or kept) the directory itself
        throw;
    }
}

}  // namespace parcelo
