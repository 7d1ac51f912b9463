// Linked into every stub and the uninstaller, which travel inside every setup program, in place
// of two pieces of the C++ library that are large for what they do here.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/number_text.h"

// The default terminate handler prints the type name of an uncaught exception and so brings
// the library's whole name demangler (about 45 KB) in. Nothing can go uncaught here (every
// handler ends in the error box or an exit code), so ending at once serves as well.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// A lock or thread the system refuses (std::mutex::lock) raises std::system_error, whose error
// categories and message tables weigh about 8 KB. Nothing here tells system errors apart: the
// handlers that show a failure take any std::exception, and this one reads as well in the box.
namespace std {
void __throw_system_error(int code) {
    // The const char* constructor: the std::string one is another object of the library that
    // these programs otherwise never link.
    const std::string text = "System error " + parcelo::platform::ZeroPadded(code, 1);
    throw std::runtime_error(text.c_str());
}
}  // namespace std
