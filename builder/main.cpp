// Parcelo.exe: the distribution builder.
#include <windows.h>

#include "builder/unit1.h"
#include "common/shell/shell_services.h"
#include "ui/application.h"
#include "platform/paths.h"
#include "ui/files.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: only the system folder is searched from here on.
    parcelo::shell::RestrictDllSearchToSystem();
    parcelo::shell::ComApartment com;
    parcelo::ui::Application app(instance);
    app.SetTitle("Parcelo");
    try {
        parcelo::builder::TForm1 form(app, parcelo::platform::ProgramFolder());
        app.Run(form);
    } catch (const std::exception& error) {
        app.ShowException(error);
        return 1;
    }
    return 0;
}
