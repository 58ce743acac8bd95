// Timing of the desktop start for the benchmarks: with QAV_BENCH_VIEW set, the console reports when its
// dashboard was first painted and how long a click on an analysis tab took to show, then ends.
#pragma once

#include <chrono>

namespace app {

// The moment main() was entered.
std::chrono::steady_clock::time_point ProcessStart();
// Installs the measurement when QAV_BENCH_VIEW is set; does nothing otherwise. Call with the desktop running.
void InstallStartTiming();
// Notes when a step of the start ended (printed with the first paint when QAV_BENCH_VIEW is set).
void MarkStartStep(const char* name);

}  // namespace app
