// TZABaseArchiver's dispatchers: each raises its event, or gives the default answer when no
// handler is assigned (a fixed value or one of the standard questions).
#include <algorithm>

#include "archive/archiver.h"
#include "archive/core/native_codes.h"

namespace parcelo {

namespace {

// Returns the text with every `from` character turned into `to`. Because the argument is taken by
// value, the caller's string is left untouched.
std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A multi-volume request: Cancel := False, then the handler. Without one there is no disk
// prompt to show, so a spanned archive's request is cancelled: nobody can supply the volume.
template <typename Handler, typename... Args>
void RequestVolume(const Handler& handler, TZABaseArchiver& sender, TZASpanningMode mode,
                   bool& cancel, Args&... args) {
    // Cancel is cleared first, so a handler that never sets it lets the request go on. Without a
    // handler, cancel is true only in smSpanning mode; with smNone, for example, it stays false.
    cancel = false;
    if (handler)
        handler(sender, args..., cancel);
    else
        cancel = mode == smSpanning;
}

}  // namespace

void TZABaseArchiver::DoOverallProgress(double progress, TZAProcessOperation operation,
                                        TZAProgressPhase phase, bool& cancel) {
    // Cleared before each call, so a Cancel left from an earlier event does not stop this one.
    cancel = false;
    if (OnOverallProgress) OnOverallProgress(*this, progress, operation, phase, cancel);
}

void TZABaseArchiver::DoFileProgress(const std::string& fileName, double progress,
                                     TZAProcessOperation operation, TZAProgressPhase phase,
                                     bool& cancel) {
    cancel = false;
    // The handler sees backslash separators: "dir/a.txt" is passed as "dir\a.txt", while fileName
    // itself keeps its forward slashes.
    if (OnFileProgress)
        OnFileProgress(*this, Replaced(fileName, '/', '\\'), progress, operation, phase, cancel);
}

void TZABaseArchiver::DoCopyTempFileProgress(double progress, TZAProgressPhase phase,
                                             bool& cancel) {
    cancel = false;
    if (OnCopyTempFileProgress) OnCopyTempFileProgress(*this, progress, phase, cancel);
}

void TZABaseArchiver::DoConfirmOverwrite(const std::string& sourceFileName,
                                         std::string& destFileName, bool& confirm) {
    // A handler's answer is taken as it stands. The dialog and the changes to
    // Options.OverwriteMode below happen only when no handler is assigned.
    if (OnConfirmOverwrite) {
        OnConfirmOverwrite(*this, sourceFileName, destFileName, confirm);
        return;
    }
    const std::string text =
        "Overwrite file \"" + destFileName + "\" with \"" + sourceFileName + "\"";
    switch (Dialogs.ConfirmOverwrite(text)) {
        case platform::TOverwriteAnswer::Yes:
            confirm = true;
            break;
        // The "to all" answers also store omAlways or omNever in Options.OverwriteMode, so the
        // choice outlasts this call.
        case platform::TOverwriteAnswer::YesToAll:
            confirm = true;
            Options.OverwriteMode = omAlways;
            break;
        case platform::TOverwriteAnswer::NoToAll:
            confirm = false;
            Options.OverwriteMode = omNever;
            break;
        case platform::TOverwriteAnswer::No:
        // Closing the dialog counts as No.
        case platform::TOverwriteAnswer::Closed:
            confirm = false;
            break;
    }
}

void TZABaseArchiver::DoConfirmProcessFile(const std::string& fileName,
                                           TZAProcessOperation operation,
                                           const platform::TSearchRec* found, bool& confirm) {
    // The default is to process the file; only a handler can refuse it.
    confirm = true;
    if (!OnConfirmProcessFile) return;
    // foundEntry_ points at the caller's search record only while the handler runs. TClear sets it
    // back to nullptr even if the handler throws, so the pointer never outlives the call.
    foundEntry_ = found;
    struct TClear {  // however the handler ends
        const platform::TSearchRec*& slot;
        ~TClear() { slot = nullptr; }
    } clear{foundEntry_};
    OnConfirmProcessFile(*this, fileName, operation, confirm);
}

void TZABaseArchiver::DoPassword(const std::string& fileName, std::string& newPassword,
                                 bool& skipFile) {
    if (OnPassword) {
        OnPassword(*this, fileName, newPassword, skipFile);
        return;
    }
    // A false result from the dialog skips the file; newPassword holds whatever the dialog wrote
    // into it.
    skipFile = !Dialogs.InputPassword("Password for \"" + fileName + "\"",
                                      "Enter password: ", newPassword);
}

void TZABaseArchiver::DoProcessFileFailure(const std::string& fileName,
                                           TZAProcessOperation operation, int32_t nativeError,
                                           int32_t errorCode, const std::string& errorMessage,
                                           TZAAction& action) {
    // A volume that cannot be had cannot be retried by asking.
    action = fxaIgnore;
    // A handler starts from fxaIgnore and its action is final; the volume check and the dialog
    // below are skipped.
    if (OnProcessFileFailure) {
        OnProcessFileFailure(*this, fileName, operation, nativeError, errorCode, errorMessage,
                             action);
        return;
    }
    // Without a handler, an unavailable volume aborts at once, without asking.
    if (nativeError == kNativeVolumeUnavailable) {
        action = fxaAbort;
        return;
    }
    // Each dialog answer maps to one action. Any other answer keeps the fxaIgnore set above.
    switch (
        Dialogs.ConfirmFailure(errorMessage + ". File processing error, possibly disk is full")) {
        case platform::TFailureAnswer::Retry:
            action = fxaRetry;
            break;
        case platform::TFailureAnswer::Ignore:
            action = fxaIgnore;
            break;
        case platform::TFailureAnswer::Abort:
            action = fxaAbort;
            break;
    }
}

void TZABaseArchiver::DoRequestBlankVolume(int32_t volumeNumber, std::string& volumeFileName,
                                           bool& cancel) {
    // Every volume request and DoDiskFull go through RequestVolume. In smSpanning mode with no
    // handler, each of them ends cancelled.
    RequestVolume(OnRequestBlankVolume, *this, FSpanningMode, cancel, volumeNumber, volumeFileName);
}

void TZABaseArchiver::DoRequestFirstVolume(std::string& volumeFileName, bool& cancel) {
    RequestVolume(OnRequestFirstVolume, *this, FSpanningMode, cancel, volumeFileName);
}

void TZABaseArchiver::DoRequestLastVolume(std::string& volumeFileName, bool& cancel) {
    RequestVolume(OnRequestLastVolume, *this, FSpanningMode, cancel, volumeFileName);
}

void TZABaseArchiver::DoRequestMiddleVolume(int32_t volumeNumber, std::string& volumeFileName,
                                            bool& cancel) {
    RequestVolume(OnRequestMiddleVolume, *this, FSpanningMode, cancel, volumeNumber,
                  volumeFileName);
}

void TZABaseArchiver::DoDiskFull(int32_t volumeNumber, const std::string& volumeFileName,
                                 bool& cancel) {
    RequestVolume(OnDiskFull, *this, FSpanningMode, cancel, volumeNumber, volumeFileName);
}

void TZABaseArchiver::DoStoreFile(std::string& fileName, uint32_t& fileAttr, std::string& comment,
                                  const std::string& originalFileName) {
    // Without a handler the name stays exactly as it was.
    if (!OnStoreFile) return;
    std::replace(fileName.begin(), fileName.end(), '/', '\\');
    OnStoreFile(*this, fileName, fileAttr, comment, originalFileName);
    // The name is converted back after the handler, so backslashes the handler wrote are stored as
    // slashes too: "a\b.txt" becomes "a/b.txt".
    std::replace(fileName.begin(), fileName.end(), '\\', '/');
}

void TZABaseArchiver::DoExtractFile(std::string& fileName, uint32_t& fileAttr,
                                    const std::string& comment) {
    // Unlike DoStoreFile, the conversion happens even without a handler and is never undone, so
    // fileName leaves this call with backslashes.
    std::replace(fileName.begin(), fileName.end(), '/', '\\');
    if (OnExtractFile) OnExtractFile(*this, fileName, fileAttr, comment);
}

void TZABaseArchiver::DoAfterOpen() {
    if (AfterOpen) AfterOpen(*this);
}

TZAHostSettings TZABaseArchiver::Settings() const {
    // Gathers the component's current properties into one TZAHostSettings, filling its members in
    // brace order; the order here must match the struct's member order.
    return {Name,
            Options,
            BaseDir,
            TempDir,
            Password,
            SFXStub,
            NoCompressionMasks,
            ExtractCorruptedFiles,
            FCompressionMode,
            FSpanningMode,
            SpanningOptions};
}

}  // namespace parcelo
