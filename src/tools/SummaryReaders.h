// The summaries of a new SQLite account set, computed on reader connections of their own while the writer
// builds the indexes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/DemoRows.h"

struct sqlite3;

namespace demodata {

// Each job is the SELECT of one "INSERT INTO <summary> SELECT ..." of the summaries script, run on a reader
// connection of the file (in write-ahead mode, so that it reads the committed documents while the writer
// goes on making the indexes); the writer then inserts the rows it gives.
//
// A job must give exactly what the statement gives on the writer once every index is made: the same rows,
// and the same sums to the last bit, which real numbers give only when added in the same order, that is with
// the same plan. So a job runs on a snapshot whose plan for it (as EXPLAIN QUERY PLAN tells it) is the plan
// it has with every index (`plan`, from an empty copy of the schema: without statistics the engine plans
// alike whatever the tables hold), or once every index is made. The one exception are sums of whole
// numbers, exact in any order: a job that expects them (`wholeNumbers`) may run at once, and its result is
// kept only when it holds no real number.
class SummaryReaders {
public:
    struct Job {
        std::string select;
        std::string plan;  // with every index
        bool wholeNumbers = false;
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
    SummaryReaders(std::filesystem::path file, std::string settings, std::vector<Job> jobs,
                   std::size_t indexes, std::size_t threads);
    ~SummaryReaders();  // waits for the jobs running
    SummaryReaders(const SummaryReaders&) = delete;
    SummaryReaders& operator=(const SummaryReaders&) = delete;

    // The writer has committed this many of its `indexes`.
    void IndexesMade(std::size_t count);
    // The job's rows, once computed; rethrows the job's error.
    Result Take(std::size_t job);

    // The plan of a query on the connection, as EXPLAIN QUERY PLAN describes it.
    static std::string Plan(sqlite3* db, const std::string& select);

private:
    enum class State { Waiting, Running, Done, Taken };
    static constexpr std::size_t kNever = ~std::size_t{0};
    struct Slot {
        Job job;
        State state = State::Waiting;
        bool triedEarly = false;
        std::size_t checkedWith = kNever;  // the indexes made when its plan was last compared
        Result result;
        std::exception_ptr error;
    };
    void Work();
    Slot* PickLocked();

    const std::filesystem::path file_;
    const std::string settings_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    const std::size_t indexes_;
    std::size_t indexesMade_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace demodata
