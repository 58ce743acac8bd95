// Calendar arithmetic on the runtime's serial dates.
#include "runtime/Date.h"

#include <cmath>

namespace vb {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;

}  // namespace

Date DateSerial(int year, int month, int day) {
    // Roll the month into the year first, then let the day run over the month's end.
    int64_t y = year + (month - 1) / 12;
    int64_t m0 = (month - 1) % 12;
    if (m0 < 0) {
        m0 += 12;
        y -= 1;
    }
    const int64_t first = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1);
    return Date(static_cast<double>(first - kEpochOffset + (day - 1)));
}

Date TimeSerial(int hour, int minute, int second) {
    return Date((hour * 3600.0 + minute * 60.0 + second) / 86400.0);
}

DateParts Parts(Date d) {
    // Negative serials carry a positive time fraction in the original (-1.25 is 1899-12-29 06:00),
    // so the day is the integer part toward zero and the fraction's magnitude is the time.
    double whole = std::trunc(d.serial);
    double frac = std::fabs(d.serial - whole);
    int64_t secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += d.serial < 0 ? -1 : 1;
    }
    DateParts p;
    CivilFromDays(static_cast<int64_t>(whole) + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

int Year(Date d) {
    return Parts(d).year;
}
int Month(Date d) {
    return Parts(d).month;
}
int Day(Date d) {
    return Parts(d).day;
}
int Hour(Date d) {
    return Parts(d).hour;
}
int Minute(Date d) {
    return Parts(d).minute;
}
int Second(Date d) {
    return Parts(d).second;
}
Date DateValue(Date d) {
    return Date(std::trunc(d.serial));
}

}  // namespace vb
