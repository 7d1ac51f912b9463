// Windows: the program's file from GetModuleFileNameA, in the ANSI code page like every path
// the engine takes.
#include <windows.h>

#include <vector>

#include "platform/paths.h"
#include "tools/program_folder.h"

namespace parcelo::cli {

std::string ProgramFolder() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::string();
        if (length < buffer.size()) {
            const std::string self(buffer.data(), length);
            return std::string(platform::ExtractFilePath(self));
        }
        buffer.resize(buffer.size() * 2);  // the name was cut off
    }
}

}  // namespace parcelo::cli
