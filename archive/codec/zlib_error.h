// The compression library's error: what the engine raises when zlib itself fails (it cannot
// set up a stream, or reports a broken state), as opposed to a bad archive or a bad file.
#pragma once

#include <stdexcept>

namespace parcelo {

class EZlibError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// zlib failed while compressing; the message is "error".
class ECompressionError : public EZlibError {
  public:
    ECompressionError() : EZlibError("error") {}
};

}  // namespace parcelo
