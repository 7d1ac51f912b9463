// MS-DOS dates and times: packing at the ends of the range, refusal outside it (never a wrapped
// date), unpacking of impossible values, and the fall-back to the current time.
#include "archive/format/dos_time.h"

#include <gtest/gtest.h>

namespace parcelo {
namespace {

// The last field, the millisecond, is zero.
TLocalTime At(int y, int mo, int d, int h, int mi, int s) {
    return TLocalTime{y, mo, d, h, mi, s, 0};
}

TEST(DosTime, PacksTimesInsideTheRangeAndRefusesOthers) {
    struct Case {
        const char* what;
        TLocalTime time;
        bool representable;
        uint16_t dosTime, dosDate;
    };
    // Date packs (year - 1980) << 9 | month << 5 | day, and time packs hour << 11 | minute << 5 |
    // second / 2. So 2024-05-17 gives 44, 5, 17, which is 0x58B1, and 13:45:30 gives 13, 45, 15,
    // which is 0x6DAF. Halving is why an odd second rounds down, and a leap second packs as
    // 23:59:58.
    const Case cases[] = {
        {"first moment", At(1980, 1, 1, 0, 0, 0), true, 0x0000, 0x0021},
        {"last moment", At(2107, 12, 31, 23, 59, 58), true, 0xBF7D, 0xFF9F},
        {"odd second rounds down", At(2107, 12, 31, 23, 59, 59), true, 0xBF7D, 0xFF9F},
        {"fixture time", At(2024, 5, 17, 13, 45, 30), true, 0x6DAF, 0x58B1},
        {"odd second 31", At(2024, 5, 17, 13, 45, 31), true, 0x6DAF, 0x58B1},
        {"leap second", At(2016, 12, 31, 23, 59, 60), true, 0xBF7D, 0x499F},
        {"leap day", At(2000, 2, 29, 12, 0, 0), true, 0x6000, 0x285D},
        {"1979", At(1979, 12, 31, 23, 59, 59), false, 0, 0},
        {"1970 epoch", At(1970, 1, 1, 0, 0, 0), false, 0, 0},
        {"2108", At(2108, 1, 1, 0, 0, 0), false, 0, 0},
        {"no leap day", At(1981, 2, 29, 0, 0, 0), false, 0, 0},
        {"April 31", At(2020, 4, 31, 0, 0, 0), false, 0, 0},
        {"month 13", At(2020, 13, 1, 0, 0, 0), false, 0, 0},
        {"month 0", At(2020, 0, 1, 0, 0, 0), false, 0, 0},
        {"hour 24", At(2020, 1, 1, 24, 0, 0), false, 0, 0},
        {"minute 60", At(2020, 1, 1, 0, 60, 0), false, 0, 0},
        {"negative second", At(2020, 1, 1, 0, 0, -1), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dos = ToDosDateTime(c.time);
        // Out-of-range years and impossible calendar dates give no value at all rather than a
        // wrapped one.
        ASSERT_EQ(dos.has_value(), c.representable);
        if (!dos) continue;
        EXPECT_EQ(dos->Time, c.dosTime);
        EXPECT_EQ(dos->Date, c.dosDate);
    }
    TLocalTime withMilliseconds = At(2024, 5, 17, 13, 45, 30);
    withMilliseconds.Millisecond = 999;
    // Milliseconds are dropped, not rounded up into the next two-second step.
    EXPECT_EQ(ToDosDateTime(withMilliseconds), (TDosDateTime{0x6DAF, 0x58B1}));
}

TEST(DosTime, UnpacksAndRefusesImpossibleValues) {
    const auto t = FromDosDateTime(TDosDateTime{0x6DAF, 0x58B1});
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Year, 2024);
    EXPECT_EQ(t->Month, 5);
    EXPECT_EQ(t->Day, 17);
    EXPECT_EQ(t->Hour, 13);
    EXPECT_EQ(t->Minute, 45);
    EXPECT_EQ(t->Second, 30);
    // The seconds field holds at most 29 two-second steps, so the latest time unpacks to second
    // 58.
    const auto last = FromDosDateTime(kDosMax);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Year, 2107);
    EXPECT_EQ(last->Second, 58);

    struct Bad {
        const char* what;
        TDosDateTime dos;
    };
    // Each value puts one field past its range. 0x005E is month 2 in bits 5 to 8 with day 30 in
    // bits 0 to 4, and time 0x001E holds 30 steps, which is second 60.
    const Bad bad[] = {
        {"date 0 (month 0)", {0x0000, 0x0000}},
        {"month 13", {0x0000, 0x01A1}},
        {"day 0", {0x0000, 0x0020}},
        {"February 30", {0x0000, 0x005E}},
        {"hour 24", {0xC000, 0x0021}},
        {"minute 60", {0x0780, 0x0021}},
        {"second 60", {0x001E, 0x0021}},
    };
    for (const Bad& b : bad) EXPECT_FALSE(FromDosDateTime(b.dos).has_value()) << b.what;
}

TEST(DosTime, EveryRepresentableTimeSurvivesARoundTrip) {
    for (int year : {1980, 1999, 2000, 2038, 2100, 2107}) {
        for (int month = 1; month <= 12; ++month) {
            // Day 28 in February and day 30 otherwise keep every month valid, hours 6 to 17 and
            // minutes 4 to 48 stay in range, and the even second 58 survives halving.
            const TLocalTime t = At(year, month, month == 2 ? 28 : 30, month + 5, month * 4, 58);
            const auto dos = ToDosDateTime(t);
            ASSERT_TRUE(dos.has_value());
            const auto back = FromDosDateTime(*dos);
            ASSERT_TRUE(back.has_value());
            // The packed forms are compared, so this passes only if unpacking and repacking give
            // back the same bits.
            EXPECT_EQ(ToDosDateTime(*back), dos) << year << "-" << month;
        }
    }
}

TEST(DosTime, UnreadableOrOutOfRangeTimesBecomeTheCurrentTime) {
    const TDosDateTime kept = DosDateTimeOrNow(At(2024, 5, 17, 13, 45, 30));
    EXPECT_EQ(kept, (TDosDateTime{0x6DAF, 0x58B1}));

    for (const auto& fileTime :
         {std::optional<TLocalTime>(), std::optional(At(1970, 1, 1, 0, 0, 0)),
          std::optional(At(2200, 6, 1, 0, 0, 0))}) {
        // The current time is read between two readings of the clock.
        const uint32_t before = DosStamp(*ToDosDateTime(CurrentLocalTime()));
        // A missing time, a time before 1980 and a time after 2107 all fall back to now, so the
        // result must lie between the two clock readings.
        const uint32_t got = DosStamp(DosDateTimeOrNow(fileTime));
        const uint32_t after = DosStamp(*ToDosDateTime(CurrentLocalTime()));
        EXPECT_LE(before, got);
        EXPECT_LE(got, after);
    }
}

TEST(DosTime, StampComparesTheDateBeforeTheTime) {
    const TDosDateTime earlyDayLate{0xBF7D, 0x58B1};  // 23:59:58 on one day
    const TDosDateTime nextDayEarly{0x0000, 0x58B2};  // 00:00:00 the day after
    EXPECT_LT(DosStamp(earlyDayLate), DosStamp(nextDayEarly));
    // The date goes in the high 16 bits and the time in the low 16, so 0x58B1 and 0x6DAF give
    // 0x58B16DAF, and any later day outranks any time of an earlier one.
    EXPECT_EQ(DosStamp(TDosDateTime{0x6DAF, 0x58B1}), 0x58B16DAFu);
}

}  // namespace
}  // namespace parcelo
