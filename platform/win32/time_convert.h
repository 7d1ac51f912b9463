// Local broken-down times to and from FILETIME. The local form uses the system's current
// offset from UTC (FileTimeToLocalFileTime and its inverse), as Windows programs and ZIP tools
// traditionally do, so a time set and read back is always the same.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/local_time.h"

namespace parcelo::platform::win32 {

// The same local time as a SYSTEMTIME, field for field (no range check).
SYSTEMTIME ToSystemTime(const TLocalTime& local);
// The UTC FILETIME of `local`; false for a time the system cannot represent.
bool ToFileTime(const TLocalTime& local, FILETIME& out);
// The local time of a UTC FILETIME; empty when the system cannot convert it.
std::optional<TLocalTime> FromFileTime(const FILETIME& utc);

}  // namespace parcelo::platform::win32
