#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/commands.h"
#include "tools/progress_display.h"
#include "tools/terminal.h"

namespace parcelo::cli {
namespace {

// The one native code the command raises itself: a file or mask that chose nothing
// ("File \"%s\" not found").

// Follows one batch of Adds through the component's events: how many files each Add chose,
// the progress line while the batch is written, a report line for every file that failed
// (which is then left out), and a Cancel of the whole write when it is not wanted.
class TCreateReport {
  public:
    // Installs the handlers on `archiver`, which must outlive this object.
    explicit TCreateReport(TZABaseArchiver& archiver) : progress_(StandardErrorIsTerminal()) {
        archiver.OnConfirmProcessFile = [this](TZABaseArchiver&, const std::string&,
                                               TZAProcessOperation, bool&) { ++chosen_; };
        archiver.OnFileProgress = [this](TZABaseArchiver&, const std::string& name, double,
                                         TZAProcessOperation, TZAProgressPhase phase, bool&) {
            if (phase == ppStart) {
                // The event gives "\" for every separator; shown with the system's own.
                name_ = name;
                std::replace(name_.begin(), name_.end(), '\\', platform::PathDelimiter());
                progress_.Show(percent_, name_);
            }
        };
        archiver.OnOverallProgress = [this](TZABaseArchiver&, double percent, TZAProcessOperation,
                                            TZAProgressPhase phase, bool& cancel) {
            percent_ = percent;
            if (phase == ppStart) cancel = cancelWrite_;
            if (phase == ppEnd) {
                progress_.Clear();
            } else if (phase == ppProcess) {
                progress_.Show(percent_, name_);
            }
        };
        archiver.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string& name,
                                               TZAProcessOperation, int32_t, int32_t,
                                               const std::string& message, TZAAction& action) {
            failed_ = true;
            progress_.Clear();
            std::printf("FAILED\t%s\t%s\n", name.c_str(), message.c_str());
            action = fxaIgnore;
        };
    }

    // Files chosen so far (every file that Add puts into the directory is confirmed first).
    int Chosen() const { return chosen_; }
    // The batch is not to be written: its write is cancelled before anything changes.
    void CancelWrite() { cancelWrite_ = true; }
    // Some file failed and was left out.
    bool AnyFailed() const { return failed_; }

  private:
    TProgressDisplay progress_;
    int chosen_ = 0;
    bool cancelWrite_ = false;
    bool failed_ = false;
    std::string name_;
    double percent_ = 0;
};

// Adds every file or mask of `o` in one batch. Raises native code 11 with the first argument
// that chose no file (after cancelling the batch's write) and what Add and the commit raise.
// Returns whether every file chosen was written.
bool AddAll(TZABaseArchiver& archiver, const TCreateOptions& o) {
    TCreateReport report(archiver);
    std::vector<std::string> unmatched;
    archiver.BeginUpdate();
    for (const std::string& file : o.Files) {
        const int before = report.Chosen();
        archiver.Add(file, kZAAnyFile, o.Exclude);
        if (report.Chosen() == before) unmatched.push_back(file);
    }
    if (!unmatched.empty()) report.CancelWrite();
    archiver.EndUpdate();
    if (!unmatched.empty()) throw EZAException::CreateFmt(kNativeNothingChosen, {unmatched[0]});
    return !report.AnyFailed();
}

}  // namespace

int RunCreate(const TRequest& request) {
    const TCreateOptions& o = request.Create;
    TZipArchiver archiver;  // no name: a message is the engine's text and native code alone
    archiver.Options.OEMFileNames = request.OemNames;
    archiver.FileName = request.Archive;
    archiver.SetCompressionMode(std::stoi(o.Level));  // native code 5 above 9, before any file
    archiver.Options.StorePath = o.StorePath;
    archiver.Options.Recurse = o.Recurse;
    archiver.BaseDir = o.BaseDir;
    archiver.NoCompressionMasks = o.Store;
    if (o.AddToExisting) {
        archiver.Open();
        return AddAll(archiver, o) ? kExitOk : kExitFailed;
    }
    archiver.Open(kZAModeCreate);
    try {
        return AddAll(archiver, o) ? kExitOk : kExitFailed;
    } catch (...) {
        // The archive was made by this command: a failed command leaves none behind.
        archiver.Close();
        platform::RemoveFile(request.Archive);
        throw;
    }
}

}  // namespace parcelo::cli
