// Linked into every stub and the uninstaller, which travel inside every setup program, in place
// of pieces of the C++ library that are large for what they do here.
#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/exception.h"
#include "platform/number_text.h"

// The default terminate handler prints the type name of an uncaught exception and so brings
// the library's whole name demangler (about 45 KB) in. Nothing can go uncaught here (every
// handler ends in the error box or an exit code), so ending at once serves as well.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library's own failures (a string or vector grown past its limit, an index out of
// range, a lock the system refuses) are raised by these helpers. The library's versions raise
// std::logic_error, std::runtime_error and std::system_error, which bring the old
// reference-counted string and the system error tables with them (about 55 KB). Nothing here
// tells those kinds apart: the handlers that show a failure take any std::exception, so they
// raise the system's own exception with the same message. The kinds without a message stay
// the standard ones.
namespace {

[[noreturn]] void Raise(const char* message) { throw parcelo::platform::Exception(message); }

}  // namespace

namespace std {
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* message) { Raise(message); }
void __throw_domain_error(const char* message) { Raise(message); }
void __throw_invalid_argument(const char* message) { Raise(message); }
void __throw_length_error(const char* message) { Raise(message); }
void __throw_out_of_range(const char* message) { Raise(message); }
void __throw_runtime_error(const char* message) { Raise(message); }
void __throw_range_error(const char* message) { Raise(message); }
void __throw_overflow_error(const char* message) { Raise(message); }
void __throw_underflow_error(const char* message) { Raise(message); }

// The library formats these messages with "%s", "%zu", "%lu" and "%%" only.
void __throw_out_of_range_fmt(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string message;
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            message += *c;
        } else if (c[1] == 's') {
            message += va_arg(arguments, const char*);
            ++c;
        } else if (c[1] == 'z' && c[2] == 'u') {
            message += std::to_string(va_arg(arguments, size_t));
            c += 2;
        } else if (c[1] == 'l' && c[2] == 'u') {
            message += std::to_string(va_arg(arguments, unsigned long));
            c += 2;
        } else if (c[1] == '%') {
            message += '%';
            ++c;
        } else {
            message += *c;
        }
    }
    va_end(arguments);
    Raise(message.c_str());
}

void __throw_system_error(int code) {
    Raise(("System error " + parcelo::platform::ZeroPadded(code, 1)).c_str());
}

}  // namespace std
