// unistall.dll: the uninstaller, shipped next to the builder and run by the user as
// "unistall" + name + ".exe" from the Windows folder, where the installer moves it; "/S" runs
// it without a question or a message.
#include <windows.h>

#include "common/record/install_record.h"
#include "common/shell/shell_services.h"
#include "ui/application.h"
#include "ui/text.h"
#include "uninstaller/arguments.h"
#include "uninstaller/uninstaller.h"

namespace {

using namespace parcelo::uninstaller;

// Runs the removal with `ui` asking and telling; returns the exit code. With a window `app`
// takes the program's caption for its error box.
int Uninstall(IUninstallUi& ui, parcelo::ui::Application* app) {
    // The program to remove is named only by this file's own name.
    const std::string fileName = OwnFileName();
    const std::optional<std::string> name = parcelo::record::ProgramNameFromUninstaller(fileName);
    if (!name) {
        ui.Report(app ? app->Title() : std::string(),
                  "Программа удаления должна называться «unistall», имя программы и «.exe», а "
                  "этот файл называется «" +
                      parcelo::ui::FromAnsi(fileName) +
                      "». Неизвестно, какую программу удалять.\n\nНичего не удалено.",
                  true);
        return kExitKept;
    }
    TUninstaller uninstaller(*name, ui);
    if (app) app->SetTitle(uninstaller.Caption());
    uninstaller.SetSelfDeletion(ScheduleSelfDeletion);
    uninstaller.SetOwnFolder(OwnFolder());
    return uninstaller.Run().ExitCode();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: only the system folder is searched from here on.
    parcelo::shell::RestrictDllSearchToSystem();
    parcelo::shell::ComApartment com;
    const TUninstallArguments arguments =
        ParseUninstallArguments(parcelo::ui::WideToUtf8(GetCommandLineW()));
    if (arguments.silent) {
        if (!arguments.unknown.empty()) return kExitWrongUse;
        TSilentUi silent;
        try {
            return Uninstall(silent, nullptr);
        } catch (const std::exception&) {
            return kExitKept;
        }
    }
    parcelo::ui::Application app(instance);
    app.SetTitle("Удаление программы");
    TDialogUi dialogs(app.Messages());
    if (!arguments.unknown.empty()) {
        dialogs.Report(app.Title(),
                       "Неизвестный параметр «" + arguments.unknown +
                           "».\n\nПараметр программы удаления:\n/S — удалить программу без "
                           "вопросов и сообщений.\n\nКод завершения: 0 — всё установленное "
                           "удалено, 1 — что-то оставлено или удаление не выполнено, 2 — "
                           "неверные параметры.",
                       true);
        return kExitWrongUse;
    }
    try {
        return Uninstall(dialogs, &app);
    } catch (const std::exception& error) {
        app.ShowException(error);
        return kExitKept;
    }
}
