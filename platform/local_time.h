// A broken-down local time, the form in which the platform layer reports and sets file times.
// The engine turns it into the MS-DOS form of archive entries; the platform never does.
#pragma once

namespace parcelo::platform {

// Month 1..12, Day 1..31, Hour 0..23, Minute and Second 0..59, Millisecond 0..999.
struct TLocalTime {
    int Year = 1980;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

inline bool operator==(const TLocalTime& a, const TLocalTime& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
           a.Minute == b.Minute && a.Second == b.Second && a.Millisecond == b.Millisecond;
}

}  // namespace parcelo::platform
