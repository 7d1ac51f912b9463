// The system's general exception: a message text, what() returning it. The exceptions of the
// engine, the platform and the installer derive from it.
//
// It is a std::exception of its own rather than a std::runtime_error: the C++ library keeps
// runtime_error's message in its older reference-counted string, whose code (about 45 KB)
// every program would then link, the installer stubs inside every setup program included.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace parcelo::platform {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    explicit Exception(const char* message) : message_(message) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

}  // namespace parcelo::platform
