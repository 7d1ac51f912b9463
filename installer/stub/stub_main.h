// The program entry every stub shares: DLL loading restricted, COM on the UI thread, the
// application title "Setup Parcelo", the stub's window TForm1 on the real system, the message
// loop until the window closes.
#pragma once

#include <windows.h>

#include <exception>

#include "installer/runtime/install_texts.h"
#include "installer/runtime/windows_system.h"
#include "installer/shell/shell_services.h"
#include "ui/application.h"

namespace parcelo::installer {

template <class TStubWindow>
int RunStub(HINSTANCE instance) {
    // Before anything can load a DLL: setup programs run from download folders.
    shell::RestrictDllSearchToSystem();
    shell::ComApartment com;
    ui::Application app(instance);
    app.SetTitle(kApplicationTitle);
    try {
        TWindowsSystem system;
        TStubWindow form(app, system);
        app.Run(form);
    } catch (const std::exception& error) {
        app.ShowException(error);
        return 1;
    }
    return 0;
}

}  // namespace parcelo::installer
