#include "installer/runtime/setup_program.h"

#include "installer/runtime/install_texts.h"
#include "installer/runtime/setup_arguments.h"
#include "installer/runtime/silent_install.h"
#include "installer/runtime/windows_system.h"
#include "common/shell/shell_services.h"
#include "ui/text.h"

namespace parcelo::installer {

int RunSetupProgram(HINSTANCE instance, const TRunWindow& runWindow) {
    // Before anything can load a DLL: setup programs run from download folders.
    shell::RestrictDllSearchToSystem();
    shell::ComApartment com;
    TWindowsSystem system;
    TSetupArguments arguments = ParseSetupArguments(system.CommandLine());
    CheckSetupArguments(arguments);
    // Nothing of the window layer is even started: no window, no message box.
    if (arguments.silent) return RunSilentInstall(system);

    ui::Application app(instance);
    app.SetTitle(kApplicationTitle);
    if (arguments.help) {
        app.Messages().ShowMessageBox(nullptr, ui::FromAnsi(SwitchesHelpText()), app.Title(),
                                      MB_OK | MB_ICONINFORMATION);
        return kExitFailed;  // nothing installed
    }
    if (!arguments.Valid()) {
        app.Messages().ShowMessageBox(nullptr, ui::FromAnsi(ArgumentsMessage(arguments)),
                                      app.Title(), MB_OK | MB_ICONWARNING);
        return kExitWrongUse;
    }
    try {
        return runWindow(app, system);
    } catch (const std::exception& error) {
        app.ShowException(error);
        return kExitFailed;
    }
}

}  // namespace parcelo::installer
