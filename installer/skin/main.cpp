// skinstub: the skinned installer window in front of a setup program's archive.
#include "installer/skin/unit1.h"
#include "installer/runtime/setup_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return parcelo::installer::RunSetupProgram<parcelo::skin::TForm1>(instance);
}
