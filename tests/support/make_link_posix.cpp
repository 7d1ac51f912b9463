// POSIX: symlink(2), through std::filesystem.
#include <filesystem>
#include <system_error>

#include "tests/support/make_link.h"

namespace parcelo::testing {

// Reports failure through the error_code rather than by throwing, so a refusal becomes a message
// for the test's skip.
std::string MakeLink(const std::string& target, const std::string& link, bool folder) {
    std::error_code ec;
    if (folder)
        std::filesystem::create_directory_symlink(target, link, ec);
    else
        std::filesystem::create_symlink(target, link, ec);
    // Success leaves ec clear and gives an empty string; a refusal gives "symlink: " followed by
    // the system's message.
    return ec ? "symlink: " + ec.message() : std::string();
}

}  // namespace parcelo::testing
