// MS-DOS dates and times, the form in which archive entries carry their modification time.
//
// time: hours * 2048 + minutes * 32 + seconds / 2; date: (year - 1980) * 512 + month * 32 + day.
// The form holds 1980-01-01 00:00:00 to 2107-12-31 23:59:58 in two-second steps. A time outside
// that range counts as unreadable, like a time the system cannot report: the entry then gets
// the current local time instead of a wrapped, wrong date.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/local_time.h"

namespace parcelo {

using platform::TLocalTime;

struct TDosDateTime {
    uint16_t Time = 0;
    uint16_t Date = 0;
};

inline bool operator==(TDosDateTime a, TDosDateTime b) {
    return a.Time == b.Time && a.Date == b.Date;
}

// The earliest and latest times the MS-DOS form can hold.
inline constexpr TDosDateTime kDosMin{0x0000, 0x0021};  // 1980-01-01 00:00:00
inline constexpr TDosDateTime kDosMax{0xBF7D, 0xFF9F};  // 2107-12-31 23:59:58

// Packs `t` into the MS-DOS form; odd seconds round down. Empty when `t` lies outside
// 1980..2107 or any field is outside its range (the day checked against its month's length).
// A leap second (Second 60) counts as 59; milliseconds are dropped.
std::optional<TDosDateTime> ToDosDateTime(const TLocalTime& t);

// Unpacks an MS-DOS date and time. Empty when a field holds an impossible value (month 0 or
// above 12, day 0 or past its month's end, hour above 23, minute above 59, seconds above 58),
// as found in entries written by careless tools.
std::optional<TLocalTime> FromDosDateTime(TDosDateTime dos);

// The system's current local time.
TLocalTime CurrentLocalTime();

// The MS-DOS form of a file's time: `fileTime` when it is present and representable,
// otherwise the current local time. Should the clock itself lie outside the MS-DOS range, the
// nearest end of the range is used.
TDosDateTime DosDateTimeOrNow(const std::optional<TLocalTime>& fileTime);

// The 32-bit number by which two entry times are compared: the date in the high half.
inline uint32_t DosStamp(TDosDateTime dos) {
    return (static_cast<uint32_t>(dos.Date) << 16) | dos.Time;
}

}  // namespace parcelo
