// The timer service.
#include "suite/timersrv/TimerSrv.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"

namespace suite::timersrv {

namespace {

class TimerSrv final : public com::Dispatch {
public:
    TimerSrv() {
        Method("StartTimer", [this](com::Args& a) {
            // Intervals below one second become one, which also keeps Ticks from dividing by zero.
            // Ids come from the pre-incremented lastId_, so they start at 1 and are never reused.
            const int32_t seconds = std::max(1, vb::CLng(a[0]));
            timers_[++lastId_] = Timer{seconds, Seconds(), std::nullopt};
            return vb::Variant(lastId_);
        });
        Method("StopTimer", [this](com::Args& a) {
            Timer& t = Find(a[0]);
            // Only the first stop is recorded, so a repeated StopTimer keeps the earlier stop time
            // and Ticks stays frozen there.
            if (!t.stopped) t.stopped = Seconds();
            return vb::Variant();
        });
        Method("Ticks", [this](com::Args& a) {
            const Timer& t = Find(a[0]);
            const double end = t.stopped.value_or(Seconds());
            // The cast truncates. A 5-second timer started at 100.000 and read at 112.400 gives
            // 12.4 / 5 = 2.48, so 2.
            return vb::Variant(static_cast<int32_t>((end - t.started) / t.seconds));
        });
        Method("IsRunning", [this](com::Args& a) { return vb::Variant(!Find(a[0]).stopped.has_value()); });
    }
    std::string ClassName() const override { return "TimerSrv"; }

private:
    struct Timer {
        int32_t seconds;
        double started;
        std::optional<double> stopped;
    };
    // Whole milliseconds, so that a day's fraction adds up to exact seconds.
    static double Seconds() {
        return static_cast<double>(std::llround(vb::Clock::Now().serial * 86400000.0)) / 1000.0;
    }
    Timer& Find(const vb::Variant& id) {
        auto it = timers_.find(vb::CLng(id));
        // An id that was never issued is InvalidProcedureCall for StopTimer, Ticks and IsRunning
        // alike.
        if (it == timers_.end())
            throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVTimerSrv.TimerSrv", "No such timer");
        return it->second;
    }
    // Entries are never removed, so a stopped timer still answers Ticks and IsRunning.
    std::map<int32_t, Timer> timers_;
    int32_t lastId_ = 0;
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<TimerSrv>("QAVTimerSrv.TimerSrv");
}

}  // namespace suite::timersrv
