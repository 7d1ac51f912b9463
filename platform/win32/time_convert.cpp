/*
 * Converts between the program's local broken-down times and UTC FILETIMEs through SYSTEMTIME.
 * ToFileTime copies the fields into a SYSTEMTIME, turns it into a local FILETIME and then shifts
 * it to UTC, and FromFileTime runs the same steps in reverse.
 */
#include "platform/win32/time_convert.h"

namespace parcelo::platform::win32 {

SYSTEMTIME ToSystemTime(const TLocalTime& local) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.Year);
    st.wMonth = static_cast<WORD>(local.Month);
    st.wDay = static_cast<WORD>(local.Day);
    st.wHour = static_cast<WORD>(local.Hour);
    st.wMinute = static_cast<WORD>(local.Minute);
    st.wSecond = static_cast<WORD>(local.Second);
    st.wMilliseconds = static_cast<WORD>(local.Millisecond);
    return st;
}

bool ToFileTime(const TLocalTime& local, FILETIME& out) {
    const SYSTEMTIME st = ToSystemTime(local);
    FILETIME localFile;
    // Years outside 1601 to 30827, the range that SystemTimeToFileTime accepts, are refused before
    // the system is asked.
    return local.Year >= 1601 && local.Year <= 30827 && SystemTimeToFileTime(&st, &localFile) &&
           LocalFileTimeToFileTime(&localFile, &out);
}

std::optional<TLocalTime> FromFileTime(const FILETIME& utc) {
    FILETIME localFile;
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &localFile) || !FileTimeToSystemTime(&localFile, &st))
        return std::nullopt;
    return TLocalTime{st.wYear,   st.wMonth,  st.wDay,         st.wHour,
                      st.wMinute, st.wSecond, st.wMilliseconds};
}

}  // namespace parcelo::platform::win32
