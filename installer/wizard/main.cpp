// wizardstub: the wizard installer window in front of a setup program's archive.
#include "installer/wizard/unit1.h"
#include "installer/runtime/setup_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return parcelo::installer::RunSetupProgram<parcelo::wizard::TForm1>(instance);
}
