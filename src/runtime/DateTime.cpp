// Date arithmetic, weekdays and date texts.
#include "runtime/DateTime.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/Conversion.h"

namespace vb {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A date as a serial day number and whole seconds since that day's midnight.
struct DayTime {
    int64_t day;
    int64_t seconds;
    DateParts parts;
};

// Goes through Parts, so the time is rounded to the nearest second (which may carry into the next
// day) and negative serials are read as Parts reads them. The day is then rebuilt with DateSerial,
// so it is the calendar day's serial: -1.25 gives day -1, seconds 21600.
DayTime Split(Date d) {
    const DateParts p = Parts(d);
    return {static_cast<int64_t>(DateSerial(p.year, p.month, p.day).serial),
            p.hour * 3600 + p.minute * 60 + p.second, p};
}

// Rounds toward negative infinity, unlike the built-in division: FloorDiv(-1, 12) is -1, where -1
// / 12 is 0. The seconds and month counts below go negative before 1899-12-30 and before year 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A DateAdd result; outside the date range is error 5.
Date Checked(int64_t day, int64_t seconds) {
    // Only the day is checked; callers pass seconds already within 0..86399.
    if (day < kFirstDateDay || day > kLastDateDay) Raise(ErrNum::InvalidProcedureCall);
    return DateFromDay(day, static_cast<double>(seconds));
}

// "w" (weekday) adds days in DateAdd but counts whole weeks in DateDiff.
enum class Interval { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second };

// Only ASCII letters are lowered. "d" and "y" both mean days. An unknown name raises error 5, and
// Raise does not return.
Interval ParseInterval(std::string_view name) {
    std::string n;
    for (char c : name) n += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (n == "yyyy") return Interval::Year;
    if (n == "q") return Interval::Quarter;
    if (n == "m") return Interval::Month;
    if (n == "d" || n == "y") return Interval::Day;
    if (n == "w") return Interval::Weekday;
    if (n == "ww") return Interval::Week;
    if (n == "h") return Interval::Hour;
    if (n == "n") return Interval::Minute;
    if (n == "s") return Interval::Second;
    Raise(ErrNum::InvalidProcedureCall);
}

// DateDiff's results must fit in 32 bits; anything larger is error 6, not wrapped.
int32_t ToLong(int64_t n) {
    if (!std::in_range<int32_t>(n)) Raise(ErrNum::Overflow);
    return static_cast<int32_t>(n);
}

}  // namespace

// Gregorian leap rule: 1900 has a 28-day February and 2000 a 29-day one.
int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) Raise(ErrNum::InvalidProcedureCall);
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Day 0 counts as non-negative, so a time alone is a plain fraction. Before it the fraction is
// subtracted: day -1 with 21600 seconds gives -1 - 0.25 = -1.25.
Date DateFromDay(int64_t day, double secondsOfDay) {
    const double frac = secondsOfDay / kSecondsPerDay;
    return Date(day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac);
}

Date DateAdd(std::string_view interval, double number, Date date) {
    const Interval iv = ParseInterval(interval);
    // Anything this large leaves the date range whatever the interval.
    if (!(std::fabs(number) < 1e12)) Raise(ErrNum::InvalidProcedureCall);
    // Truncated toward zero: 1.9 adds 1, and -1.9 adds -1.
    const auto n = static_cast<int64_t>(std::trunc(number));
    const DayTime t = Split(date);
    switch (iv) {
        case Interval::Year:
        case Interval::Quarter:
        case Interval::Month: {
            const int64_t months = iv == Interval::Year ? 12 : iv == Interval::Quarter ? 3 : 1;
            // Months counted from year 0. DateAdd("m", 1, 2026-01-31) gives 2026*12 + 0 + 1 =
            // 24313; FloorDiv by 12 is 2026, so the month is 24313 - 24312 + 1 = 2.
            const int64_t total = t.parts.year * int64_t{12} + (t.parts.month - 1) + n * months;
            const int64_t year = FloorDiv(total, 12);
            // The year is checked first, so the int casts and DaysInMonth below only see
            // four-digit years.
            if (year < 100 || year > 9999) Raise(ErrNum::InvalidProcedureCall);
            const int month = static_cast<int>(total - year * 12) + 1;
            // The day is clamped to the target month's length: 31 becomes 28 for February 2026.
            const int day = std::min(t.parts.day, DaysInMonth(static_cast<int>(year), month));
            const auto serialDay =
                static_cast<int64_t>(DateSerial(static_cast<int>(year), month, day).serial);
            return Checked(serialDay, t.seconds);
        }
        case Interval::Day:
        case Interval::Weekday:
        case Interval::Week:
            // "d" and "w" both move by days here; only "ww" moves by weeks.
            return Checked(t.day + n * (iv == Interval::Week ? 7 : 1), t.seconds);
        case Interval::Hour:
        case Interval::Minute:
        case Interval::Second: {
            const int64_t unit = iv == Interval::Hour ? 3600 : iv == Interval::Minute ? 60 : 1;
            // Works on seconds since serial day 0. Day -1 at 06:00 minus 7 hours is -86400 + 21600
            // - 25200 = -90000. FloorDiv by 86400 gives day -2, and -90000 + 172800 = 82800 is
            // 23:00.
            const int64_t linear = t.day * kSecondsPerDay + t.seconds + n * unit;
            const int64_t day = FloorDiv(linear, kSecondsPerDay);
            return Checked(day, linear - day * kSecondsPerDay);
        }
    }
    Raise(ErrNum::InvalidProcedureCall);
}

int32_t DateDiff(std::string_view interval, Date date1, Date date2, int firstDayOfWeek) {
    const Interval iv = ParseInterval(interval);
    const DayTime a = Split(date1);
    const DayTime b = Split(date2);
    switch (iv) {
        case Interval::Year:
            // Calendar years only, times ignored: 2025-12-31 to 2026-01-01 is 1.
            return b.parts.year - a.parts.year;
        case Interval::Quarter:
            // Quarter counters year*4 + (month-1)/3: March 2026 and April 2026 are one apart.
            return (b.parts.year * 4 + (b.parts.month - 1) / 3) -
                   (a.parts.year * 4 + (a.parts.month - 1) / 3);
        case Interval::Month:
            return (b.parts.year * 12 + b.parts.month) - (a.parts.year * 12 + a.parts.month);
        case Interval::Day:
            // Day serials differ by the number of midnights, whatever the times of day.
            return ToLong(b.day - a.day);
        case Interval::Weekday:
            // Truncating division counts whole weeks toward zero: -13 days is -1.
            return ToLong((b.day - a.day) / 7);
        case Interval::Week: {
            // Count the week starts passed: the distance between the two weeks' first days.
            const auto weekStart = [&](Date d, int64_t day) {
                // Weekday gives 1 for the week's first day, so this is the serial of that first
                // day. Weekday also rejects a firstDayOfWeek outside 0..7.
                return day - (Weekday(d, firstDayOfWeek) - 1);
            };
            // Both week starts are a multiple of 7 apart. Sunday start: Saturday day 0 starts at
            // -6, Sunday day 1 starts at 1, and (1 + 6) / 7 is 1.
            return ToLong((weekStart(date2, b.day) - weekStart(date1, a.day)) / 7);
        }
        case Interval::Hour:
        case Interval::Minute:
        case Interval::Second: {
            const int64_t unit = iv == Interval::Hour ? 3600 : iv == Interval::Minute ? 60 : 1;
            // Counting clock boundaries with FloorDiv also works for negative seconds: "h" from
            // 10:59:59 to 11:00:00 gives 1.
            return ToLong(FloorDiv(b.day * kSecondsPerDay + b.seconds, unit) -
                          FloorDiv(a.day * kSecondsPerDay + a.seconds, unit));
        }
    }
    Raise(ErrNum::InvalidProcedureCall);
}

int Weekday(Date date, int firstDayOfWeek) {
    if (firstDayOfWeek < vbUseSystemDayOfWeek || firstDayOfWeek > vbSaturday)
        Raise(ErrNum::InvalidProcedureCall);
    if (firstDayOfWeek == vbUseSystemDayOfWeek) firstDayOfWeek = vbSunday;
    // Serial day 0 (1899-12-30) was a Saturday.
    const int64_t day = Split(date).day;
    // Day 0 gives 6 + 1 = 7 (Saturday). The added 7 keeps the remainder non-negative for earlier
    // days: day -1 gives 5 + 1 = 6 (Friday).
    const auto sundayBased = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
    // Shifts so firstDayOfWeek becomes 1: a Monday (2) with vbMonday gives (2 - 2 + 7) % 7 + 1 =
    // 1.
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

namespace {

// A small cursor over a date text.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    bool done() const { return i_ >= s_.size(); }
    void skipBlanks() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    // Compares exact bytes, so multi-byte UTF-8 tokens match too; substr is clamped, so a token
    // running past the end fails.
    bool accept(std::string_view token) {
        if (s_.substr(i_, token.size()) != token) return false;
        i_ += token.size();
        return true;
    }
    // The token must be given in uppercase; only the input's lowercase ASCII is raised.
    bool acceptNoCase(std::string_view token) {
        if (s_.size() - i_ < token.size()) return false;
        for (size_t k = 0; k < token.size(); ++k) {
            char c = s_[i_ + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
            if (c != token[k]) return false;
        }
        i_ += token.size();
        return true;
    }
    // Between minDigits and maxDigits decimal digits.
    std::optional<int> number(size_t minDigits, size_t maxDigits) {
        // Fails, leaving the position unchanged, on too few digits or when a further digit
        // follows: "20260" is not a four-digit year.
        size_t k = 0;
        int value = 0;
        while (k < maxDigits && i_ + k < s_.size() && s_[i_ + k] >= '0' && s_[i_ + k] <= '9')
            value = value * 10 + (s_[i_ + k++] - '0');
        if (k < minDigits || (i_ + k < s_.size() && s_[i_ + k] >= '0' && s_[i_ + k] <= '9'))
            return std::nullopt;
        i_ += k;
        return value;
    }
    size_t pos() const { return i_; }
    void seek(size_t p) { i_ = p; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

struct Ymd {
    int year, month, day;
};

// A day "YYYY-M-D" (also with "/" or ".", or "YYYY年M月D日") that exists in the calendar.
std::optional<Ymd> ReadDay(Reader& r) {
    const auto year = r.number(4, 4);
    if (!year) return std::nullopt;
    std::optional<int> month, day;
    // After the year mark, the month mark and day are optional to read, but a missing day fails
    // the check below; the final day mark may be left out.
    if (r.accept("年")) {
        month = r.number(1, 2);
        if (month && r.accept("月")) day = r.number(1, 2);
        if (day) r.accept("日");
    } else {
        // The first separator found must be used again: "2026-02/03" is not a date.
        for (std::string_view sep : {"-", "/", "."}) {
            if (!r.accept(sep)) continue;
            month = r.number(1, 2);
            if (month && r.accept(sep)) day = r.number(1, 2);
            break;
        }
    }
    // Reading a day implies a month was read, so testing !day first makes the dereferences valid;
    // the year bound matches the first date of the range.
    if (!day || *year < 100 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
        return std::nullopt;
    return Ymd{*year, *month, *day};
}

std::optional<int> ReadTime(Reader& r) {
    auto hour = r.number(1, 2);
    if (!hour || !r.accept(":")) return std::nullopt;
    const auto minute = r.number(1, 2);
    if (!minute) return std::nullopt;
    // Seconds default to 0 when the second colon is absent.
    std::optional<int> second = 0;
    if (r.accept(":")) second = r.number(1, 2);
    if (!second || *minute > 59 || *second > 59) return std::nullopt;
    r.skipBlanks();
    // Blanks may come before the marker. They are consumed even when no marker follows, which
    // leaves them for the caller's final skip.
    const bool am = r.acceptNoCase("AM"), pm = !am && r.acceptNoCase("PM");
    if (am || pm) {
        if (*hour < 1 || *hour > 12) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13; an hour of 0 or 13 with a marker
        // fails.
        hour = *hour % 12 + (pm ? 12 : 0);
    }
    if (*hour > 23) return std::nullopt;
    return *hour * 3600 + *minute * 60 + *second;
}

}  // namespace

std::optional<Date> ParseDate(std::string_view text) {
    Reader r(text);
    r.skipBlanks();
    const size_t start = r.pos();
    // ReadDay may advance the reader even when it fails, hence the seek back before reading a time
    // alone.
    const std::optional<Ymd> day = ReadDay(r);
    std::optional<int> seconds;
    if (day) {
        // A time follows the day after blanks or a "T".
        const size_t afterDay = r.pos();
        r.skipBlanks();
        // A time is read only when text remains after blanks or a "T" right after the day.
        // "2026-01-05x" leaves text and fails below, and "2026-01-05T" fails in ReadTime.
        if (!r.done() && (r.pos() > afterDay || r.accept("T"))) {
            seconds = ReadTime(r);
            if (!seconds) return std::nullopt;
        }
    } else {
        r.seek(start);
        seconds = ReadTime(r);
        if (!seconds) return std::nullopt;
    }
    r.skipBlanks();
    if (!r.done()) return std::nullopt;
    const int64_t serialDay =
        day ? static_cast<int64_t>(DateSerial(day->year, day->month, day->day).serial) : int64_t{0};
    return DateFromDay(serialDay, seconds.value_or(0));
}

bool IsDate(const Variant& v) {
    // Only Date values and readable strings; numbers are not dates here.
    if (v.is(Variant::Kind::Date)) return true;
    return v.is(Variant::Kind::String) && ParseDate(v.asString()).has_value();
}

Date DateValue(const Variant& v) {
    const DayTime t = Split(CDate(v));
    // Split drops the time after rounding to whole seconds, so 23:59:59.6 rounds into the next
    // day.
    return DateFromDay(t.day, 0);
}

Date TimeValue(const Variant& v) {
    // Day 0 makes the result a plain fraction of a day.
    return DateFromDay(0, static_cast<double>(Split(CDate(v)).seconds));
}

std::string DateText(Date d) {
    const DayTime t = Split(d);
    char buf[32];
    const DateParts& p = t.parts;
    // A serial of exactly 0 has no time and falls to the date branch, giving "1899-12-30".
    if (t.day == 0 && t.seconds != 0) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    } else if (t.seconds == 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    }
    return buf;
}

std::string DayText(Date d) {
    const DateParts p = Parts(d);
    // Years that do not fit the four-digit template are left to snprintf.
    if (p.year < 0 || p.year > 9999) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
        return buf;
    }
    std::string text = "0000-00-00";
    // Writes the lowest digit at end and moves left: put(6, 7, 2) writes '7' at index 6 and '0' at
    // index 5.
    const auto put = [&text](size_t end, int value, int digits) {
        for (int i = 0; i < digits; ++i, value /= 10)
            text[end - static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(3, p.year, 4);
    put(6, p.month, 2);
    put(9, p.day, 2);
    return text;
}

}  // namespace vb
