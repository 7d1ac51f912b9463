// Start-up: the profile out of the setup program and the window filled from it.
#include "common/profile/profile.h"
#include "common/text/local_text.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/installer.h"
#include "installer/runtime/system_folders.h"
#include "installer/runtime/uninstall_entry.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/files.h"

namespace parcelo::installer {
namespace {

// Removes the profile and its private folder when start-up ends, however it ends.
class TProfileFolder {
  public:
    explicit TProfileFolder(std::string folder) : folder_(std::move(folder)) {}
    ~TProfileFolder() {
        platform::RemoveFile(Profile());
        platform::RemoveFolder(folder_);
    }
    TProfileFolder(const TProfileFolder&) = delete;
    TProfileFolder& operator=(const TProfileFolder&) = delete;
    const std::string& Folder() const { return folder_; }
    std::string Profile() const { return folder_ + kProfileName; }

  private:
    std::string folder_;
};

}  // namespace

void TInstaller::ReadArguments() {
    arguments_ = ParseSetupArguments(system_.CommandLine());
    CheckSetupArguments(arguments_);
    if (arguments_.logFile) {
        try {
            log_ = std::make_unique<TInstallLog>(*arguments_.logFile);
        } catch (const std::exception& error) {
            // The install does not need its log: it goes on, and whoever asked for the log
            // learns at once that there is none. Wrong arguments are told instead.
            if (arguments_.Valid()) {
                logReported_ = true;
                window_.ShowMessage(builder::LocalText(kLogNotCreated) + *arguments_.logFile +
                                        builder::LocalText("»: ") + error.what(),
                                    TMessageKind::kWarning);
            }
        }
    }
    Log(kLogSetup, system_.OwnExecutable());
    if (!arguments_.Valid()) throw platform::Exception(ArgumentsMessage(arguments_));
}

std::string TInstaller::ProposedFolder(const std::string& name) {
    // Installed before: the same folder again, or a second copy would be left behind.
    if (record::IsSafeFileName(name)) {
        const auto location =
            system_.ReadRegistryValue(UninstallKey(name), record::kInstallLocationValue);
        if (location && location->type == TRegistryType::kString &&
            IsFullFolderPath(location->text)) {
            std::string folder = location->text;
            while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
                folder.pop_back();
            return folder;
        }
    }
    return ProposedInstallFolder(ProgramsFolder(system_),
                                 system_.KnownFolder(TKnownFolder::kSystemDrive), name);
}

void TInstaller::StartUp() {
    ready_ = false;
    log_.reset();
    logReported_ = false;
    exitCode_ = kExitWrongUse;
    try {
        ReadArguments();
        StartUpSteps();
    } catch (const std::exception& error) {
        Log(kLogError, error.what());
        Conclude(exitCode_);
        throw;
    }
    exitCode_ = kExitFailed;  // nothing installed yet
    ready_ = true;
}

void TInstaller::StartUpSteps() {
    // No temporary folder is the machine's fault, not the setup program's.
    exitCode_ = kExitFailed;
    // A folder of this run's own, not the root of drive C: (not writable on current Windows;
    // two setups at once would read each other's profile; a user's own file would go).
    const std::string temp = system_.CreateTempFolder();
    if (temp.empty()) throw platform::Exception(builder::LocalText(kNoTempFolder));
    // From here on a failure means the setup program carries no readable distribution.
    exitCode_ = kExitWrongUse;
    const TProfileFolder folder(temp);
    // Only the top-level profile: one in a folder would stay behind in the temporary folder.
    ExtractOwnArchive(kProfileName, folder.Folder(), true);
    if (!platform::FileExists(folder.Profile()))
        throw platform::Exception(builder::LocalText(kNoProfile));
    // The packed profile is Windows ANSI text wherever the setup program was built (on
    // Windows that is this system's own text; the native build reads it as UTF-8).
    const builder::ProfileLines lines = builder::SplitProfileLines(
        platform::WindowsAnsiToAnsi(builder::ReadProfileBytes(folder.Profile())));
    const std::string& name = lines.Line(builder::kProfileNameLine);
    window_.SetProgramName(name);
    window_.SetWindowCaption(kCaptionPrefix + name);
    platform::RemoveFile(folder.Profile());
    window_.SetDescription(lines.Line(builder::kProfileDescriptionLine));
    window_.SetProgress(0);
    window_.SetStatus(builder::LocalText(kUnpackingFiles));
    window_.SetFolderText(arguments_.folder ? *arguments_.folder : ProposedFolder(name));
    Log(kLogProgram, window_.ProgramName());
}

}  // namespace parcelo::installer
