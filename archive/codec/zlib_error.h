// The compression library's error: what the engine raises when zlib itself fails (it cannot
// set up a stream, or reports a broken state), as opposed to a bad archive or a bad file.
#pragma once

#include "platform/exception.h"

namespace parcelo {

class EZlibError : public platform::Exception {
  public:
    using platform::Exception::Exception;
};

// zlib failed while compressing; the message is "error".
class ECompressionError : public EZlibError {
  public:
    ECompressionError() : EZlibError("error") {}
};

}  // namespace parcelo
