// Per-user shell folders from the registry.
#include <vector>

#include "common/shell/shell_services.h"

namespace parcelo::shell {

std::string GetSystemDir(const std::string& name) {
    std::string value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
            std::vector<char> buffer(size + 1, '\0');  // the stored string need not end in NUL
            if (RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
                value.assign(buffer.data());  // up to the first NUL
        }
        RegCloseKey(key);
    }
    return value + "\\";
}

}  // namespace parcelo::shell
