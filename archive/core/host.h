// TZAHost: what the engine's modules (file selection, the update engine, entry compression,
// extraction, self-extracting output, the directory manager) see of the component that runs
// them: its event dispatchers and the settings they read. The component implements it; a module
// can be run and tested with any other host, without the component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/core/options.h"
#include "archive/core/types.h"

namespace parcelo {
namespace platform {
struct TSearchRec;
}

// The host's settings, named as the component's properties. A view of the host's own fields,
// not a copy: it follows every change made while a module runs (the overwrite question's Yes to
// All switches Options.OverwriteMode for the rest of a pass) and lives as long as the host.
struct TZAHostSettings {
    const std::string& Name;  // begins every EZAException message; empty: no name
    const TZAOptions& Options;
    const std::string& BaseDir;   // base of relative names when adding, destination of extraction
    const std::string& TempDir;   // folder of the update's temporary file; empty: the system's
    const std::string& Password;  // given to new entries
    const std::string& SFXStub;   // written in front of a new archive when not empty
    const std::vector<std::string>& NoCompressionMasks;  // files added without compression
    const bool& ExtractCorruptedFiles;                   // keep extracted data that fails its test
    const uint8_t& CompressionMode;                      // 0..9 for new entries
    const TZASpanningMode& SpanningMode;
    const TZASpanningOptions& SpanningOptions;
};

class TZAHost {
  public:
    // ---- Events: each raises the component's event of that name, or gives its default ----
    // Names arrive with "/" separators. What each does without a handler is told in archiver.h.

    virtual void DoOverallProgress(double progress, TZAProcessOperation operation,
                                   TZAProgressPhase phase, bool& cancel) = 0;
    virtual void DoFileProgress(const std::string& fileName, double progress,
                                TZAProcessOperation operation, TZAProgressPhase phase,
                                bool& cancel) = 0;
    virtual void DoConfirmOverwrite(const std::string& sourceFileName, std::string& destFileName,
                                    bool& confirm) = 0;
    // `found`: what the folder listing told of the file (its kind among others), so that a
    // handler need not ask the system again; null when no listing found it.
    virtual void DoConfirmProcessFile(const std::string& fileName, TZAProcessOperation operation,
                                      const platform::TSearchRec* found, bool& confirm) = 0;
    virtual void DoProcessFileFailure(const std::string& fileName, TZAProcessOperation operation,
                                      int32_t nativeError, int32_t errorCode,
                                      const std::string& errorMessage, TZAAction& action) = 0;
    virtual void DoStoreFile(std::string& fileName, uint32_t& fileAttr, std::string& comment,
                             const std::string& originalFileName) = 0;
    virtual void DoExtractFile(std::string& fileName, uint32_t& fileAttr,
                               const std::string& comment) = 0;

    // ---- Settings ----
    virtual TZAHostSettings Settings() const = 0;

  protected:
    ~TZAHost() = default;  // a host is never deleted through this interface
};

}  // namespace parcelo
