// plainstub: the plain installer window in front of a setup program's archive.
#include "installer/plain/unit1.h"
#include "installer/runtime/setup_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return parcelo::installer::RunSetupProgram<parcelo::plain::TForm1>(instance);
}
