// The one source of today's date and the time of day; tests fix it and move it on.
#pragma once

#include "runtime/Date.h"

namespace vb {

// Process-wide clock. It follows the system time in the local time zone until a test sets it; from then on
// it stands still except when advanced. Nothing else in the program reads the system clock.
class Clock {
public:
    // The current moment with its fraction of a second.
    static Date Now();
    // Stops the clock at `now`.
    static void Set(Date now);
    // Moves the clock on (or back, with a negative number); on the system time this adds an offset.
    static void Advance(double seconds);
    // Back to the system time, without offset.
    static void Reset();
    static bool IsFixed();

    // What the clock is doing: stopped at a moment, or following the system time with an offset
    // (microseconds). Saved and put back by FixedClock.
    struct State {
        bool fixed = false;
        long long micros = 0;
    };
    static State Save();
    static void Restore(const State& state);
};

// The original's Now (to the whole second), Date (today at midnight), Time (the time of day on 1899-12-30)
// and Timer (seconds since midnight, with fractions).
Date Now();
Date Today();
Date Time();
double Timer();

// Fixes the clock for one scope and puts back what was there before (the system time, usually):
//   vb::FixedClock clock(vb::DateSerial(2026, 1, 31));  ...  clock.Advance(60);
class FixedClock {
public:
    explicit FixedClock(Date now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void Set(Date now) { Clock::Set(now); }
    void Advance(double seconds) { Clock::Advance(seconds); }

private:
    Clock::State saved_;
};

}  // namespace vb
