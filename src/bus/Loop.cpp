// The bus inside the forms runtime's loop when no desktop view runs one.
#include <algorithm>

#include "bus/Bus.h"
#include "forms/Controls.h"
#include "forms/Runtime.h"

namespace bus {

void InstallPump() {
    forms::TheRuntime().SetNativePump([] {
        if (Connection::Connected()) Connection::Process().Pump();
    });
}

void RunLoop(const std::function<bool()>& done) {
    // Longest sleep: the loop looks at done() at least this often.
    constexpr long long kMaxSleepMs = 500;
    for (;;) {
        forms::DoEvents();
        if (done()) return;
        long long sleep = kMaxSleepMs;
        if (auto due = forms::TheRuntime().NextTimerDue())
            sleep = std::clamp<long long>((*due - forms::ClockMicros() + 999) / 1000, 0, kMaxSleepMs);
        if (!Connection::Connected()) return;
        Connection::Process().Wait(static_cast<int>(sleep));
        if (done()) return;
    }
}

}  // namespace bus
