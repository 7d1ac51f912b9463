// Linked into every stub and the uninstaller, which travel inside every setup program. The C++
// library's default terminate handler prints the type name of an uncaught exception and so
// brings the library's whole name demangler (about 45 KB) in. Nothing can go uncaught here
// (every handler ends in the error box or an exit code), so ending at once serves as well.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
