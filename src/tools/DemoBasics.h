// Small helpers the demo generator counts with: days, cents, whole units, document numbers and its random
// source.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/DemoData.h"

namespace demodata {

using Day = int;             // days since 1970-01-01
using Money = std::int64_t;  // cents
using Qty = std::int64_t;    // base units; every material is counted in whole units

inline Day ToDay(std::chrono::year_month_day d) {
    return static_cast<Day>(std::chrono::sys_days(d).time_since_epoch().count());
}
inline std::chrono::year_month_day FromDay(Day d) {
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(d)));
}
inline std::string DateText(Day d) {
    return FormatDate(FromDay(d));
}
inline int IsoWeekday(Day d) {
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(std::chrono::days(d))).iso_encoding());
}

inline double Yuan(Money cents) {
    return static_cast<double>(cents) / 100.0;
}
inline Money Scale(Money cents, double rate) {
    return std::llround(static_cast<double>(cents) * rate);
}
inline Money RoundDiv(Money a, Money b) {
    return (a + b / 2) / b;
}
inline Qty RoundUp(Qty q, Qty pack) {
    return pack <= 1 ? q : (q + pack - 1) / pack * pack;
}

inline std::string Numbered(const char* prefix, long n, int width) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%0*ld", prefix, width, n);
    return text;
}

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Inclusive bounds.
    int Int(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Chance(double p) { return Unit() < p; }
    template <class Seq>
    auto Pick(const Seq& seq) -> decltype(seq[0]) {
        return seq[static_cast<std::size_t>(Next() % seq.size())];
    }

private:
    std::uint64_t state_;
};

}  // namespace demodata
