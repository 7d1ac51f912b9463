// The entry every stub shares: reads the command line, then runs the unattended install of
// /S, tells the user about wrong arguments (a message box listing the switches), or shows the
// stub's window. Returns the program's exit code (setup_arguments.h). Windows only.
#pragma once

#include <windows.h>

#include <functional>

#include "installer/runtime/install_system.h"
#include "ui/application.h"

namespace parcelo::installer {

// Shows a stub's window and runs it until it closes; returns the exit code.
using TRunWindow = std::function<int(ui::Application& app, IInstallSystem& system)>;

int RunSetupProgram(HINSTANCE instance, const TRunWindow& runWindow);

// The entry of a stub whose window TForm is made from (app, system) and tells its installer
// (TInstaller) by Installer(): `return RunSetupProgram<TForm1>(instance);` is the whole WinMain.
template <class TForm>
int RunSetupProgram(HINSTANCE instance) {
    return RunSetupProgram(instance, [](ui::Application& app, IInstallSystem& system) {
        TForm form(app, system);
        app.Run(form);
        return form.Installer().ExitCode();
    });
}

}  // namespace parcelo::installer
