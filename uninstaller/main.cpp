// unistall.dll: the uninstaller, shipped next to the builder and run by the user as
// "unistall" + name + ".exe" from the Windows folder, where the installer moves it.
#include <windows.h>

#include "installer/record/install_record.h"
#include "installer/shell/shell_services.h"
#include "ui/application.h"
#include "ui/text.h"
#include "uninstaller/uninstaller.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: only the system folder is searched from here on.
    parcelo::shell::RestrictDllSearchToSystem();
    parcelo::shell::ComApartment com;
    parcelo::ui::Application app(instance);
    app.SetTitle("Удаление программы");
    parcelo::uninstaller::TDialogUi dialogs(app.Dialogs());
    try {
        // The program to remove is named only by this file's own name.
        const std::string fileName = parcelo::uninstaller::OwnFileName();
        const std::optional<std::string> name =
            parcelo::record::ProgramNameFromUninstaller(fileName);
        if (!name) {
            dialogs.Report(app.Title(),
                           "Программа удаления должна называться «unistall», имя программы и "
                           "«.exe», а этот файл называется «" +
                               parcelo::ui::FromAnsi(fileName) +
                               "». Неизвестно, какую программу удалять.\n\nНичего не удалено.",
                           true);
            return 1;
        }
        parcelo::uninstaller::TUninstaller uninstaller(*name, dialogs);
        app.SetTitle(uninstaller.Caption());
        uninstaller.SetSelfDeletion(parcelo::uninstaller::ScheduleSelfDeletion);
        return uninstaller.Run().outcome == parcelo::uninstaller::TOutcome::kDone ? 0 : 1;
    } catch (const std::exception& error) {
        app.ShowException(error);
        return 1;
    }
}
