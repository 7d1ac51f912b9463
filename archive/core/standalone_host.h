// TZAStandaloneHost: a TZAHost without a component behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/core/host.h"

namespace parcelo {

// A host without a component: settings of its own, as a new component has them, and the
// answers a component gives without handlers where nobody can be asked: Cancel false, Confirm
// true, an overwrite refused, a failure aborted; an extracted name gets "\" separators. For a
// module that runs on its own (a directory manager reading names as their bytes) and as the
// base of test hosts.
class TZAStandaloneHost : public TZAHost {
  public:
    std::string Name;
    TZAOptions Options;
    std::string BaseDir, TempDir, Password, SFXStub;
    std::vector<std::string> NoCompressionMasks;
    bool ExtractCorruptedFiles = false;
    uint8_t CompressionMode = 1;
    TZASpanningMode SpanningMode = smNone;
    TZASpanningOptions SpanningOptions;

    TZAStandaloneHost() = default;
    virtual ~TZAStandaloneHost() = default;
    TZAStandaloneHost(const TZAStandaloneHost&) = delete;
    TZAStandaloneHost& operator=(const TZAStandaloneHost&) = delete;

    void DoOverallProgress(double progress, TZAProcessOperation operation, TZAProgressPhase phase,
                           bool& cancel) override;
    void DoFileProgress(const std::string& fileName, double progress, TZAProcessOperation operation,
                        TZAProgressPhase phase, bool& cancel) override;
    void DoConfirmOverwrite(const std::string& sourceFileName, std::string& destFileName,
                            bool& confirm) override;
    void DoConfirmProcessFile(const std::string& fileName, TZAProcessOperation operation,
                              const platform::TSearchRec* found, bool& confirm) override;
    void DoProcessFileFailure(const std::string& fileName, TZAProcessOperation operation,
                              int32_t nativeError, int32_t errorCode,
                              const std::string& errorMessage, TZAAction& action) override;
    void DoStoreFile(std::string& fileName, uint32_t& fileAttr, std::string& comment,
                     const std::string& originalFileName) override;
    void DoExtractFile(std::string& fileName, uint32_t& fileAttr,
                       const std::string& comment) override;
    TZAHostSettings Settings() const override;
};

}  // namespace parcelo
