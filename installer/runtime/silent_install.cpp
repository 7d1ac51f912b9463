#include "installer/runtime/silent_install.h"

#include <string>

#include "installer/runtime/installer.h"
#include "installer/runtime/setup_arguments.h"
#include "installer/runtime/unpacker.h"

namespace parcelo::installer {
namespace {

// One message as a line of its own; nothing when there is nowhere to write it.
void Report(std::FILE* messages, const std::string& text) {
    if (!messages) return;
    std::fputs((text + "\n").c_str(), messages);
    std::fflush(messages);
}

// The roles of a stub window with nothing to show: the texts are kept for the install to read
// back, questions are answered Abort, messages go to the standard error output (the installer
// logs them too).
class TSilentWindow : public IInstallWindow {
  public:
    explicit TSilentWindow(std::FILE* messages) : messages_(messages) {}
    std::string ProgramName() const override { return name_; }
    void SetProgramName(const std::string& name) override { name_ = name; }
    void SetWindowCaption(const std::string&) override {}
    void SetDescription(const std::string&) override {}
    std::string FolderText() const override { return folder_; }
    void SetFolderText(const std::string& folder) override { folder_ = folder; }
    void SetFolderEnabled(bool) override {}
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    void ProcessMessages() override {}
    void DiscardInput() override {}
    void SetBusyCursor(bool) override {}
    TZAAction AskFailure(const std::string&) override { return fxaAbort; }
    bool AskRetry(const std::string&) override { return false; }
    void ShowMessage(const std::string& text, TMessageKind) override { Report(messages_, text); }

  private:
    std::FILE* messages_;
    std::string name_;
    std::string folder_;
};

}  // namespace

int RunSilentInstall(IInstallSystem& system, std::FILE* messages) noexcept {
    try {
        if (ParseSetupArguments(system.CommandLine()).help) {
            Report(messages, SwitchesHelpText());
            return kExitFailed;  // nothing installed
        }
        TZipArchiver unpacker(kUnpackerName);
        ApplyUnpackerSettings(unpacker);
        TSilentWindow window(messages);
        TInstaller installer(unpacker, window, system);
        installer.SetSilent(true);
        try {
            installer.StartUp();
            if (installer.CheckInstall()) installer.Install();
        } catch (const std::exception& error) {
            // Logged by the installer, and said where a script sees it without a log.
            Report(messages, error.what());
        }
        return installer.ExitCode();
    } catch (...) {
        return kExitFailed;
    }
}

}  // namespace parcelo::installer
