// Whole runs of the programs: the headless console from its start to the shown dashboard and to its end,
// with its peak memory, and qav-demo-data making a set.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "BenchSets.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// One run of the console (--headless) logged into the set. The console shows the dashboard, writes its session
// report and closes: the first line of the report marks "ready". Its output goes to a terminal so that the
// report's first line arrives when it is written.
struct ConsoleRun {
    double ready = 0, wall = 0, cpu = 0, peakMiB = 0;
    int status = 0;
};

// The peak memory comes from /usr/bin/time around the console: a child of this process would also count
// the memory it shared with the benchmark before it became the console.
constexpr const char* kTime = "/usr/bin/time";

ConsoleRun RunConsole(const BenchSet& set, const std::string& ulmParams) {
    ConsoleRun r;
    int master = -1;
    const std::string peakFile =
        (std::filesystem::temp_directory_path() / ("qav-bench-peak-" + std::to_string(getpid()))).string();
    const bool timed = access(kTime, X_OK) == 0;
    const auto start = Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        setenv("QAV_HOME", set.home.c_str(), 1);
        if (timed)
            execl(kTime, kTime, "-f", "%M", "-o", peakFile.c_str(), QAV_CONSOLE_EXE, "--headless",
                  ulmParams.c_str(), static_cast<char*>(nullptr));
        else
            execl(QAV_CONSOLE_EXE, QAV_CONSOLE_EXE, "--headless", ulmParams.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    char buffer[4096];
    bool first = true;
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
        if (first) r.ready = Seconds(start, Clock::now());
        first = false;
    }
    close(master);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = Seconds(start, Clock::now());
    if (first) r.ready = r.wall;
    r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (timed) {
        std::ifstream in(peakFile);
        long kib = 0;
        if (in >> kib) r.peakMiB = static_cast<double>(kib) / 1024.0;
        std::filesystem::remove(peakFile);
    }
    r.status = status;
    return r;
}

void Console(benchmark::State& state, const BenchSet& set) {
    const std::string params = Run({QAV_ULM_PARAMS_EXE, "--number", "001"}, set.home);
    const std::string line = params.substr(0, params.find_last_not_of("\r\n") + 1);
    double wall = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        ConsoleRun r = RunConsole(set, line);
        if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
            state.SkipWithError("the console did not start a session");
            break;
        }
        state.SetIterationTime(r.ready);
        wall += r.wall;
        cpu += r.cpu;
        peak = std::max(peak, r.peakMiB);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = n ? wall / n * 1000 : 0;
    state.counters["cpu_ms"] = n ? cpu / n * 1000 : 0;
    state.counters["peak_rss_MiB"] = peak;
}

void DemoData(benchmark::State& state, long documents) {
    const auto folder = std::filesystem::temp_directory_path() / ("qav-bench-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        const auto start = Clock::now();
        Run({QAV_DEMO_DATA_EXE, "--documents", std::to_string(documents), "--today", Today(), "--out",
             (folder / "set.db").string(), "--no-register", "--quiet"},
            folder);
        state.SetIterationTime(Seconds(start, Clock::now()));
        for (const char* file : {"set.db", "set.db-wal", "set.db-shm"}) std::filesystem::remove(folder / file);
    }
    std::filesystem::remove_all(folder);
}

// qav-demo-data --server into a new database of the benchmarks' server, dropped afterwards.
void DemoDataOnServer(benchmark::State& state, long documents) {
    const auto folder = std::filesystem::temp_directory_path() / ("qav-bench-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string database = "qavbench_load_" + std::to_string(getpid());
    const std::string cs = "Provider=PostgreSQL;Data Source=" + Server().socketFolder.string() +
                           ";User ID=" + Server().user + ";Initial Catalog=" + database;
    for (auto _ : state) {
        ServerAdmin("DROP DATABASE IF EXISTS " + database);
        ServerAdmin("CREATE DATABASE " + database);
        const auto start = Clock::now();
        Run({QAV_DEMO_DATA_EXE, "--documents", std::to_string(documents), "--today", Today(), "--server", cs,
             "--no-register", "--quiet"},
            folder);
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
    ServerAdmin("DROP DATABASE IF EXISTS " + database);
    std::filesystem::remove_all(folder);
}

}  // namespace

void RegisterWholeRuns() {
    for (const BenchSet& set : Sets()) {
        const BenchSet* s = &set;
        benchmark::RegisterBenchmark((set.label + "/start_to_ready").c_str(),
                                     [s](benchmark::State& st) { Console(st, *s); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(7);
        if (set.server) {
            const long documents = set.documents;
            benchmark::RegisterBenchmark((set.label + "/demo_data").c_str(),
                                         [documents](benchmark::State& st) { DemoDataOnServer(st, documents); })
                ->Unit(benchmark::kSecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
    benchmark::RegisterBenchmark("demo_data/534000", [](benchmark::State& st) { DemoData(st, 534000); })
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace bench
