#include "installer/runtime/silent_install.h"

#include "installer/runtime/installer.h"
#include "installer/runtime/unpacker.h"

namespace parcelo::installer {
namespace {

// The roles of a stub window with nothing to show: the texts are kept for the install to read
// back, questions are answered Abort, messages go nowhere (the installer logs them).
class TSilentWindow : public IInstallWindow {
  public:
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
    void ShowMessage(const std::string&, TMessageKind) override {}

  private:
    std::string name_;
    std::string folder_;
};

}  // namespace

int RunSilentInstall(IInstallSystem& system) noexcept {
    try {
        TZipArchiver unpacker(kUnpackerName);
        ApplyUnpackerSettings(unpacker);
        TSilentWindow window;
        TInstaller installer(unpacker, window, system);
        installer.SetSilent(true);
        try {
            installer.StartUp();
            if (installer.CheckInstall()) installer.Install();
        } catch (const std::exception&) {
            // Logged by the installer; the exit code tells the rest.
        }
        return installer.ExitCode();
    } catch (...) {
        return kExitFailed;
    }
}

}  // namespace parcelo::installer
