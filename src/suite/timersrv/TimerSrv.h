// "QAVTimerSrv.TimerSrv": the suite's timer service, which components use to pace periodic work.
#pragma once

#include "com/Registry.h"

namespace suite::timersrv {

// Late-bound members:
//   StartTimer(seconds)  starts a timer of that interval (at least one second) and returns its id (1, 2, ...)
//   StopTimer(id)        stops it; an unknown id is error 5
//   Ticks(id)            how many whole intervals have passed on the process clock since it started (up to
//                        its stop)
//   IsRunning(id)
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::timersrv
