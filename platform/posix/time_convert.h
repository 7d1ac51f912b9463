// Local broken-down times to and from the system's timespec, through the C library's time
// zone rules (mktime and localtime_r: the rules of the date itself, summer time included).
#pragma once

#include <ctime>
#include <optional>

#include "platform/local_time.h"

namespace parcelo::platform::posix {

// The instant that `local` names; false when the C library cannot represent it.
bool ToTimespec(const TLocalTime& local, struct timespec& out);
// The local time of an instant; empty when the C library cannot convert it.
std::optional<TLocalTime> FromTimespec(const struct timespec& instant);

}  // namespace parcelo::platform::posix
