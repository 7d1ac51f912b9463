// plainstub: the plain installer window in front of a setup program's archive.
#include <windows.h>

#include "installer/plain/unit1.h"
#include "installer/runtime/install_texts.h"
#include "installer/runtime/windows_system.h"
#include "installer/shell/shell_services.h"
#include "ui/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: setup programs run from download folders.
    parcelo::shell::RestrictDllSearchToSystem();
    parcelo::shell::ComApartment com;
    parcelo::ui::Application app(instance);
    app.SetTitle(parcelo::installer::kApplicationTitle);
    try {
        parcelo::installer::TWindowsSystem system;
        parcelo::plain::TForm1 form(app, system);
        app.Run(form);
    } catch (const std::exception& error) {
        app.ShowException(error);
        return 1;
    }
    return 0;
}
