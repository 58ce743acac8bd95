// Calendar functions on the runtime's dates: DateAdd, DateDiff, Weekday, reading and writing date texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Date.h"
#include "runtime/Variant.h"

namespace vb {

// First day of the week for Weekday and DateDiff("ww"), numbered as in the original runtime.
enum VbDayOfWeek : int {
    vbUseSystemDayOfWeek = 0,  // no locale here: the week starts on Sunday
    vbSunday = 1,
    vbMonday = 2,
    vbTuesday = 3,
    vbWednesday = 4,
    vbThursday = 5,
    vbFriday = 6,
    vbSaturday = 7,
};

// The serial days of the first and last dates the original accepted: 0100-01-01 and 9999-12-31.
inline constexpr int64_t kFirstDateDay = -657434;
inline constexpr int64_t kLastDateDay = 2958465;

int DaysInMonth(int year, int month);

// A date from a serial day number and the seconds since that day's midnight, in the original's encoding
// (before 1899-12-30 the time fraction is subtracted: day -1 at 06:00 is -1.25).
Date DateFromDay(int64_t day, double secondsOfDay);

// Interval names, in any letter case: "yyyy" years, "q" quarters, "m" months, "d", "y" and "w" days,
// "ww" weeks, "h" hours, "n" minutes, "s" seconds; anything else is error 5.
// Moving by months or years keeps the day, or takes the target month's last day when it has no such day
// (DateAdd("m", 1, 2026-01-31) is 2026-02-28). The number is cut to a whole number; a result outside
// the date range is error 5.
Date DateAdd(std::string_view interval, double number, Date date);
// Boundaries crossed from date1 to date2: "d" counts midnights, "m" month starts, "ww" first days of
// the week, "h" full hours on the clock, and so on. Negative when date2 is earlier.
int32_t DateDiff(std::string_view interval, Date date1, Date date2, int firstDayOfWeek = vbSunday);
// 1 for firstDayOfWeek itself up to 7: Weekday(a Monday, vbMonday) is 1; out of 0..7 is error 5.
int Weekday(Date date, int firstDayOfWeek = vbSunday);

// Reads "YYYY-MM-DD", "YYYY-M-D", "YYYY/MM/DD", "YYYY.MM.DD" and "YYYY年M月D日", each optionally followed
// by a time "h:mm" or "h:mm:ss" (with an optional AM/PM), or a time alone; blanks around are ignored.
// A day that does not exist (2026-02-30) is not a date.
std::optional<Date> ParseDate(std::string_view text);
// A Date, or a text that ParseDate reads.
bool IsDate(const Variant& v);
// The date part (time part) of a value that CDate converts; Null is error 94, other non-dates error 13.
Date DateValue(const Variant& v);
Date TimeValue(const Variant& v);

// The text a date converts to: "YYYY-MM-DD", then " hh:mm:ss" when it has a time of day; a time alone
// (day part 1899-12-30) is "hh:mm:ss".
std::string DateText(Date d);
// "YYYY-MM-DD" of a date's day (its time of day left out), as Format's "yyyy-mm-dd" writes it; reports and
// the dashboard write their period days this way several times a call, so the digits are written directly.
std::string DayText(Date d);

}  // namespace vb
