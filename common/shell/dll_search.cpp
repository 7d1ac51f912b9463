// Every program restricts DLL loading before it does anything else.
#include "common/shell/shell_services.h"

namespace parcelo::shell {

void RestrictDllSearchToSystem() {
    // Looked up at run time: Windows 7 has the function only with update
    // KB2533623. Without it, at least take the current folder out of the search.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace parcelo::shell
