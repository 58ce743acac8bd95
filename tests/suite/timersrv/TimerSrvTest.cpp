// The timer service counts whole intervals on the process clock.
#include <gtest/gtest.h>

#include "runtime/Clock.h"
#include "runtime/Date.h"
#include "suite/timersrv/TimerSrv.h"
#include "support/ErrorOf.h"

namespace {

TEST(TimerSrv, CountsIntervalsUntilStopped) {
    vb::FixedClock clock(vb::DateSerial(2026, 1, 31));
    suite::timersrv::Register();
    com::Object timer = com::CreateObject("QAVTimerSrv.TimerSrv");
    const vb::Variant id = timer.call("StartTimer", 1);
    const vb::Variant slow = timer.call("StartTimer", 60);
    // The first timer started gets id 1.
    EXPECT_EQ(id, vb::Variant(1));
    // After 300 on the fixed clock, the one-unit timer has counted 300 whole intervals and the
    // 60-unit timer 300 / 60 = 5.
    clock.Advance(300);
    EXPECT_EQ(timer.call("Ticks", id), vb::Variant(300));
    EXPECT_EQ(timer.call("Ticks", slow), vb::Variant(5));
    timer.call("StopTimer", id);
    clock.Advance(10);
    // The count stays at 300 after StopTimer, although the clock moved on by 10.
    EXPECT_EQ(timer.call("Ticks", id), vb::Variant(300));
    EXPECT_EQ(timer.call("IsRunning", id), vb::Variant(false));
    // Stopping an id that StartTimer never handed out raises error 5.
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { timer.call("StopTimer", 99); }), 5);
}

}  // namespace
