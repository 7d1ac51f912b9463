// How the record encoders refuse a value that their fields cannot hold.
#pragma once

#include "archive/errors.h"

namespace parcelo {

// The native code raised when a record cannot be written as asked: a name, extra field or
// comment longer than its 16-bit length field, or a negative 64-bit size or offset. Writing
// a wrapped length would corrupt every record behind it, so the write fails instead (and an
// update rolls back) with "Write to stream error".
inline constexpr int32_t kNativeUnwritableRecord = 46;

[[noreturn]] inline void RaiseUnwritableRecord() {
    throw EZAException::Create(kNativeUnwritableRecord);
}

}  // namespace parcelo
