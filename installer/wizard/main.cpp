// wizardstub: the wizard installer window in front of a setup program's archive.
#include "installer/stub/stub_main.h"
#include "installer/wizard/unit1.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return parcelo::installer::RunStub<parcelo::wizard::TForm1>(instance);
}
