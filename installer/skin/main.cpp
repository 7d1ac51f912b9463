// skinstub: the skinned installer window in front of a setup program's archive.
#include "installer/skin/unit1.h"
#include "installer/stub/stub_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return parcelo::installer::RunStub<parcelo::skin::TForm1>(instance);
}
