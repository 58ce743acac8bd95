// The process clock: system time in the local zone, or a moment set by a test.
#include "runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "runtime/DateTime.h"

namespace vb {
namespace {

// Whole microseconds in integers: advancing by one second adds exactly 1,000,000, with no rounding
// of a double.
constexpr long long kMicrosPerSecond = 1'000'000;
constexpr long long kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Time is kept as microseconds since 1899-12-30 00:00 local time, so that advancing by whole seconds
// never drifts.
struct ClockState {
    std::mutex mutex;
    Clock::State state;
};

// A function-local static, built on first use and shared by all threads; every read or write of
// its state takes the mutex.
ClockState& Shared() {
    static ClockState s;
    return s;
}

// Splits the present into whole seconds t and the microseconds past them; only t goes through
// localtime_r and DateSerial, once per new second. The cache is thread_local, so it needs no lock.
// Example: 08:30:00.25 on day D gives D × 86,400,000,000 + 30,600,000,000 + 250,000.
long long SystemMicros() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto sub = duration_cast<microseconds>(now - system_clock::from_time_t(t)).count();
    // The local time of a second is worked out once: every report asks for today several times a call.
    thread_local std::time_t lastSecond = -1;
    thread_local long long lastMicros = 0;
    if (t != lastSecond) {
        std::tm local{};
        localtime_r(&t, &local);
        const auto day =
            static_cast<long long>(DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).serial);
        const long long secs = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
        lastMicros = day * kMicrosPerDay + secs * kMicrosPerSecond;
        lastSecond = t;
    }
    return lastMicros + sub;
}

// The fraction is measured from the nearest whole second of the exact time, so it lies between
// -500,000 and 500,000 and corrects whichever whole second Parts reported; fabs makes it work for
// negative serials too.
long long MicrosOf(Date d) {
    const DateParts p = Parts(d);
    const auto day = static_cast<long long>(DateSerial(p.year, p.month, p.day).serial);
    const long long secs = p.hour * 3600LL + p.minute * 60LL + p.second;
    // Parts gives whole seconds; keep the fraction of a second the date carries.
    const double exactSecs = std::fabs(d.serial - std::trunc(d.serial)) * 86400.0;
    const auto fraction = std::llround((exactSecs - std::round(exactSecs)) * kMicrosPerSecond);
    return day * kMicrosPerDay + secs * kMicrosPerSecond + fraction;
}

// Rounds toward minus infinity: FloorDiv(-1, kMicrosPerDay) is -1, not 0, so a moment just before
// the epoch falls on the previous day.
long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

Date DateOfMicros(long long micros) {
    const long long day = FloorDiv(micros, kMicrosPerDay);
    return DateFromDay(day, static_cast<double>(micros - day * kMicrosPerDay) / kMicrosPerSecond);
}

long long NowMicros() {
    ClockState& c = Shared();
    std::lock_guard lock(c.mutex);
    // One field serves both modes: the stopped moment when fixed, otherwise an offset added to the
    // system time.
    return c.state.fixed ? c.state.micros : SystemMicros() + c.state.micros;
}

}  // namespace

Date Clock::Now() {
    return DateOfMicros(NowMicros());
}

void Clock::Set(Date now) {
    const long long micros = MicrosOf(now);
    ClockState& c = Shared();
    std::lock_guard lock(c.mutex);
    // Setting replaces the whole state, so any earlier offset from Advance is dropped.
    c.state = {true, micros};
}

void Clock::Advance(double seconds) {
    const auto delta = std::llround(seconds * kMicrosPerSecond);
    ClockState& c = Shared();
    std::lock_guard lock(c.mutex);
    c.state.micros += delta;
}

// A default State is not fixed and has a zero offset.
void Clock::Reset() {
    Restore({});
}

bool Clock::IsFixed() {
    return Save().fixed;
}

Clock::State Clock::Save() {
    ClockState& c = Shared();
    std::lock_guard lock(c.mutex);
    return c.state;
}

void Clock::Restore(const State& state) {
    ClockState& c = Shared();
    std::lock_guard lock(c.mutex);
    c.state = state;
}

Date Now() {
    const long long micros = NowMicros();
    // The double modulo keeps the remainder non-negative, so truncation goes toward minus
    // infinity: -1,500,000 has remainder 500,000 and becomes -2,000,000.
    return DateOfMicros(micros - (micros % kMicrosPerSecond + kMicrosPerSecond) % kMicrosPerSecond);
}

Date Today() {
    const long long micros = NowMicros();
    return DateOfMicros(FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay);
}

Date Time() {
    const long long micros = NowMicros();
    const long long ofDay = micros - FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay;
    // ofDay is already between 0 and one day, so a plain % truncates it correctly.
    return DateOfMicros(ofDay - ofDay % kMicrosPerSecond);
}

double Timer() {
    const long long micros = NowMicros();
    return static_cast<double>(micros - FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay) / kMicrosPerSecond;
}

// Saves before setting, so the destructor restores the prior state with its offset; nested
// FixedClocks unwind in reverse order.
FixedClock::FixedClock(Date now) : saved_(Clock::Save()) {
    Clock::Set(now);
}

FixedClock::~FixedClock() {
    Clock::Restore(saved_);
}

}  // namespace vb
