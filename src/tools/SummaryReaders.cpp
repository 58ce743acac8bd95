// The summaries of a new account set, computed on reader connections.
#include "tools/SummaryReaders.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "suite/catalog/Sqlite.h"

namespace demodata {

using catalog::db::Database;

namespace {

// Runs `select` on `db` and gathers every row into one flat list: the cells go row after row,
// `columns` to a row, so two rows of three columns give six cells. All text values share the
// single `result.text` buffer. A blob value, or an error while preparing or stepping, throws.
SummaryReaders::Result Run(Database& db, const std::string& select) {
    using Cell = RowBatch::Cell;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), select.c_str(), static_cast<int>(select.size()), &raw, nullptr) !=
        SQLITE_OK)
        throw catalog::db::Error(std::string("cannot compute a summary: ") + sqlite3_errmsg(db.handle()));
    // The statement is owned from here on, so a throw inside the loop still finalizes it.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    SummaryReaders::Result result;
    result.columns = static_cast<std::size_t>(sqlite3_column_count(raw));
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int c = 0; c < static_cast<int>(result.columns); ++c) {
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_INTEGER:
                    result.cells.push_back(Cell::Integer(sqlite3_column_int64(raw, c)));
                    break;
                case SQLITE_FLOAT:
                    result.cells.push_back(Cell::Double(sqlite3_column_double(raw, c)));
                    break;
                case SQLITE_NULL:
                    result.cells.push_back(Cell{});
                    break;
                case SQLITE_TEXT: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    Cell cell;
                    cell.kind = Cell::Kind::Text;
                    // The offset is the buffer's size before the append. If the buffer holds 10
                    // bytes and the value is 4 bytes, the cell gets {10, 4} and the buffer grows
                    // to 14. The length comes from sqlite3_column_bytes, read after
                    // sqlite3_column_text, so the value's full byte count is kept.
                    cell.text = {static_cast<std::uint32_t>(result.text.size()),
                                 static_cast<std::uint32_t>(sqlite3_column_bytes(raw, c))};
                    result.text.append(text, cell.text.size);
                    result.cells.push_back(cell);
                    break;
                }
                default:
                    throw catalog::db::Error("a summary gave a blob: " + select);
            }
        }
    }
    // Any end of stepping other than SQLITE_DONE is reported as a failure, even after some rows
    // were read.
    if (rc != SQLITE_DONE)
        throw catalog::db::Error(std::string("cannot compute a summary: ") + sqlite3_errmsg(db.handle()));
    return result;
}

// Tells whether any cell is of kind Real; Work uses this to drop the results of jobs that allow
// any plan.
bool HoldsRealNumbers(const SummaryReaders::Result& result) {
    return std::any_of(result.cells.begin(), result.cells.end(),
                       [](const RowBatch::Cell& cell) { return cell.kind == RowBatch::Cell::Kind::Real; });
}

}  // namespace

// Turns the query plan of `select` into text, one line per step, for Work to compare with a job's
// expected plan. Column 0 is the step's id, 1 its parent and 3 its description. A step's depth is
// one more than its parent's among the steps already seen, and 0 when no such parent was seen.
// Rows (2,0), (5,2), (7,5) get 0, 2 and 4 spaces.
std::string SummaryReaders::Plan(sqlite3* db, const std::string& select) {
    const std::string sql = "EXPLAIN QUERY PLAN " + select;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw catalog::db::Error(std::string("cannot plan a summary: ") + sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    // Each step of the plan indented by its depth in the tree (the ids themselves vary with the statement).
    std::vector<std::pair<int, std::size_t>> depths;  // id, depth
    std::string plan;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const int id = sqlite3_column_int(raw, 0), parent = sqlite3_column_int(raw, 1);
        std::size_t depth = 0;
        for (const auto& [known, d] : depths)
            if (known == parent) depth = d + 1;
        depths.emplace_back(id, depth);
        plan +=
            std::string(2 * depth, ' ') + reinterpret_cast<const char*>(sqlite3_column_text(raw, 3)) + "\n";
    }
    return plan;
}

// One slot per job. The thread count is clamped to between 1 and the number of jobs: 8 threads for
// 3 jobs gives 3, and 0 gives 1. With no jobs, no thread starts. The workers start at once but
// wait until the sources are Ready.
SummaryReaders::SummaryReaders(std::string settings, std::vector<Job> jobs, std::size_t threads)
    : settings_(std::move(settings)) {
    slots_.resize(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) slots_[j].job = std::move(jobs[j]);
    threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(slots_.size(), 1));
    for (std::size_t t = 0; t < threads && !slots_.empty(); ++t) threads_.emplace_back([this] { Work(); });
}

// stopping_ is checked only while a worker waits, so a job that is already running finishes before
// its thread is joined.
SummaryReaders::~SummaryReaders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread.join();
}

// Marks a source file as complete and wakes the workers, so any job whose sources are now all
// ready can start.
void SummaryReaders::Ready(const std::filesystem::path& source) {
    {
        std::lock_guard lock(mutex_);
        ready_.insert(source);
    }
    changed_.notify_all();
}

// Blocks until the job has run. Every one of its sources must already be Ready, since otherwise
// the wait could never end. A worker's exception is rethrown here. An empty result means the plan
// differed from the expected one, or the job allowed any plan and gave real numbers.
std::optional<SummaryReaders::Result> SummaryReaders::Take(std::size_t job) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_.at(job);
    for (const auto& source : slot.job.sources)
        if (!ready_.contains(source))
            throw std::logic_error("a summary was taken before its documents were made");
    changed_.wait(lock, [&] { return slot.state == State::Done || slot.state == State::Taken; });
    if (slot.error) std::rethrow_exception(slot.error);
    if (slot.state == State::Taken) throw std::logic_error("a summary was taken twice");
    slot.state = State::Taken;
    return std::move(slot.result);
}

// The first job whose sources are complete.
SummaryReaders::Slot* SummaryReaders::PickLocked() {
    // Slots are scanned in job order, so of the runnable jobs the earliest goes first.
    for (Slot& slot : slots_)
        if (slot.state == State::Waiting &&
            std::all_of(slot.job.sources.begin(), slot.job.sources.end(),
                        [&](const std::filesystem::path& source) { return ready_.contains(source); }))
            return &slot;
    return nullptr;
}

// The wait ends on stop, on a runnable slot, or when no slot is Waiting any more. In that last
// case the thread exits.
void SummaryReaders::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot* slot = nullptr;
        changed_.wait(lock, [&] {
            if (stopping_) return true;
            slot = PickLocked();
            return slot != nullptr || std::none_of(slots_.begin(), slots_.end(),
                                                   [](const Slot& s) { return s.state == State::Waiting; });
        });
        if (!slot) return;  // stopped, or every job is taken by a reader
        // The slot is set to Running under the lock, so no other worker picks it.
        slot->state = State::Running;
        const Job& job = slot->job;
        // The query runs without the lock. `job` stays valid because slots_ is never resized after
        // construction.
        lock.unlock();
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            // The tables the job reads are found in the sources, the empty database holding none.
            auto db = Database::Open(":memory:", Database::Mode::Create);
            db.Exec(settings_);
            // The sources are attached in order as source0, source1 and so on; bound parameters
            // mean the paths need no quoting.
            for (std::size_t s = 0; s < job.sources.size(); ++s) {
                auto attach = db.Prepare("ATTACH ? AS ?");
                attach.Bind(1, job.sources[s].string());
                attach.Bind(2, "source" + std::to_string(s));
                attach.Run();
            }
            // A job with a fixed plan runs only if its plan text equals job.plan exactly;
            // otherwise `result` stays empty.
            if (job.anyPlan || Plan(db.handle(), job.select) == job.plan) result = Run(db, job.select);
            if (result && job.anyPlan && HoldsRealNumbers(*result)) result.reset();
        } catch (...) {
            error = std::current_exception();
        }
        // The outcome is stored under the lock, and notify_all wakes both the waiting Take calls
        // and the idle workers.
        lock.lock();
        slot->result = std::move(result);
        slot->error = error;
        slot->state = State::Done;
        changed_.notify_all();
    }
}

}  // namespace demodata
