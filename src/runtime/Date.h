// Dates as the original runtime kept them: days since 1899-12-30, the time of day as the fraction.
#pragma once

#include <compare>
#include <cstdint>

namespace vb {

struct Date {
    double serial = 0.0;  // 0 = 1899-12-30 00:00:00

    constexpr Date() = default;
    constexpr explicit Date(double s) : serial(s) {}
    auto operator<=>(const Date&) const = default;
};

// Calendar parts of a date (day part taken toward the earlier midnight, as the original did).
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Serial of a calendar day; month and day out of range roll over as in the original
// (DateSerial(2024, 13, 1) is 2025-01-01, DateSerial(2024, 3, 0) is 2024-02-29).
Date DateSerial(int year, int month, int day);
Date TimeSerial(int hour, int minute, int second);
DateParts Parts(Date d);
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// The date without its time of day.
Date DateValue(Date d);

}  // namespace vb
