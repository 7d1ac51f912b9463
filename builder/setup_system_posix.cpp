// POSIX: mkdtemp(3) for the private folder, stat(2) for regular files; texts stay UTF-8.
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "builder/setup_system.h"
#include "platform/paths.h"

namespace parcelo::builder {

std::string CreateUniqueTempFolder() {
    std::string pattern = platform::TempFolder() + "parcelo-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp creates the folder with mode 0700 and fails rather than reuse a name.
    if (::mkdtemp(buffer.data()) == nullptr) return std::string();
    return std::string(buffer.data()) + '/';
}

bool IsRegularFile(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LocalText(std::string_view utf8) { return std::string(utf8); }

}  // namespace parcelo::builder
