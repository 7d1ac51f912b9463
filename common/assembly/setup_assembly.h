// Create Setup without a window: the profile, the temporary archive of the profile copy, the
// optional uninstaller and the listed files, and the setup program made of an installer stub
// followed by that archive. The builder's window and `parcelo-cli build` both run it, so both
// write the same bytes for the same profile, stub and files.
//
// The assembly reaches its caller only through ISetupWindow (progress maximum, message pump,
// the failure question). It builds from a TSetupJob taken once before it starts, so a window
// whose controls change while messages are pumped cannot change a running build.
//
// Temporary files ("parcelo.ini", "unistall" + name + ".exe", "setup.zip") live in a new,
// uniquely named folder in the user's temporary folder; it is removed at the end and on
// failure.
//
// The packed "parcelo.ini" is in the Windows ANSI code page (PackedProfileBytes), which the
// stubs read, on every system. Each file goes in by its name, never read as a mask
// (TZipArchiver::AddFile).
//
// Entry times are the files' last-write times. The freshly written "parcelo.ini" gets the
// newest last-write time among the listed files and the uninstaller source (when it is
// packed): the same inputs always give the same bytes, and no build-time clock enters the
// setup program. The uninstaller copy keeps its source's time.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archiver.h"
#include "common/profile/profile.h"
#include "common/profile/setup_names.h"
#include "platform/search.h"

namespace parcelo::builder {

// Everything one build reads, taken once before it starts. Paths are ANSI.
struct TSetupJob {
    Profile profile;              // name, uninstaller flag, description and files, in list order
    std::string setupPath;        // the setup program to write
    std::string profilePath;      // where to save the profile first; empty: no profile file
    std::string profileSource;    // the profile file the job was read from; empty: none
    std::string stubFile;         // the installer stub copied to the head of the setup program
    std::string uninstallerFile;  // "unistall.dll", read when profile.withUninstaller
    std::string baseDir;          // base folder for relative file names (Archiver.BaseDir)
};

// Why a job cannot be built. Checked before anything is written.
enum class TSetupProblemKind {
    kOutputIsInput,      // the setup program would overwrite a file the build reads or saves
    kFileMissing,        // a listed file does not exist
    kFileIsFolder,       // a listed file is a folder
    kFileNotRegular,     // a listed file is a device, FIFO or socket
    kReservedName,       // a listed file is named like a file Create Setup makes itself
    kDuplicateName,      // two listed files with different paths share a name (ignoring case)
    kUnstorableName,     // a name the archive cannot keep (lost in the OEM code page, wildcards)
    kWindowsName,        // a name Windows cannot create or the stubs refuse (IsSafeFileName)
    kNameNotInCodePage,  // the program name has a character Windows ANSI lacks
    kProgramName,  // the program name cannot name a folder (IsSafeFileName): the stubs refuse it
    kDescriptionNotInCodePage,  // so has the description
};

struct TSetupProblem {
    TSetupProblemKind kind;
    std::string file;            // the listed file's path (ANSI); the program name for kNameNot...
    std::string otherFile;       // kDuplicateName: the earlier file of that name;
                                 // kOutputIsInput: the setup program's path
    std::string character = {};  // k...NotInCodePage: the first character the page lacks

    // The warning text in the program's code page (LocalText), naming the file(s).
    std::string Text() const;
};

// What CheckSetupJob found of the listed files, one record per file in list order
// (platform::FindEntry of its path as listed), for Run to build from without asking the system
// about every file again. A file that changes in between is packed as the engine then reads
// it; one that is gone by then fails when it is read (the failure question).
struct TSetupFindings {
    std::vector<platform::TSearchRec> files;
};

// Checks `job` before any file is written: the setup program is none of the files the build
// reads or saves (the profile, its source, the stub, the uninstaller, a listed file) under
// any name, links included, since writing it would destroy what it is made from; the program
// name and the description, which the
// stubs read in the Windows ANSI code page, have every character in that page; the name is one
// the stubs install under (a Start-menu group, the uninstall entry, the uninstaller's copy), so a
// name Windows cannot give a folder is refused; every listed
// file is an existing regular file, none is named "parcelo.ini" (nor, with the uninstaller,
// like its copy), no two listed files with different paths share a name ignoring case, and
// every stored name - the listed files' names and, with the uninstaller, its copy's -
// survives the conversion to the OEM code page and back, holds no wildcard character and is
// a name Windows can create (IsSafeFileName). The output, then the name, then the
// description, then the first problem in list order, or nothing. With the name in the Windows ANSI
// code page and the copy's name in the OEM code page, the copy's stored name is the name the stubs
// compute from the name they read.
// `findings`, when given, receives what was found of the listed files (complete only when
// nothing is wrong).
std::optional<TSetupProblem> CheckSetupJob(const TSetupJob& job,
                                           TSetupFindings* findings = nullptr);

// What failed while a job was built.
enum class TSetupErrorKind {
    kNoTemporaryFolder,  // the private temporary folder could not be created
    kCopyFailed,         // copying the uninstaller failed
    kTimeNotSet,         // the profile copy's time could not be set
    kAborted,            // the failure question was answered Abort
    kNotFound,           // a file vanished between the checks and its Add
    kCancelled,          // a progress handler cancelled the writing of the archive
};

// A failed build; what() is the message in the program's code page, naming the file.
class ESetupError : public std::runtime_error {
  public:
    ESetupError(TSetupErrorKind kind, std::string fileName, std::string detail = {});

    TSetupErrorKind Kind;
    std::string FileName;  // the file concerned (for kCopyFailed its source)
    std::string Detail;    // kCopyFailed: the target; kAborted: the engine's message
};

// How the assembly reaches the window that runs it.
class ISetupWindow {
  public:
    virtual ~ISetupWindow() = default;
    // The profile is written and archiving starts: the progress bar counts from 0 to
    // `maximum` (100 per listed file, plus 100 with the uninstaller).
    virtual void StartProgress(int maximum) = 0;
    // Handles pending window messages.
    virtual void ProcessMessages() = 0;
    // The engine failed on one file: `text` is its message followed by ". File processing
    // error, possibly disk is full". Returns Abort, Retry or Ignore.
    virtual TZAAction AskFailure(const std::string& text) = 0;
};

// Sets the archive component's design-time settings for Create Setup: clMax and mode 9,
// stored names without folders, compatible sharing, flushed updates, OEM names, no spanning,
// no Zip64, on disk, corrupted entries not kept; and one compression job per processor
// (DefaultCompressionJobs). Events are left to the caller. Requires a closed component.
void ApplySetupArchiverSettings(TZipArchiver& archiver);

// The progress bar's maximum: 100 per listed file, plus 100 with the uninstaller.
int SetupProgressMaximum(std::size_t files, bool withUninstaller);

// The bar position after one overall progress event: the part of `maximum` that `progress`
// (a percentage, rounded to four decimals) stands for, without its fraction; never past
// `maximum` and never back from `position`. The archive is written in one update, whose
// percentages count the whole build's entries, so the bar fills in proportion to the entries
// written; MakeSFX's percentages that follow leave the full bar as it is.
int NextProgressPosition(int position, int maximum, double progress);

// The profile saved by Create Setup: `builderFolder` (final separator) + the setup file's
// name with a final ".exe" in any letter case replaced by ".pcl", or with ".pcl" appended
// when it has none. Nothing else in the path is changed.
std::string SetupProfilePath(std::string_view builderFolder, std::string_view setupPath);

// The window caption while Create Setup runs: "Создание дистрибутива: " + the setup path
// with every "exe" removed and then its folder (up to the last "\") removed, so
// "D:\dist\Setupmyprog.exe" gives "Setupmyprog." (bytes in, bytes out: UTF-8 stays UTF-8).
std::string SetupCaption(std::string_view setupPath);

// What a finished build left out of the setup program.
struct TSetupResult {
    // The files whose failure question was answered Ignore, named as the question named
    // them, in the order asked, each once. Empty: everything listed went in.
    std::vector<std::string> skippedFiles;
};

// The most lines of file names the message about skipped files shows.
inline constexpr std::size_t kSkippedFilesShown = 20;

// The message after a build that left `files` (ANSI) out, in the program's code page:
// "Создание дистрибутива выполнено, но эти файлы в него не вошли:", then one line per file;
// past kSkippedFilesShown files, the first kSkippedFilesShown - 1 and "…и ещё N" for the rest.
std::string SkippedFilesText(const std::vector<std::string>& files);

// One run of Create Setup on a component with the design-time settings applied.
class TSetupAssembly {
  public:
    // `archiver` and `window` must outlive this object. While Run works, the archiver's
    // failure question (OnProcessFileFailure) is answered here; its other events stay the
    // caller's (the builder's progress handler, the command line's display).
    TSetupAssembly(TZipArchiver& archiver, ISetupWindow& window);

    // Builds `job`, which must have passed CheckSetupJob: writes the profile (when
    // profilePath is set), starts the progress, makes the temporary archive with the profile
    // copy, the uninstaller copy and the listed files in list order, in one update written
    // and flushed once at its end, closes it, writes stub and archive as the setup program,
    // and deletes the temporary files and their folder, pumping messages between those
    // deletions. The caller's progress handlers are called as the engine raises the events.
    // Returns the files left out by an Ignore answer: the build still succeeds without them.
    // Raises ESetupError (no temporary folder, a failed copy, an Abort answer, a Cancel from a
    // progress handler), the engine's EZAException and the platform's stream errors (profile
    // not writable, file unreadable, stub missing, setup file not writable). On any failure
    // the archive is closed and the temporary folder removed before the exception continues;
    // the saved profile stays (a failed MakeSFX removes its own partial output).
    // `findings`: what CheckSetupJob found of this job's files just before, when at hand.
    TSetupResult Run(const TSetupJob& job, const TSetupFindings* findings = nullptr);

  private:
    // The component's AddFile of one full path inside the update; raises
    // ESetupError(kNotFound) when it found no file there.
    // `found`: what the checks found there, when at hand.
    void AddFile(const std::string& path, const platform::TSearchRec* found = nullptr);
    // Makes the profile copy and the uninstaller copy and adds them and the listed files in
    // one update; raises ESetupError(kAborted) when a failure question was answered Abort and
    // ESetupError(kCancelled) after a Cancel (the engine then rolled the update back without
    // raising). A failure before the update is written leaves it pending and unwanted: it is
    // dropped, not written, when the archive is closed.
    void AddAll(const TSetupJob& job, const TSetupFindings* findings,
                const std::string& profileCopy, const std::string& uninstallerCopy);

    TZipArchiver& archiver_;
    ISetupWindow& window_;
    // The last failure question of the running update: its file, message and answer.
    std::string failedFile_;
    std::string failureMessage_;
    bool aborted_ = false;
    bool cancelled_ = false;   // a progress handler answered Cancel
    bool abandoning_ = false;  // the pending update is not to be written
    bool found_ = false;       // the running Add met its file
    TSetupResult result_;
};

}  // namespace parcelo::builder
