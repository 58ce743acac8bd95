// Date arithmetic, weekdays, date texts and the clock.
#include <gtest/gtest.h>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

#include "support/ErrorOf.h"

namespace vb {
namespace {

// Builds a Date from a whole day serial plus seconds into that day: DateSerial gives the day, the
// cast keeps it whole, and h*3600+mi*60+s gives the time, so At(2026,1,31,8,30) passes 30600
// seconds. Going through DateFromDay also covers days before serial zero, where the time pushes
// the serial further negative: day -1 at 06:00 becomes -1.25.
Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateFromDay(static_cast<int64_t>(DateSerial(y, mo, d).serial), h * 3600 + mi * 60 + s);
}

// Each case adds n units of the interval to from. Month, quarter and year steps clamp the day to
// the target month's length, so Jan 31 plus one month is Feb 28, or Feb 29 in 2024. "w" steps by
// days, "ww" by seven days, and the interval letters are matched without regard to case.
TEST(DateTime, DateAddByInterval) {
    struct Case {
        const char* interval;
        double n;
        Date from, to;
    };
    const Case cases[] = {
        {"d", 1, At(2026, 1, 31), At(2026, 2, 1)},
        {"d", -1, At(2026, 3, 1), At(2026, 2, 28)},
        {"D", 2.9, At(2026, 1, 1), At(2026, 1, 3)},  // cut to a whole number
        {"m", 1, At(2026, 1, 31), At(2026, 2, 28)},
        {"m", 1, At(2024, 1, 31), At(2024, 2, 29)},
        {"m", 2, At(2026, 1, 31), At(2026, 3, 31)},
        {"m", -1, At(2026, 3, 31), At(2026, 2, 28)},
        {"m", -1, At(2026, 1, 15), At(2025, 12, 15)},
        {"m", 13, At(2026, 1, 15, 8, 30), At(2027, 2, 15, 8, 30)},
        {"q", 1, At(2026, 11, 30), At(2027, 2, 28)},
        {"yyyy", 1, At(2024, 2, 29), At(2025, 2, 28)},
        {"yyyy", -1, At(2026, 1, 31), At(2025, 1, 31)},
        {"ww", 1, At(2026, 1, 26), At(2026, 2, 2)},
        {"w", 1, At(2026, 1, 31), At(2026, 2, 1)},
        {"h", 5, At(2026, 1, 31, 22, 0), At(2026, 2, 1, 3, 0)},
        {"n", -30, At(2026, 1, 1, 0, 10), At(2025, 12, 31, 23, 40)},
        {"s", 90, At(2026, 1, 31, 23, 59, 0), At(2026, 2, 1, 0, 0, 30)},
        {"d", 1, At(1899, 12, 29, 6, 0), At(1899, 12, 30, 6, 0)},  // across the serial's zero
    };
    // The interval, n and the start date's text go into the failure message, so a failing row can
    // be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(DateAdd(c.interval, c.n, c.from), c.to)
            << c.interval << ' ' << c.n << ' ' << DateText(c.from);
    // This pins the sign rule for times before the zero: the time fraction is added away from zero
    // (-1 - 0.25), not toward it.
    EXPECT_EQ(At(1899, 12, 29, 6, 0).serial, -1.25);
    // An unknown interval, a year step past 9999 (2026 + 8000) and a day past 9999-12-31 each
    // raise InvalidProcedureCall; none of them wraps or clamps.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateAdd("x", 1, At(2026, 1, 1)); }),
              ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateAdd("yyyy", 8000, At(2026, 1, 1)); }),
              ErrNum::InvalidProcedureCall);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateAdd("d", 1, At(9999, 12, 31)); }),
              ErrNum::InvalidProcedureCall);
}

// DateDiff counts the interval boundaries crossed from a to b, not elapsed whole units. So 23:59
// to 00:01 the next day is one day, and Dec 1 to Jan 31 is one month. When a is later than b the
// count is negative: Feb 1 to Jan 1 is -31. "ww" counts week starts crossed, while "w" counts
// whole weeks, so 13 days give 1.
TEST(DateTime, DateDiffCountsBoundaries) {
    struct Case {
        const char* interval;
        Date a, b;
        int32_t out;
    };
    const Case cases[] = {
        {"d", At(2026, 1, 31, 23, 59), At(2026, 2, 1, 0, 1), 1},
        {"d", At(2026, 2, 1), At(2026, 1, 1), -31},
        {"m", At(2026, 1, 31), At(2026, 2, 1), 1},
        {"m", At(2025, 12, 1), At(2026, 1, 31), 1},
        {"m", At(2026, 3, 1), At(2025, 3, 31), -12},
        {"yyyy", At(2025, 12, 31), At(2026, 1, 1), 1},
        {"q", At(2026, 3, 31), At(2026, 4, 1), 1},
        {"ww", At(2026, 1, 31), At(2026, 2, 1), 1},  // Saturday to Sunday crosses a week start
        {"ww", At(2026, 2, 1), At(2026, 2, 7), 0},
        {"w", At(2026, 1, 1), At(2026, 1, 14), 1},
        {"h", At(2026, 1, 1, 8, 59), At(2026, 1, 1, 9, 0), 1},
        {"n", At(2026, 1, 1, 8, 0, 59), At(2026, 1, 1, 8, 1, 0), 1},
        {"s", At(2026, 1, 1), At(2026, 1, 2), 86400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.out) << c.interval << ' ' << DateText(c.a);
    // With Monday as the first day, Sunday Feb 1 to Monday Feb 2 crosses a week start. With Sunday
    // first, the same pair would cross none.
    EXPECT_EQ(DateDiff("ww", At(2026, 2, 1), At(2026, 2, 2), vbMonday), 1);
    // The seconds between year 100 and year 9999 come to roughly 3.1e11, far past the int32
    // result, so DateDiff raises Overflow instead of truncating.
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateDiff("s", At(100, 1, 1), At(9999, 1, 1)); }),
              ErrNum::Overflow);
}

// Weekday numbers the days 1 to 7 counting from the chosen first day. Sunday is 1 by default,
// Monday is 1 under vbMonday, and under vbSaturday Sunday becomes 2. The time of day never shifts
// the result.
TEST(DateTime, WeekdayWithFirstDay) {
    const Date monday = At(2026, 2, 2);
    const Date sunday = At(2026, 2, 1);
    EXPECT_EQ(Weekday(monday), 2);
    EXPECT_EQ(Weekday(sunday), 1);
    EXPECT_EQ(Weekday(monday, vbMonday), 1);
    EXPECT_EQ(Weekday(sunday, vbMonday), 7);
    EXPECT_EQ(Weekday(At(2026, 1, 31, 23, 0), vbMonday), 6);  // Saturday, whatever the hour
    EXPECT_EQ(Weekday(sunday, vbSaturday), 2);
    EXPECT_EQ(Weekday(monday, vbUseSystemDayOfWeek), 2);
    EXPECT_EQ(Weekday(Date(0)), 7);     // 1899-12-30 was a Saturday
    // The weekday comes from the day part -1, cut toward zero. Flooring -1.5 to -2 would give
    // Thursday instead.
    EXPECT_EQ(Weekday(Date(-1.5)), 6);  // 1899-12-29 12:00, a Friday
    // A first-day argument outside the accepted constants raises instead of being reduced modulo
    // 7.
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { return Weekday(monday, 8); }), ErrNum::InvalidProcedureCall);
}

// ParseDate takes year-first texts. Separators may be -, / or ., months and days may have one or
// two digits, and surrounding blanks and 年月日 markers are allowed. An optional time may follow
// after a blank or T, with AM/PM where 12 AM is midnight and 1 PM is 13. A time alone parses too.
TEST(DateTime, ParsesDateTexts) {
    struct Case {
        const char* text;
        Date out;
    };
    const Case cases[] = {
        {"2026-01-31", At(2026, 1, 31)},
        {"2026-1-5", At(2026, 1, 5)},
        {"2026/01/31", At(2026, 1, 31)},
        {"2026.1.31", At(2026, 1, 31)},
        {" 2026-01-31 ", At(2026, 1, 31)},
        {"2026年1月31日", At(2026, 1, 31)},
        {"2024-02-29", At(2024, 2, 29)},
        {"2026-01-31 08:30:05", At(2026, 1, 31, 8, 30, 5)},
        {"2026-01-31T8:30", At(2026, 1, 31, 8, 30)},
        {"2026-01-31 1:05 pm", At(2026, 1, 31, 13, 5)},
        {"2026-01-31 12:00 AM", At(2026, 1, 31)},
        {"13:05:09", TimeSerial(13, 5, 9)},
    };
    for (const auto& c : cases) {
        const auto d = ParseDate(c.text);
        // ASSERT stops this iteration so that an empty result is never dereferenced on the next
        // line.
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(*d, c.out) << c.text;
        EXPECT_TRUE(IsDate(c.text));
    }
    // Rejected texts include impossible days (Feb 30, and Feb 29 in 2025), months 0 and 13, hour
    // 25, minute 60, a missing day, trailing junk, mixed separators, a two-digit or over-long
    // field, a bare serial number and the empty text.
    for (const char* bad :
         {"", "2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "2026-01", "2026-01-31x", "2026-01/31",
          "26-01-31", "2026-01-31 25:00", "2026-01-31 10:60", "13 PM:00", "abc", "46053", "2026-001-01"})
        EXPECT_FALSE(ParseDate(bad)) << bad;
    EXPECT_TRUE(IsDate(At(2026, 1, 1)));
    // A plain number is not a date here even when it equals a date's serial, and Null is not a
    // date either.
    EXPECT_FALSE(IsDate(46053));
    EXPECT_FALSE(IsDate(Null));
}

// DateValue keeps only the day and TimeValue only the time of day, taken either from a text or
// from a Date variant. An unparseable text is TypeMismatch, while Null is InvalidUseOfNull.
TEST(DateTime, DateValueAndTimeValue) {
    EXPECT_EQ(DateValue("2026-01-31 08:30"), At(2026, 1, 31));
    EXPECT_EQ(DateValue(Variant(At(2026, 1, 31, 8, 30))), At(2026, 1, 31));
    EXPECT_EQ(TimeValue("2026-01-31 08:30"), TimeSerial(8, 30, 0));
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateValue("x"); }), ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DateValue(Null); }), ErrNum::InvalidUseOfNull);
}

// DateText and ParseDate invert each other across years 100 to 9999, down to the second. Years
// below 1000 are zero-padded to four digits, which keeps the text year-first and parseable.
TEST(DateTime, DateTextRoundTrips) {
    for (Date d : {At(2026, 1, 31), At(2026, 12, 31, 23, 59, 59), At(100, 1, 1), At(9999, 12, 31)})
        EXPECT_EQ(ParseDate(DateText(d)), d) << DateText(d);
    EXPECT_EQ(DateText(At(987, 6, 5)), "0987-06-05");
}

// The day's text is what Format writes with "yyyy-mm-dd", the time of day left out.
TEST(DateTime, DayTextIsFormatsDay) {
    // The list includes serial zero and 1899-12-29 12:00, whose serial is negative. DayText must
    // pick the same day as Format there as well, not only for positive serials.
    for (Date d : {At(2026, 1, 31), At(2026, 12, 31, 23, 59, 59), At(100, 1, 1), At(987, 6, 5),
                   At(9999, 12, 31), At(1899, 12, 30), At(1899, 12, 29, 12)})
        EXPECT_EQ(DayText(d), Format(Variant(d), "yyyy-mm-dd")) << DateText(d);
}

// Leap years follow the century rule: 1900 divides by 100 but not 400, so February has 28 days,
// and 2000 divides by 400, so it has 29. Month 13 raises here, unlike DateSerial, which rolls it
// over.
TEST(DateTime, DaysInMonth) {
    EXPECT_EQ(DaysInMonth(2026, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2026, 4), 30);
    EXPECT_EQ(qavtest::ErrorNumberOf([] { return DaysInMonth(2026, 13); }), ErrNum::InvalidProcedureCall);
}

class ClockTest : public ::testing::Test {
protected:
    // Clock is process-wide state. Resetting after every test keeps a fixed or offset clock from
    // leaking into the next test.
    void TearDown() override { Clock::Reset(); }
};

// Once Set fixes the clock, Today, Now, Time and Timer all read it. Timer keeps fractional seconds
// since midnight (23:59:58 gives 86398), while Now keeps whole seconds. So after +1.5 s Now shows
// :59 but Timer shows 86399.5, and a further 0.5 s crosses midnight, changing Today and wrapping
// Timer to 0.
TEST_F(ClockTest, FixedClockGivesTodayNowTimeAndTimer) {
    Clock::Set(At(2026, 1, 31, 23, 59, 58));
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Today(), At(2026, 1, 31));
    EXPECT_EQ(Now(), At(2026, 1, 31, 23, 59, 58));
    EXPECT_EQ(Time(), TimeSerial(23, 59, 58));
    EXPECT_DOUBLE_EQ(Timer(), 86398);
    Clock::Advance(1.5);
    EXPECT_EQ(Now(), At(2026, 1, 31, 23, 59, 59));  // whole seconds, as the original
    EXPECT_DOUBLE_EQ(Timer(), 86399.5);
    Clock::Advance(0.5);
    EXPECT_EQ(Today(), At(2026, 2, 1));
    EXPECT_DOUBLE_EQ(Timer(), 0);
    // Advance also takes negative seconds; here one full day back lands exactly on midnight of Jan
    // 31.
    Clock::Advance(-86400);
    EXPECT_EQ(Now(), At(2026, 1, 31));
}

// 3600 one-second steps and 864 hundred-second steps (exactly one day) must land exactly on the
// hour. That requires the fixed time to accumulate no rounding error across thousands of small
// additions.
TEST_F(ClockTest, AdvancingBySecondsDoesNotDrift) {
    Clock::Set(At(2026, 2, 2, 8, 0, 0));
    for (int i = 0; i < 3600; ++i) Clock::Advance(1);
    EXPECT_EQ(Now(), At(2026, 2, 2, 9, 0, 0));
    for (int i = 0; i < 864; ++i) Clock::Advance(100);
    EXPECT_EQ(Now(), At(2026, 2, 3, 9, 0, 0));
}

// Each FixedClock fixes the clock when built and restores the previous state when destroyed.
// Nested guards therefore unwind in order, bringing back the outer time and finally the live
// clock.
TEST_F(ClockTest, FixedClockRestoresWhatWasBefore) {
    EXPECT_FALSE(Clock::IsFixed());
    {
        FixedClock outer(At(2026, 2, 2));
        {
            FixedClock inner(At(2030, 1, 1));
            // Advance on the guard moves the fixed time it installed: 60 s after midnight reads
            // 00:01.
            inner.Advance(60);
            EXPECT_EQ(Now(), At(2030, 1, 1, 0, 1));
        }
        EXPECT_EQ(Now(), At(2026, 2, 2));
    }
    EXPECT_FALSE(Clock::IsFixed());
}

TEST_F(ClockTest, SystemTimeIsLocalAndCanBeOffset) {
    const double before = Clock::Now().serial;
    EXPECT_GT(before, DateSerial(2020, 1, 1).serial);
    Clock::Advance(86400 * 10);
    EXPECT_NEAR(Clock::Now().serial - before, 10, 0.01);
    EXPECT_FALSE(Clock::IsFixed());
}

}  // namespace
}  // namespace vb
