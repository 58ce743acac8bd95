// The PostgreSQL writer of a demo account set.
#include "tools/PostgresSink.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>

#include "ado/ConnectionString.h"
#include "ado/TSql.h"
#include "runtime/Error.h"
#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"

namespace demodata {
namespace {

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Batches a lane may have waiting: enough to ride out a slow COPY, few enough that the generator waits for a
// slow server instead of filling memory.
constexpr std::size_t kDepth = 8;

// The COPY text a lane gathers for a table before it sends it: few COPY statements, each worth its set-up.
constexpr std::size_t kCopyBytes = std::size_t{4} << 20;

// Any number of our own: the session lock that keeps two loaders out of one database at once.
constexpr const char* kLoaderLock = "SELECT pg_advisory_lock(7163946208613)";

// How much of a set of 1M lines each document table holds (MB on the server), to share the tables out among
// the lanes evenly; the small tables count as nothing.
const std::map<std::string, double> kTableWeights = {
    {"icstockbillentry", 38},
    {"icpurchaseentry", 25},
    {"poorderentry", 22},
    {"icstockbill", 18},
    {"t_rp_contact", 17},
    {"poorder", 11},
    {"icsaleentry", 11},
    {"seorderentry", 10},
    {"t_rp_bill", 9},
    {"seorder", 4},
    {"icpurchase", 3},
    {"icinventory", 3},
    {"icsale", 3},
    {"t_rp_balance", 7},
    {"t_saleprofitsum", 6},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWithWords(const std::string& statement, std::string_view words) {
    std::size_t at = statement.find_first_not_of(" \t\r\n");
    if (at == std::string::npos || statement.size() - at < words.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(statement[at + i])) != words[i]) return false;
    return true;
}

// The (lower-case) name that follows `word` in a statement: the table of "CREATE TABLE x" or of "... ON x".
std::string NameAfter(const std::string& statement, std::string_view word) {
    const std::string lower = Lower(statement);
    std::size_t at = lower.find(word);
    if (at == std::string::npos) return {};
    at = lower.find_first_not_of(" \t\r\n", at + word.size());
    if (at == std::string::npos) return {};
    std::string name;
    for (; at < lower.size(); ++at) {
        const char c = lower[at];
        if (c == '"') continue;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) break;
        name += c;
    }
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    return name;
}

// Every name that follows `word` in a script.
std::vector<std::string> NamesAfter(const std::string& script, std::string_view word) {
    std::vector<std::string> names;
    const std::string lower = Lower(script);
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
        names.push_back(NameAfter(lower.substr(at), word));
    return names;
}

// Whether a (lower-case) text names a table: the name as a whole word.
bool MentionsWord(const std::string& text, const std::string& name) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !word(text[at - 1])) && (end == text.size() || !word(text[end]))) return true;
    }
    return false;
}

// The summary script's blocks, each between the lines of dashes that head them: each makes its own tables
// from its own documents and puts triggers on them alone, so the blocks can run side by side.
std::vector<std::string> SummaryBlocks(std::string_view script) {
    std::vector<std::string> blocks;
    std::string block;
    bool code = false;
    auto close = [&] {
        if (code) blocks.push_back(block);
        block.clear();
        code = false;
    };
    for (std::string_view rest = script; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        if (line.rfind("--------", 0) == 0) {
            close();
            continue;
        }
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos && line.substr(first, 2) != "--") code = true;
        block += line;
    }
    close();
    return blocks;
}

std::string ServerMessage(PGconn* conn) {
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

// Runs a statement (or several, in one transaction) and hands back its result; throws the server's message.
PgResult Exec(PGconn* conn, const std::string& sql, const std::string& database) {
    PgResult r(PQexec(conn, sql.c_str()), &PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::size_t start = sql.find_first_not_of(" \t\r\n");
        std::string statement = sql.substr(start == std::string::npos ? 0 : start, 60);
        std::replace(statement.begin(), statement.end(), '\n', ' ');
        throw std::runtime_error("the server refused " + statement + " (" + database +
                                 "): " + ServerMessage(conn));
    }
    return r;
}

// COPY's text format: tab between values, \N for NULL, and the backslash, tab and line breaks escaped.
void AppendText(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

struct PostgresSink::Lane {
    ado::detail::ServerConnection conn;
    std::vector<std::string> creates;  // its tables' CREATE TABLE statements
    std::vector<std::string> tables;   // and their names
    std::vector<std::string> indexes;  // the secondary indexes of its tables
    std::deque<Batch> waiting;
    std::vector<std::vector<std::uint32_t>> rows;  // by table: the rows of the batch being copied
    std::vector<std::size_t> copied;               // by table: rows copied so far
    std::vector<Job> built;                        // the keys and indexes to build once committed
    std::vector<std::string> text;                 // by table: COPY text not sent yet
    std::thread thread;
};

struct PostgresSink::Job {
    std::string sql;
    // Each job waits for the jobs of earlier stages on its tables.
    enum Stage { Keys, TableStatistics, Indexes, Summaries, SummaryStatistics } stage = Keys;
    // Whether this job waits for `other` when both touch a table: statistics and the other indexes after the
    // keys (a key is attached under a lock that would deadlock with a summary block's triggers), the
    // indexes after the statistics (ANALYZE and an index build would only wait for each other), the
    // summaries after the documents' statistics (the planner needs them to sum the documents well) but not
    // after their other indexes (a trigger made meanwhile waits for an index build on its table, which
    // itself waits for nothing), and the summaries' statistics after the summaries.
    bool Follows(const Job& other) const {
        switch (stage) {
            case Keys:
                return false;
            case TableStatistics:
                return other.stage == Keys;
            case Indexes:
            case Summaries:
                return other.stage == Keys || other.stage == TableStatistics;
            case SummaryStatistics:
                return other.stage == Summaries;
        }
        return false;
    }
    double weight = 0;
    std::vector<std::string> touches;            // the tables it reads or builds on
    std::vector<std::string> tables, functions;  // what it makes
};

PostgresSink::PostgresSink(const catalog::ServerDatabase& target, std::size_t lanes)
    : database_(target.database), laneOf_(kTableCount) {
    const std::string cs = catalog::ConnectionString(target.server, target.database);
    try {
        address_ = ado::detail::ServerAddress::Of(ado::ConnectionString::Parse(cs));
        conn_ = ado::detail::ConnectServer(address_);
    } catch (const vb::Error& e) {
        throw std::runtime_error(e.Description());
    }
    auto exec = [&](const std::string& sql) { return Exec(conn_.get(), sql, database_); };
    exec(kLoaderLock);
    PgResult tables =
        exec("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')");
    if (std::string_view(PQgetvalue(tables.get(), 0, 0)) != "0")
        throw std::runtime_error("the database " + database_ +
                                 " already holds tables: an account set goes into a new, empty database "
                                 "(createdb), so that nothing there is mixed in or lost");

    // Lanes that copy (more would only wait for the generator) and, up to the machine's cores, connections
    // that join them for the keys, indexes, summaries and statistics once the rows are in.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    if (lanes == 0) lanes = std::clamp<std::size_t>(cores / 2, 1, 4);
    const std::size_t connections = std::clamp<std::size_t>(cores, lanes, 8);
    for (std::size_t i = 0; i < connections; ++i) {
        lanes_.push_back(std::make_unique<Lane>());
        lanes_.back()->rows.resize(kTableCount);
        lanes_.back()->copied.resize(kTableCount);
        lanes_.back()->text.resize(kTableCount);
    }
    // The schema in the server's words, as the console's own statements are. Each table goes to the lane
    // that holds the least so far, the largest first; its secondary indexes come after the bulk load: one
    // sort each instead of an insert into each per row.
    struct Made {
        std::string name, create;
        double weight;
    };
    std::vector<Made> made;
    std::vector<std::string> indexes, others;
    for (std::string& statement :
         ado::TranslateTSql(AccountSchemaSql(), ado::Dialect::PostgreSQL).statements) {
        if (StartsWithWords(statement, "CREATE INDEX") || StartsWithWords(statement, "CREATE UNIQUE INDEX")) {
            indexes.push_back(std::move(statement));
        } else if (StartsWithWords(statement, "CREATE TABLE")) {
            std::string name = NameAfter(statement, "create table");
            const auto weight = kTableWeights.find(name);
            made.push_back({std::move(name), std::move(statement),
                            weight == kTableWeights.end() ? 0.0 : weight->second});
        } else {
            others.push_back(std::move(statement));
        }
    }
    std::stable_sort(made.begin(), made.end(),
                     [](const Made& a, const Made& b) { return a.weight > b.weight; });
    std::vector<double> load(lanes);
    std::map<std::string, std::size_t> laneOfName;
    for (Made& m : made) {
        const auto lane = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[lane] += m.weight + 0.01;  // the small tables spread out too
        laneOfName[m.name] = lane;
        lanes_[lane]->tables.push_back(m.name);
        lanes_[lane]->creates.push_back(std::move(m.create));
    }
    // Anything else the schema may hold comes first, in the first lane's transaction.
    auto& first = lanes_.front()->creates;
    first.insert(first.begin(), others.begin(), others.end());
    for (std::size_t t = 0; t < kTableCount; ++t) {
        const auto found = laneOfName.find(Lower(Describe(static_cast<Table>(t)).name));
        if (found == laneOfName.end())
            throw std::logic_error(std::string("the schema lacks ") + Describe(static_cast<Table>(t)).name);
        laneOf_[t] = found->second;
    }
    for (std::string& index : indexes) {
        const auto found = laneOfName.find(NameAfter(index, " on "));
        (found == laneOfName.end() ? lanes_.front() : lanes_[found->second])
            ->indexes.push_back(std::move(index));
    }
    QueueSummariesAndStatistics();
    for (auto& lane : lanes_) lane->thread = std::thread([this, l = lane.get()] { Run(*l); });
}

// The summary blocks (first when they may run: they take longest) and ANALYZE of every table, the large
// ones one by one, side by side, the small ones together.
void PostgresSink::QueueSummariesAndStatistics() {
    std::vector<std::string> schemaTables;
    for (const auto& lane : lanes_)
        schemaTables.insert(schemaTables.end(), lane->tables.begin(), lane->tables.end());
    pendingTables_.insert(schemaTables.begin(), schemaTables.end());
    // The large tables one by one, side by side; the small ones together. The documents' statistics come
    // before the summaries: the planner needs them to sum the documents well.
    auto analyze = [&](const std::vector<std::string>& tables, Job::Stage stage, double first) {
        Job small{"", stage, first, {}, {}, {}};
        for (const std::string& table : tables) {
            const auto weight = kTableWeights.find(table);
            if (weight != kTableWeights.end()) {
                jobs_.push_back({"ANALYZE " + table, stage, first + weight->second, {table}, {}, {}});
            } else {
                small.sql += (small.sql.empty() ? "ANALYZE " : ", ") + table;
                small.touches.push_back(table);
            }
        }
        if (!small.sql.empty()) jobs_.push_back(std::move(small));
    };
    analyze(schemaTables, Job::TableStatistics, 1e10);
    std::vector<std::string> summaryTables;
    for (std::string& block : SummaryBlocks(suite::rpt::AccountSummariesSql(ado::Dialect::PostgreSQL))) {
        Job job{{},
                Job::Summaries,
                1e12,
                {},
                NamesAfter(block, "create table"),
                NamesAfter(block, "create function")};
        const std::string lower = Lower(block);
        for (const std::string& table : schemaTables)
            if (MentionsWord(lower, table)) job.touches.push_back(table);
        job.touches.insert(job.touches.end(), job.tables.begin(), job.tables.end());
        summaryTables.insert(summaryTables.end(), job.tables.begin(), job.tables.end());
        job.sql = std::move(block);
        jobs_.push_back(std::move(job));
    }
    analyze(summaryTables, Job::SummaryStatistics, 0);
}

PostgresSink::~PostgresSink() {
    Stop();
    if (finished_) return;
    for (auto& lane : lanes_) lane->conn.reset();  // what a lane had not committed is rolled back
    DropWhatWasMade();
}

void PostgresSink::RethrowLocked() {
    if (error_) std::rethrow_exception(error_);
}

void PostgresSink::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!finished_ && !error_)
            error_ = std::make_exception_ptr(std::runtime_error("the load was cancelled"));
        closed_ = true;
    }
    changed_.notify_all();
    for (auto& lane : lanes_)
        if (lane->thread.joinable()) lane->thread.join();
}

void PostgresSink::Write(RowBatch& rows) {
    auto batch = std::make_shared<RowBatch>(std::move(rows));
    rows = RowBatch{};
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return error_ || std::all_of(lanes_.begin(), lanes_.end(),
                                         [](const auto& lane) { return lane->waiting.size() < kDepth; });
        });
        RethrowLocked();
        for (auto& lane : lanes_)
            if (!lane->tables.empty()) lane->waiting.push_back(batch);
    }
    changed_.notify_all();
}

void PostgresSink::Finish() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    for (auto& lane : lanes_)
        if (lane->thread.joinable()) lane->thread.join();
    std::lock_guard lock(mutex_);
    RethrowLocked();
    // Every table vacuumed once nothing else runs (a vacuum beside the other jobs could not tell that their
    // rows are visible to every session): with their pages marked all-visible, a report reads an index that
    // carries the columns it needs (the stock balances, the partners' balance keys) without visiting the
    // table, from the first report on rather than after the server's autovacuum came by.
    if (!madeTables_.empty()) {
        std::string sql = "VACUUM ";
        for (std::size_t i = 0; i < madeTables_.size(); ++i) sql += (i ? ", " : "") + madeTables_[i];
        try {
            Exec(conn_.get(), sql, database_);
        } catch (const std::exception&) {
            // The set is whole without it: the server's autovacuum marks the pages later.
        }
    }
    finished_ = true;
}

void PostgresSink::Run(Lane& lane) {
    try {
        lane.conn = ado::detail::ConnectServer(address_);
        if (!lane.tables.empty()) Load(lane);
        Committed(lane);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                if (!TakeJob(lock, job)) return;
            }
            Exec(lane.conn.get(), job.sql, database_);
            JobDone(job);
        }
    } catch (const vb::Error& e) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::make_exception_ptr(std::runtime_error(e.Description()));
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    changed_.notify_all();
}

// The lane's tables made and filled in one transaction of its own; their keys are dropped for the load
// (checked once by a sort when they are made again, instead of a b-tree probe per row) and queued to be
// made again, with the same names, after the commit.
void PostgresSink::Load(Lane& lane) {
    auto exec = [&](const std::string& sql) { return Exec(lane.conn.get(), sql, database_); };
    // Indexes and summaries are built once from all the rows: sorts in memory rather than in files.
    exec("SET maintenance_work_mem = '256MB'");
    exec("BEGIN");
    for (const std::string& create : lane.creates) exec(create);
    std::string names;
    for (const std::string& table : lane.tables) names += (names.empty() ? "'" : ", '") + table + "'";
    PgResult keys = exec(
        "SELECT c.relname, k.conname, k.contype, pg_get_indexdef(k.conindid) FROM pg_constraint k JOIN "
        "pg_class c ON c.oid = k.conrelid WHERE k.contype IN ('p', 'u') AND c.relnamespace = "
        "current_schema()::regnamespace AND c.relname IN (" +
        names + ") ORDER BY c.relname, k.contype, k.conname");
    std::map<std::string, std::pair<std::string, std::string>> rebuild;  // by table: indexes, constraints
    for (int i = 0; i < PQntuples(keys.get()); ++i) {
        const std::string table = PQgetvalue(keys.get(), i, 0), name = PQgetvalue(keys.get(), i, 1);
        const bool primary = std::string_view(PQgetvalue(keys.get(), i, 2)) == "p";
        exec("ALTER TABLE " + table + " DROP CONSTRAINT " + name);
        auto& [create, attach] = rebuild[table];
        create += std::string(PQgetvalue(keys.get(), i, 3)) + ";\n";
        attach += (attach.empty() ? "ALTER TABLE " + table + " " : ", ") + "ADD CONSTRAINT " + name +
                  (primary ? " PRIMARY KEY" : " UNIQUE") + " USING INDEX " + name;
    }
    // One job per table for its keys, so that two never wait for each other's lock on the table.
    for (auto& [table, sql] : rebuild)
        lane.built.push_back({sql.first + sql.second, Job::Keys, 0, {table}, {}, {}});
    for (const std::string& index : lane.indexes)
        lane.built.push_back({index, Job::Indexes, 0, {NameAfter(index, " on ")}, {}, {}});

    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !lane.waiting.empty() || closed_ || error_; });
            if (error_) return;
            if (lane.waiting.empty()) break;
            batch = std::move(lane.waiting.front());
            lane.waiting.pop_front();
        }
        changed_.notify_all();
        for (std::size_t row = 0; row < batch->Rows(); ++row) {
            const auto t = static_cast<std::size_t>(batch->TableOf(row));
            if (&lane == lanes_[laneOf_[t]].get()) lane.rows[t].push_back(static_cast<std::uint32_t>(row));
        }
        for (std::size_t t = 0; t < kTableCount; ++t) {
            if (lane.rows[t].empty()) continue;
            Format(lane, static_cast<Table>(t), *batch, lane.rows[t]);
            lane.copied[t] += lane.rows[t].size();
            lane.rows[t].clear();
            if (lane.text[t].size() >= kCopyBytes) Copy(lane, static_cast<Table>(t));
        }
    }
    for (std::size_t t = 0; t < kTableCount; ++t)
        if (!lane.text[t].empty()) Copy(lane, static_cast<Table>(t));
    {
        // Recorded before the commit: should the commit's answer be lost, the tables may be there all the
        // same.
        std::lock_guard lock(mutex_);
        madeTables_.insert(madeTables_.end(), lane.tables.begin(), lane.tables.end());
    }
    exec("COMMIT");
}

// The rows in COPY's text format, after those of the table not sent yet.
void PostgresSink::Format(Lane& lane, Table table, const RowBatch& batch,
                          const std::vector<std::uint32_t>& rows) {
    using Kind = RowBatch::Cell::Kind;
    std::string& buffer = lane.text[static_cast<std::size_t>(table)];
    char number[40];
    for (std::uint32_t row : rows) {
        bool first = true;
        for (const auto& cell : batch.CellsOf(row)) {
            if (!first) buffer += '\t';
            first = false;
            switch (cell.kind) {
                case Kind::Null:
                    buffer += "\\N";
                    break;
                case Kind::Int:
                    buffer.append(number, std::to_chars(number, number + sizeof number, cell.i).ptr);
                    break;
                case Kind::Real:
                    // Enough digits that the server keeps the very number the file would.
                    buffer.append(number, static_cast<std::size_t>(
                                              std::snprintf(number, sizeof number, "%.17g", cell.r)));
                    break;
                case Kind::Text:
                    AppendText(buffer, batch.Text(cell));
                    break;
            }
        }
        buffer += '\n';
    }
}

// One COPY of the table's rows formatted so far.
void PostgresSink::Copy(Lane& lane, Table table) {
    PGconn* conn = lane.conn.get();
    const TableDef& def = Describe(table);
    auto fail = [&] {
        throw std::runtime_error(std::string("cannot load ") + def.name + " (" + database_ +
                                 "): " + ServerMessage(conn));
    };
    std::string copy = std::string("COPY ") + def.name + " (";
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        copy += (i ? ", " : "") + std::string(def.columns[i]);
    copy += ") FROM STDIN";
    PgResult start(PQexec(conn, copy.c_str()), &PQclear);
    if (PQresultStatus(start.get()) != PGRES_COPY_IN) fail();
    std::string& text = lane.text[static_cast<std::size_t>(table)];
    if (PQputCopyData(conn, text.data(), static_cast<int>(text.size())) != 1 ||
        PQputCopyEnd(conn, nullptr) != 1)
        fail();
    text.clear();
    bool failed = false;
    while (PGresult* r = PQgetResult(conn)) {
        failed = failed || PQresultStatus(r) != PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (failed) fail();
}

// The lane's keys and indexes may be built now, by any lane; the largest tables first, so that the last
// one to finish is a small one.
void PostgresSink::Committed(Lane& lane) {
    {
        std::lock_guard lock(mutex_);
        for (Job& job : lane.built) {
            for (std::size_t t = 0; t < kTableCount; ++t)
                if (Lower(Describe(static_cast<Table>(t)).name) == job.touches.front())
                    job.weight = static_cast<double>(lane.copied[t]);
            // The keys first: the summary blocks wait for them.
            if (job.stage == Job::Keys) job.weight += 1e9;
            jobs_.push_back(std::move(job));
        }
        lane.built.clear();
        for (const std::string& table : lane.tables) pendingTables_.erase(table);
        ++lanesCommitted_;
    }
    changed_.notify_all();
}

// Waits for the largest job that may run now: one whose tables are committed and that follows no job still
// queued or running on any of its tables (Job::Follows). The keys come first, as soon as their lane has
// committed: everything else on a table waits for them. False when all is done or something failed.
bool PostgresSink::TakeJob(std::unique_lock<std::mutex>& lock, Job& job) {
    auto shares = [](const Job& a, const Job& b) {
        return std::any_of(a.touches.begin(), a.touches.end(), [&](const std::string& table) {
            return std::find(b.touches.begin(), b.touches.end(), table) != b.touches.end();
        });
    };
    auto ready = [&](const Job& candidate) {
        for (const std::string& table : candidate.touches)
            if (pendingTables_.count(table)) return false;
        auto before = [&](const Job& other) { return candidate.Follows(other) && shares(other, candidate); };
        return std::none_of(jobs_.begin(), jobs_.end(), before) &&
               std::none_of(running_.begin(), running_.end(), before);
    };
    for (;;) {
        if (error_) return false;
        if (jobs_.empty() && running_.empty() && lanesCommitted_ == lanes_.size()) return false;
        auto best = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if ((best == jobs_.end() || it->weight > best->weight) && ready(*it)) best = it;
        if (best != jobs_.end()) {
            job = std::move(*best);
            jobs_.erase(best);
            running_.push_back(job);
            return true;
        }
        changed_.wait(lock);
    }
}

void PostgresSink::JobDone(const Job& job) {
    {
        std::lock_guard lock(mutex_);
        running_.erase(std::find_if(running_.begin(), running_.end(),
                                    [&](const Job& other) { return other.sql == job.sql; }));
        madeTables_.insert(madeTables_.end(), job.tables.begin(), job.tables.end());
        madeFunctions_.insert(madeFunctions_.end(), job.functions.begin(), job.functions.end());
    }
    changed_.notify_all();
}

// The database was empty and no other loader was in it, so what this load committed is all there is of
// it: its tables (with their triggers) and the summary functions go in one transaction.
void PostgresSink::DropWhatWasMade() noexcept {
    if (!conn_ || (madeTables_.empty() && madeFunctions_.empty())) return;
    std::string sql = "BEGIN;\n";
    if (!madeTables_.empty()) {
        sql += "DROP TABLE IF EXISTS ";
        for (std::size_t i = 0; i < madeTables_.size(); ++i) sql += (i ? ", " : "") + madeTables_[i];
        sql += " CASCADE;\n";
    }
    for (const std::string& function : madeFunctions_) sql += "DROP FUNCTION IF EXISTS " + function + "();\n";
    sql += "COMMIT";
    PgResult r(PQexec(conn_.get(), sql.c_str()), &PQclear);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        std::cerr << "qav-demo-data: the partly loaded set could not be removed from " << database_ << ": "
                  << ServerMessage(conn_.get()) << "\n";
}

}  // namespace demodata
