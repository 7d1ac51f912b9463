#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "platform/search.h"
#include "tools/commands.h"
#include "tools/interruption.h"
#include "tools/output_replacement.h"
#include "tools/progress_display.h"
#include "tools/same_file.h"
#include "tools/stored_name_check.h"
#include "tools/terminal.h"

namespace parcelo::cli {
namespace {

// Whether the file `path`, listed with size 0, gives a byte when read.
bool HasContent(const std::string& path) {
    try {
        platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
        char byte;
        return file.Read(&byte, 1) == 1;
    } catch (const std::exception&) {
        return false;  // its Add then reports why it cannot be read
    }
}

// The one native code the command raises itself: a file or mask that chose nothing
// ("File \"%s\" not found").

// Follows one batch of Adds through the component's events: how many files each Add chose,
// the progress line while the batch is written, a report line for every file that failed
// (which is then left out), and a Cancel of the whole write when it is not wanted or a
// request to stop has come. The archive being replaced is never chosen, whatever its name.
class TCreateReport {
  public:
    // Installs the handlers on `archiver`, which must outlive this object, as `output`.
    TCreateReport(TZABaseArchiver& archiver, const TOutputReplacement& output, bool oemNames)
        : progress_(StandardErrorIsTerminal()), names_(oemNames) {
        archiver.OnStoreFile = [this](TZABaseArchiver&, std::string& stored, uint32_t&,
                                      std::string&, const std::string& source) {
            if (auto problem = names_.Check(stored, source); problem && !nameProblem_)
                nameProblem_ = std::move(problem);
        };
        archiver.OnConfirmProcessFile = [this, &output](TZABaseArchiver& sender,
                                                        const std::string& name,
                                                        TZAProcessOperation, bool& confirm) {
            // A device, FIFO or socket has no content to pack (and a FIFO would never end).
            // The listing that found the file has told its kind already.
            const platform::TSearchRec* found = sender.FoundEntry();
            if (found != nullptr ? found->Special
                                 : platform::FileKindOf(name) == platform::TFileKind::Special) {
                confirm = false;
                ++notRegular_;
                return;
            }
            if (output.IsTarget(name)) {
                confirm = false;
                return;
            }
            const auto listed =
                found != nullptr ? std::nullopt : platform::FileIdentityAndSizeOf(name);
            const int64_t size = found != nullptr ? found->Size : listed ? listed->Size : -1;
            if (size == 0 && HasContent(name)) {
                // A file of /proc or /sys: its size says 0 and its content comes only on
                // reading; packed by its size it would be stored empty without a word.
                confirm = false;
                if (!unknownSize_) unknownSize_ = name;
                return;
            }
            ++chosen_;
        };
        archiver.OnFileProgress = [this](TZABaseArchiver&, const std::string& name, double,
                                         TZAProcessOperation, TZAProgressPhase phase,
                                         bool& cancel) {
            if (InterruptRequested()) cancel = true;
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
            if (InterruptRequested()) cancel = true;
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
            // On a full disk no later file fits either: the write stops, and a new archive is
            // not left behind with whatever fitted.
            const size_t reasonEnd = message.find(": ");
            diskFull_ = reasonEnd != std::string::npos &&
                        platform::IsDiskFullText(std::string_view(message).substr(0, reasonEnd));
            action = diskFull_ ? fxaAbort : fxaIgnore;
        };
    }

    // Files chosen so far (every file that Add puts into the directory is confirmed first).
    int Chosen() const { return chosen_; }
    // Devices, FIFOs and sockets found and left out so far.
    int NotRegular() const { return notRegular_; }
    // The batch is not to be written: its write is cancelled before anything changes.
    void CancelWrite() { cancelWrite_ = true; }
    // Some file failed and was left out.
    bool AnyFailed() const { return failed_; }
    // The disk filled up: the write was stopped and changed nothing.
    bool DiskFull() const { return diskFull_; }
    // The first stored name that cannot be written, in words.
    const std::optional<std::string>& NameProblem() const { return nameProblem_; }
    // The first file whose size the system gives as 0 although it has content.
    const std::optional<std::string>& UnknownSize() const { return unknownSize_; }

  private:
    TProgressDisplay progress_;
    TStoredNameCheck names_;
    std::optional<std::string> nameProblem_;
    std::optional<std::string> unknownSize_;
    int chosen_ = 0;
    int notRegular_ = 0;
    bool cancelWrite_ = false;
    bool failed_ = false;
    bool diskFull_ = false;
    std::string name_;
    double percent_ = 0;
};

bool HasWildcard(const std::string& mask) { return mask.find_first_of("*?") != mask.npos; }

// Adds every file or mask of `o` in one batch. Raises native code 11 with the first argument
// that chose no file, a plain error for a name that is a device, FIFO or socket or a stored
// name that cannot be written (TStoredNameCheck), and
// EInterrupted on a request to stop, each after cancelling the batch's write; and what Add and
// the commit raise. Devices, FIFOs and sockets found by a mask are left out with a warning.
// Returns how much of what was chosen was written.
enum class TWritten { kAll, kSome, kNothing };
TWritten AddAll(TZABaseArchiver& archiver, const TCreateOptions& o,
                const TOutputReplacement& output, const std::string& archive) {
    TCreateReport report(archiver, output, archiver.Options.OEMFileNames);
    std::vector<std::string> unmatched;
    std::vector<std::string> notRegular;
    archiver.BeginUpdate();
    for (const std::string& file : o.Files) {
        if (InterruptRequested()) break;
        const int before = report.Chosen();
        const int notRegularBefore = report.NotRegular();
        archiver.Add(file, kZAAnyFile, o.Exclude);
        if (report.Chosen() != before) continue;
        (!HasWildcard(file) && report.NotRegular() > notRegularBefore ? notRegular : unmatched)
            .push_back(file);
    }
    if (!unmatched.empty() || !notRegular.empty() || report.NameProblem() || report.UnknownSize() ||
        InterruptRequested())
        report.CancelWrite();
    archiver.EndUpdate();
    StopIfInterrupted();
    if (report.NameProblem()) throw std::runtime_error(*report.NameProblem());
    if (report.UnknownSize())
        throw std::runtime_error("Cannot add \"" + *report.UnknownSize() +
                                 "\": the system gives its size as 0, yet it has content (a "
                                 "file of /proc or /sys); copy it to a regular file first");
    if (!notRegular.empty())
        throw std::runtime_error("Cannot add \"" + notRegular[0] + "\". " +
                                 platform::NotRegularFileText(platform::TFileKind::Special));
    if (!unmatched.empty()) {
        // The archive is never its own entry: saying it was not found would send the user
        // looking for a file that is there.
        if (!HasWildcard(unmatched[0]) &&
            (output.IsTarget(unmatched[0]) || SameFile(unmatched[0], archive)))
            throw std::runtime_error("Cannot add \"" + unmatched[0] +
                                     "\": it is the archive being written");
        throw EZAException::CreateFmt(kNativeNothingChosen, {unmatched[0]});
    }
    if (report.NotRegular() > 0)
        std::fprintf(stderr,
                     "Warning: %d found files left out: devices, FIFOs or sockets, not regular "
                     "files\n",
                     report.NotRegular());
    if (report.DiskFull()) return TWritten::kNothing;
    return report.AnyFailed() ? TWritten::kSome : TWritten::kAll;
}

}  // namespace

int RunCreate(const TRequest& request) {
    const TCreateOptions& o = request.Create;
    TZipArchiver archiver;  // no name: a message is the engine's text and native code alone
    archiver.Options.OEMFileNames = request.OemNames;
    archiver.SetCompressionMode(std::stoi(o.Level));  // native code 5 above 9, before any file
    archiver.Options.StorePath = o.StorePath;
    archiver.Options.Recurse = o.Recurse;
    archiver.BaseDir = o.BaseDir;
    archiver.NoCompressionMasks = o.Store;
    archiver.SetCompressionJobs(request.Jobs > 0 ? request.Jobs
                                                 : TZABaseArchiver::DefaultCompressionJobs());
    // Nothing here changes a chosen file before the batch is written.
    archiver.SetCompressWhileAdding(true);
    // The archive is made in a file beside it, which replaces it only when complete.
    TOutputReplacement output(request.Archive, o.AddToExisting);
    archiver.FileName = output.WorkFile();
    TWritten written;
    try {
        if (o.AddToExisting && output.TargetExisted()) {
            archiver.Open();
        } else {
            archiver.Open(kZAModeCreate);
        }
        written = AddAll(archiver, o, output, request.Archive);
    } catch (...) {
        archiver.Close();  // before the work file is removed (Windows removes no open file)
        throw;
    }
    archiver.Close();
    StopIfInterrupted();
    // A write stopped by a full disk changed nothing: an existing archive stays as it was, and
    // a new one is not made.
    if (written == TWritten::kNothing) return kExitFailed;
    output.Commit();
    return written == TWritten::kAll ? kExitOk : kExitFailed;
}

}  // namespace parcelo::cli
