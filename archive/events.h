// The archive component's events: one std::function per event. The first parameter is the
// component that raises it (the sender); parameters passed by reference are the engine's own
// variables, and what a handler assigns to them is what the engine reads back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/core/types.h"

namespace parcelo {

class TZABaseArchiver;

using TZANotifyEvent = std::function<void(TZABaseArchiver& sender)>;

// Progress: a percentage 0..100. Setting Cancel stops the pass.
using TZAProgressEvent =
    std::function<void(TZABaseArchiver& sender, double progress, TZAProcessOperation operation,
                       TZAProgressPhase phase, bool& cancel)>;
using TZAFileProgressEvent =
    std::function<void(TZABaseArchiver& sender, const std::string& fileName, double progress,
                       TZAProcessOperation operation, TZAProgressPhase phase, bool& cancel)>;
using TZACopyTempFileProgressEvent = std::function<void(TZABaseArchiver& sender, double progress,
                                                        TZAProgressPhase phase, bool& cancel)>;

using TZAConfirmOverwriteEvent =
    std::function<void(TZABaseArchiver& sender, const std::string& sourceFileName,
                       std::string& destFileName, bool& confirm)>;
using TZAConfirmProcessFileEvent =
    std::function<void(TZABaseArchiver& sender, const std::string& fileName,
                       TZAProcessOperation operation, bool& confirm)>;
using TZAOnPasswordEvent = std::function<void(TZABaseArchiver& sender, const std::string& fileName,
                                              std::string& newPassword, bool& skipFile)>;
using TZAProcessFileFailureEvent = std::function<void(
    TZABaseArchiver& sender, const std::string& fileName, TZAProcessOperation operation,
    int32_t nativeError, int32_t errorCode, const std::string& errorMessage, TZAAction& action)>;

// Multi-volume archives (not written by this engine).
using TZAOnRequestBlankVolumeEvent = std::function<void(
    TZABaseArchiver& sender, int32_t volumeNumber, std::string& volumeFileName, bool& cancel)>;
using TZAOnRequestFirstVolumeEvent =
    std::function<void(TZABaseArchiver& sender, std::string& volumeFileName, bool& cancel)>;
using TZAOnRequestLastVolumeEvent = TZAOnRequestFirstVolumeEvent;
using TZAOnRequestMiddleVolumeEvent = TZAOnRequestBlankVolumeEvent;
using TZAOnDiskFullEvent = std::function<void(TZABaseArchiver& sender, int32_t volumeNumber,
                                              const std::string& volumeFileName, bool& cancel)>;

// A file put into the directory by Add: the stored name (with "\" separators while the
// handler runs), its attributes and its comment may be changed.
using TZAOnStoreFileEvent =
    std::function<void(TZABaseArchiver& sender, std::string& fileName, uint32_t& fileAttr,
                       std::string& comment, const std::string& originalFileName)>;
// An entry about to be extracted: the name (with "\" separators) and attributes may be
// changed.
using TZAOnExtractFileEvent = std::function<void(TZABaseArchiver& sender, std::string& fileName,
                                                 uint32_t& fileAttr, const std::string& comment)>;

}  // namespace parcelo
