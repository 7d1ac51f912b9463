// POSIX: the program's file from /proc/self/exe (Linux).
#include <unistd.h>

#include <vector>

#include "platform/paths.h"
#include "tools/program_folder.h"

namespace parcelo::cli {

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator, and a length that fills the whole buffer may mean the path was
    // cut off, so that case also gives the empty folder.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::string();
    const std::string self(buffer.data(), static_cast<size_t>(length));
    return std::string(platform::ExtractFilePath(self));
}

}  // namespace parcelo::cli
