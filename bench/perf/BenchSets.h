// Account sets for the benchmarks: generated once by qav-demo-data and kept in a cache folder.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct BenchSet {
    std::string label;             // "default", "1M", "2M"; "pgdefault", "pg1M", "pg2M" on the server
    bool server = false;           // the set lives in a database of the benchmarks' PostgreSQL server
    std::string database;          // that database
    long documents = 0;            // qav-demo-data --documents
    std::filesystem::path home;    // QAV_HOME of the set: its catalogue, registry and settings
    std::string connectionString;  // of account set 001 in that catalogue
    std::string propsString;       // a login context of the administrator
};

// The sets named by QAV_BENCH_SETS (comma-separated labels; default "default,1M" and the server sets that the
// benchmark filter names), made when missing. The cache folder is QAV_BENCH_CACHE, else
// build/release/bench-cache; a set is made again when the day, the account schema or its size changes (the
// figures of "today" and "this year" need today's documents). A label "pg<size>" is a set of that size on
// the benchmarks' own PostgreSQL server, whose data folder is kept in the cache folder ("pg/").
const std::vector<BenchSet>& Sets();

// The --benchmark_filter the program was started with (read before the sets are made).
void SetFilter(std::string filter);

// The benchmarks' PostgreSQL server, started on first need on a socket in the cache folder; it is stopped
// by StopServer (at the end of main).
struct ServerInfo {
    std::filesystem::path socketFolder;
    std::string user;
};
const ServerInfo& Server();
// Runs SQL as the server's superuser on its maintenance database; the first value of the result, or "".
std::string ServerAdmin(const std::string& sql);
void StopServer();

// The hand-written SQL of a figure (raw/pg/<name>.sql, else raw/<name>.sql) on a server set, on a libpq
// connection of its own with its statements prepared once: the server's counterpart of the file's raw runs.
void RawOnServer(benchmark::State& state, const BenchSet& set, const std::string& name, const std::string& begin);

// Today's date "YYYY-MM-DD" as the console sees it.
std::string Today();

// Runs a command (argv) with QAV_HOME set to `home` (when not empty) and returns its standard output; throws
// when it fails.
std::string Run(const std::vector<std::string>& argv, const std::filesystem::path& home);

}  // namespace bench
