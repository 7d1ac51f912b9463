#include "platform/posix/time_convert.h"

#include <cerrno>

namespace parcelo::platform::posix {

bool ToTimespec(const TLocalTime& local, struct timespec& out) {
    std::tm tm{};
    tm.tm_year = local.Year - 1900;
    tm.tm_mon = local.Month - 1;
    tm.tm_mday = local.Day;
    tm.tm_hour = local.Hour;
    tm.tm_min = local.Minute;
    tm.tm_sec = local.Second;
    tm.tm_isdst = -1;  // let the rules of that date decide
    errno = 0;
    const time_t t = std::mktime(&tm);
    if (t == static_cast<time_t>(-1) && errno != 0) return false;
    out.tv_sec = t;
    out.tv_nsec = static_cast<long>(local.Millisecond) * 1000000L;
    return true;
}

std::optional<TLocalTime> FromTimespec(const struct timespec& instant) {
    std::tm tm{};
    if (localtime_r(&instant.tv_sec, &tm) == nullptr) return std::nullopt;
    return TLocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec,  // a leap second
                      static_cast<int>(instant.tv_nsec / 1000000L)};
}

}  // namespace parcelo::platform::posix
