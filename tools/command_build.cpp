// parcelo-cli build: the builder's Create Setup from a saved profile, without a window. The
// same assembly as the builder's, so the same profile, stub and files give the same bytes.
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "common/profile/profile.h"
#include "common/profile/profile_encoding.h"
#include "common/profile/profile_paths.h"
#include "common/assembly/setup_assembly.h"
#include "common/text/local_text.h"
#include "platform/codepage.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "tools/commands.h"
#include "tools/interruption.h"
#include "tools/progress_display.h"
#include "tools/shipped_files.h"
#include "tools/terminal.h"

namespace parcelo::cli {
namespace {

using builder::TSetupJob;

// The command line has no window: nothing to pump, and nobody to ask about a failed file,
// so the build stops there (the assembly then raises with the engine's message).
class THeadlessWindow : public builder::ISetupWindow {
  public:
    void StartProgress(int) override {}
    void ProcessMessages() override {}
    TZAAction AskFailure(const std::string&) override { return fxaAbort; }
};

// The stub for --stub: a bare name is an installer interface, the file NAME.pcls that came
// with parcelo-cli (as the builder offers the stubs next to itself); anything else is a path.
// A bare name given with its extension ("plainstub.pcls") is that file, not NAME.pcls.pcls.
std::string StubFile(const std::string& nameOrPath) {
    if (platform::FileNameStart(nameOrPath) != 0) return nameOrPath;
    const std::string extension = builder::kStubExtension;
    const bool hasExtension =
        nameOrPath.size() > extension.size() &&
        platform::AnsiLower(nameOrPath.substr(nameOrPath.size() - extension.size())) == extension;
    return ShippedFile(nameOrPath + (hasExtension ? "" : extension));
}

// Raises a plain error naming the file (`role`: what it is for) when it cannot be opened for
// reading or is not a regular file: before anything is written.
void CheckReadable(const char* role, const std::string& path) {
    try {
        platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
    } catch (const platform::EFileStreamError& error) {
        throw std::runtime_error(std::string(role) + ": " + error.what());
    }
    if (!platform::IsRegularFile(path))
        throw std::runtime_error(std::string(role) + ": \"" + path + "\" is not a regular file");
}

// Whether `bytes` can be a profile: text, with no control character but the line breaks and
// tabs (a program or an archive given by mistake holds some at once).
bool IsText(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return false;
    return true;
}

// The current folder with a final separator: the component's base folder.
std::string CurrentFolderWithSeparator() {
    std::string folder = platform::CurrentFolder();
    if (folder.empty() || folder.back() != platform::PathDelimiter())
        folder += platform::PathDelimiter();
    return folder;
}

// The profile at `path` as the builder's Open reads it, from the code page `encoding` names
// (or guesses), its file lines made the paths of the files they name (relative ones after the
// profile's folder). Prints the reason and gives nothing when the profile cannot be used.
std::optional<builder::Profile> ReadProfile(const std::string& path,
                                            builder::TProfileEncoding encoding) {
    const std::string bytes = builder::ReadProfileBytes(path);
    if (!IsText(bytes)) {
        std::fprintf(stderr, "Profile \"%s\" is not a text profile (a saved .pcl file)\n",
                     path.c_str());
        return std::nullopt;
    }
    const auto text = builder::DecodeProfileText(bytes, encoding);
    if (!text) {
        std::fprintf(stderr,
                     platform::IsValidUtf8(bytes)
                         ? "Profile \"%s\" holds characters this system's code page lacks\n"
                         : "Profile \"%s\" is not UTF-8 text\n",
                     path.c_str());
        return std::nullopt;
    }
    builder::Profile profile = builder::ProfileFromLines(builder::SplitProfileLines(*text));
    const std::string folder(platform::ExtractFilePath(platform::ExpandFullPath(path)));
    for (std::string& file : profile.files) {
        const auto resolved = builder::ProfileFilePath(file, folder);
        if (!resolved) {
            std::fprintf(stderr,
                         "Profile \"%s\": \"%s\" is a Windows path, which cannot be opened "
                         "here; list the file by its full path on this system or relative to "
                         "the profile's folder\n",
                         path.c_str(), file.c_str());
            return std::nullopt;
        }
        file = *resolved;
    }
    return profile;
}

}  // namespace

int RunBuild(const TRequest& request) {
    TSetupJob job;
    const auto profile = ReadProfile(request.Profile, request.ProfileEncoding);
    if (!profile) return kExitFailed;
    job.profile = *profile;
    job.setupPath = request.Output;
    job.stubFile = StubFile(request.Stub);
    job.uninstallerFile = request.Uninstaller.empty() ? ShippedFile(builder::kUninstallerFileName)
                                                      : request.Uninstaller;
    job.baseDir = CurrentFolderWithSeparator();
    job.profileSource = request.Profile;

    CheckReadable("Installer stub", job.stubFile);
    if (job.profile.withUninstaller) CheckReadable("Uninstaller", job.uninstallerFile);
    builder::TSetupFindings findings;  // the files as checked: the build asks no more
    if (const auto problem = builder::CheckSetupJob(job, &findings)) {
        std::fprintf(stderr, "%s\n", problem->Text().c_str());
        return kExitFailed;
    }

    TZipArchiver archiver("Archiver");
    builder::ApplySetupArchiverSettings(archiver);  // one job per processor
    if (request.Jobs > 0) archiver.SetCompressionJobs(request.Jobs);
    TProgressDisplay progress(StandardErrorIsTerminal());
    // The entry being packed by its stored (bare) name, then the setup program being written.
    // The event names files with "\" for every "/", on POSIX too.
    std::string current;
    archiver.OnFileProgress = [&](TZABaseArchiver&, const std::string& fileName, double,
                                  TZAProcessOperation operation, TZAProgressPhase, bool& cancel) {
        if (InterruptRequested()) cancel = true;
        current = operation == poMakeSFX ? job.setupPath
                                         : fileName.substr(fileName.find_last_of("\\/") + 1);
    };
    archiver.OnOverallProgress = [&](TZABaseArchiver&, double percent, TZAProcessOperation,
                                     TZAProgressPhase, bool& cancel) {
        if (InterruptRequested()) cancel = true;
        progress.Show(percent, current);
    };
    THeadlessWindow window;
    builder::TSetupAssembly(archiver, window).Run(job, &findings);
    progress.Clear();
    return kExitOk;
}

}  // namespace parcelo::cli
