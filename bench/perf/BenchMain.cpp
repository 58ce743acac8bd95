// qav-bench: runs the benchmarks and ends with the console's time against the hand-written SQL of each figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <string_view>

#include "BenchSets.h"
#include "forms/App.h"
#include "suite/all/RegisterAll.h"

namespace bench {
void RegisterAnalyses();
void RegisterWholeRuns();
void EndSessions();

namespace {

// The console's report, then for every figure the ratio of its time to the raw SQL's: from the figure's own
// counters where both ran in turns in one loop, else from a "name:raw" benchmark beside it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median speaks; a single run speaks for itself.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            auto& slot = times_[name];
            if (run.run_type == Run::RT_Aggregate || slot == 0) slot = run.GetAdjustedRealTime();
            // A figure that ran its raw SQL in turns with the console carries the SQL's time and the ratio.
            auto raw = run.counters.find("raw_ms");
            auto ratio = run.counters.find("ratio");
            if (raw != run.counters.end() && ratio != run.counters.end() &&
                (run.run_type == Run::RT_Aggregate || !ratios_.count(name)))
                ratios_[name] = {raw->second.value, ratio->second.value};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::cout << "\nconsole / hand-written SQL (target at most 1.2)\n";
        for (const auto& [name, time] : times_) {
            if (auto both = ratios_.find(name); both != ratios_.end()) {
                std::cout << std::left << std::setw(40) << name << std::right << std::fixed << std::setprecision(2)
                          << std::setw(10) << time << " ms " << std::setw(10) << both->second.first
                          << " ms  ratio " << std::setw(6) << both->second.second << "\n";
                continue;
            }
            auto raw = times_.find(name + ":raw");
            if (raw == times_.end() || raw->second <= 0) continue;
            std::cout << std::left << std::setw(40) << name << std::right << std::fixed << std::setprecision(2)
                      << std::setw(10) << time << " ms " << std::setw(10) << raw->second << " ms  ratio "
                      << std::setw(6) << time / raw->second << "\n";
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, std::pair<double, double>> ratios_;  // raw SQL's ms and the ratio, run in turns
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // The in-process console keeps its registry and settings out of the user's own.
    const auto home = std::filesystem::temp_directory_path() / "qav-bench-home";
    std::filesystem::create_directories(home / "program");
    setenv("QAV_HOME", home.c_str(), 1);
    forms::App().SetPath(home / "program");
    suite::RegisterAll();

    // The server sets are made only when the filter names them.
    for (int i = 1; i < argc; ++i)
        if (std::string_view arg = argv[i]; arg.rfind("--benchmark_filter=", 0) == 0)
            bench::SetFilter(std::string(arg.substr(19)));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        bench::RegisterAnalyses();
        bench::RegisterWholeRuns();
    } catch (const std::exception& e) {
        std::cerr << "qav-bench: " << e.what() << "\n";
        bench::StopServer();
        return 1;
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::EndSessions();
    bench::StopServer();
    benchmark::Shutdown();
    return 0;
}
