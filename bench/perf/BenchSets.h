// Account sets for the benchmarks: generated once by qav-demo-data and kept in a cache folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct BenchSet {
    std::string label;             // "default", "1M", "2M"
    long documents = 0;            // qav-demo-data --documents
    std::filesystem::path home;    // QAV_HOME of the set: its catalogue, registry and settings
    std::string connectionString;  // of account set 001 in that catalogue
    std::string propsString;       // a login context of the administrator
};

// The sets named by QAV_BENCH_SETS (comma-separated labels; default "default,1M"), made when missing.
// The cache folder is QAV_BENCH_CACHE, else build/release/bench-cache; a set is made again when the day, the
// account schema or its size changes (the figures of "today" and "this year" need today's documents).
const std::vector<BenchSet>& Sets();

// Today's date "YYYY-MM-DD" as the console sees it.
std::string Today();

// Runs a command (argv) with QAV_HOME set to `home` (when not empty) and returns its standard output; throws
// when it fails.
std::string Run(const std::vector<std::string>& argv, const std::filesystem::path& home);

}  // namespace bench
