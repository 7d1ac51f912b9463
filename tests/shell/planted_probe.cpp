// A DLL placed next to shell_tests.exe, as a planted DLL would sit beside a
// setup program in a download folder.
extern "C" __declspec(dllexport) int PlantedProbe() { return 42; }
