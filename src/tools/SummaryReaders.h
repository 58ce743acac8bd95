// The summaries of a new SQLite account set, computed on reader connections of their own while the writer
// completes the set.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/DemoRows.h"

struct sqlite3;

namespace demodata {

// Each job is the SELECT of one "INSERT INTO <summary> SELECT ..." of the summaries script. It reads the
// files that hold the tables it reads (`sources`: the parts of the set, see SqliteSink.h), attached read-only
// to an empty database, once the writer says each of them is complete; the writer then inserts the rows it
// gives.
//
// A job must give exactly what the statement gives on the finished set: the same rows, and the same sums to
// the last bit, which real numbers give only when added in the same order, that is with the same plan. So a
// job's rows are kept only when its plan there (as EXPLAIN QUERY PLAN tells it) is its plan on the set
// (`plan`, from an empty copy of the schema with every index: without statistics the engine plans alike
// whatever the tables hold), or when the job expects whole numbers alone (`anyPlan`) and gets them; otherwise
// the writer runs the statement itself.
class SummaryReaders {
public:
    struct Job {
        std::string select;
        std::string plan;  // with every index
        std::vector<std::filesystem::path> sources;
        // Sums of whole numbers, exact in any order: the job runs with whatever plan it gets, and its rows
        // are kept when they hold no real number.
        bool anyPlan = false;
    };
    struct Result {
        std::size_t columns = 0;
        std::vector<RowBatch::Cell> cells;  // row after row
        std::string text;                   // what the text cells point into
        std::size_t Rows() const { return columns ? cells.size() / columns : 0; }
        std::string_view Text(const RowBatch::Cell& cell) const {
            return {text.data() + cell.text.offset, cell.text.size};
        }
    };

    // `settings` run on each reader connection first (the writer's sort and cache settings: a sort's memory
    // decides how it splits its runs, and so the order equal keys come out in).
    SummaryReaders(std::string settings, std::vector<Job> jobs, std::size_t threads);
    ~SummaryReaders();  // waits for the jobs running
    SummaryReaders(const SummaryReaders&) = delete;
    SummaryReaders& operator=(const SummaryReaders&) = delete;

    // The file is complete: its tables and their indexes are made, and it is written no more.
    void Ready(const std::filesystem::path& source);
    // The job's rows, once computed, or nothing when its plan was not the planned one; rethrows the job's
    // error. Waits for the job's sources: each must be made Ready first.
    std::optional<Result> Take(std::size_t job);

    // The plan of a query on the connection, as EXPLAIN QUERY PLAN describes it.
    static std::string Plan(sqlite3* db, const std::string& select);

private:
    enum class State { Waiting, Running, Done, Taken };
    struct Slot {
        Job job;
        State state = State::Waiting;
        std::optional<Result> result;
        std::exception_ptr error;
    };
    void Work();
    Slot* PickLocked();

    const std::string settings_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::set<std::filesystem::path> ready_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace demodata
