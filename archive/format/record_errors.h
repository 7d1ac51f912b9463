// How the record encoders refuse a value that their fields cannot hold.
#pragma once

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"

namespace parcelo {

// A record cannot be written as asked: a name, extra field or comment longer than its 16-bit
// length field, or a negative 64-bit size or offset. Writing a wrapped length would corrupt
// every record behind it, so the write fails instead (and an update rolls back) with "Write to
// stream error".
[[noreturn]] inline void RaiseUnwritableRecord() { throw EZAException::Create(kNativeWriteError); }

}  // namespace parcelo
