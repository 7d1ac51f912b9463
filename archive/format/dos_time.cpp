/*
 * Converts local times to and from the packed MS-DOS date and time fields and rejects any value
 * the form cannot hold. Both directions share ValidDate, which checks the day against its month's
 * length with leap years counted. CurrentLocalTime reads the clock under a lock, and
 * DosDateTimeOrNow falls back from the file's time to the clock, then to the nearer end of the
 * range.
 */
#include "archive/format/dos_time.h"

#include <ctime>
#include <mutex>

namespace parcelo {
namespace {

constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 2107;

// std::localtime returns a shared buffer; the lock keeps concurrent callers apart. Not a
// local static, whose guard would link the C++ library's guard code into every installer stub.
std::mutex localTimeLock;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days in `month` (1..12) of `year`.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

}  // namespace

std::optional<TDosDateTime> ToDosDateTime(const TLocalTime& t) {
    // Clamping before the range checks lets 23:59:60 pack as 23:59:58 instead of failing.
    const int second = t.Second == 60 ? 59 : t.Second;
    if (t.Year < kDosFirstYear || t.Year > kDosLastYear || !ValidDate(t.Year, t.Month, t.Day) ||
        t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    TDosDateTime dos;
    // Example: 13:45:31 gives 13 * 2048 + 45 * 32 + 15 = 28079, which reads back as 13:45:30.
    dos.Time = static_cast<uint16_t>(t.Hour * 2048 + t.Minute * 32 + second / 2);
    dos.Date = static_cast<uint16_t>((t.Year - kDosFirstYear) * 512 + t.Month * 32 + t.Day);
    return dos;
}

std::optional<TLocalTime> FromDosDateTime(TDosDateTime dos) {
    TLocalTime t;
    t.Year = kDosFirstYear + (dos.Date >> 9);
    t.Month = (dos.Date >> 5) & 0x0F;
    t.Day = dos.Date & 0x1F;
    t.Hour = dos.Time >> 11;
    t.Minute = (dos.Time >> 5) & 0x3F;
    t.Second = (dos.Time & 0x1F) * 2;
    // The year needs no check: its seven bits reach 1980 + 127 = 2107 at most. Seconds fields 30
    // and 31 decode to 60 and 62 and fail.
    if (!ValidDate(t.Year, t.Month, t.Day) || t.Hour > 23 || t.Minute > 59 || t.Second > 58) {
        return std::nullopt;
    }
    return t;
}

TLocalTime CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> guard(localTimeLock);
    const std::tm* tm = std::localtime(&now);
    TLocalTime t;
    if (tm) {
        t.Year = tm->tm_year + 1900;
        t.Month = tm->tm_mon + 1;
        t.Day = tm->tm_mday;
        t.Hour = tm->tm_hour;
        t.Minute = tm->tm_min;
        t.Second = tm->tm_sec;
    }
    return t;
}

TDosDateTime DosDateTimeOrNow(const std::optional<TLocalTime>& fileTime) {
    if (fileTime) {
        if (auto dos = ToDosDateTime(*fileTime)) return *dos;
    }
    const TLocalTime now = CurrentLocalTime();
    if (auto dos = ToDosDateTime(now)) return *dos;
    // A clock before 1980 takes kDosMin; any other clock the form cannot hold takes kDosMax.
    return now.Year < kDosFirstYear ? kDosMin : kDosMax;
}

}  // namespace parcelo
