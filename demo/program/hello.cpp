// hello.exe: the demo distribution's own small program, so that installing the demo setup
// program shows a Start-menu shortcut that starts something.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    MessageBoxW(nullptr, L"Демо-программа установлена программой установки Parcelo.",
                L"Parcelo demo", MB_OK | MB_ICONINFORMATION);
    return 0;
}
