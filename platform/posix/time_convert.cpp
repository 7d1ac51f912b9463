#include "platform/posix/time_convert.h"

#include <array>
#include <cerrno>
#include <cstdint>

namespace parcelo::platform::posix {

namespace {

// mktime asks for the time zone file's status on every call, which costs a system call per
// extracted file; the files of one archive share few distinct times, so a few answers are
// kept (per thread, keyed by the time to the second).
struct TConversion {
    bool Known = false;
    TLocalTime Local;  // Millisecond 0
    time_t Seconds = 0;
};

TConversion& CachedConversion(const TLocalTime& key) {
    thread_local std::array<TConversion, 16> cache;
    const uint64_t k =
        ((((uint64_t(key.Year) * 13 + key.Month) * 32 + key.Day) * 24 + key.Hour) * 60 +
         key.Minute) *
            60 +
        key.Second;
    return cache[(k * 0x9E3779B97F4A7C15ull) >> 60];
}

}  // namespace

bool ToTimespec(const TLocalTime& local, struct timespec& out) {
    TLocalTime key = local;
    key.Millisecond = 0;
    TConversion& cached = CachedConversion(key);
    if (cached.Known && cached.Local == key) {
        out.tv_sec = cached.Seconds;
        out.tv_nsec = static_cast<long>(local.Millisecond) * 1000000L;
        return true;
    }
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
    cached = {true, key, t};
    out.tv_sec = t;
    out.tv_nsec = static_cast<long>(local.Millisecond) * 1000000L;
    return true;
}

std::optional<TLocalTime> FromTimespec(const struct timespec& instant) {
    std::tm tm{};
    if (localtime_r(&instant.tv_sec, &tm) == nullptr) return std::nullopt;
    return TLocalTime{tm.tm_year + 1900,
                      tm.tm_mon + 1,
                      tm.tm_mday,
                      tm.tm_hour,
                      tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec,  // a leap second
                      static_cast<int>(instant.tv_nsec / 1000000L)};
}

}  // namespace parcelo::platform::posix
