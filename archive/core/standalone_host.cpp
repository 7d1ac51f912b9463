/*
 * Fixed answers of a host that has nobody to ask, and a settings view bound to its own public
 * fields.
 */
#include "archive/core/standalone_host.h"

#include <algorithm>

namespace parcelo {

void TZAStandaloneHost::DoOverallProgress(double, TZAProcessOperation, TZAProgressPhase,
                                          bool& cancel) {
    // Progress never cancels a pass.
    cancel = false;
}

void TZAStandaloneHost::DoFileProgress(const std::string&, double, TZAProcessOperation,
                                       TZAProgressPhase, bool& cancel) {
    cancel = false;
}

void TZAStandaloneHost::DoConfirmOverwrite(const std::string&, std::string&, bool& confirm) {
    // An existing destination is never overwritten when the overwrite question is asked.
    confirm = false;
}

void TZAStandaloneHost::DoConfirmProcessFile(const std::string&, TZAProcessOperation,
                                             const platform::TSearchRec*, bool& confirm) {
    confirm = true;
}

void TZAStandaloneHost::DoProcessFileFailure(const std::string&, TZAProcessOperation, int32_t,
                                             int32_t, const std::string&, TZAAction& action) {
    // Any failure aborts the pass.
    action = fxaAbort;
}

// Name, attributes and comment go into the archive unchanged.
void TZAStandaloneHost::DoStoreFile(std::string&, uint32_t&, std::string&, const std::string&) {}

void TZAStandaloneHost::DoExtractFile(std::string& fileName, uint32_t&, const std::string&) {
    // Only the separators change: "dir/sub/a.txt" becomes "dir\sub\a.txt".
    std::replace(fileName.begin(), fileName.end(), '/', '\\');
}

TZAHostSettings TZAStandaloneHost::Settings() const {
    // Binds each member by reference: the view follows later changes to these fields and must not
    // outlive the host.
    return {Name,
            Options,
            BaseDir,
            TempDir,
            Password,
            SFXStub,
            NoCompressionMasks,
            ExtractCorruptedFiles,
            CompressionMode,
            SpanningMode,
            SpanningOptions};
}

}  // namespace parcelo
