// The SQLite writer of a demo account set.
#include "tools/SqliteSink.h"

#include <sqlite3.h>

#include <strings.h>
#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <string_view>

#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"
#include "tools/SqlitePages.h"
#include "tools/SummaryReaders.h"
#include "tools/ThreadedSink.h"

namespace demodata {

using catalog::db::Database;

namespace {

// How the writer sorts and caches; the summary readers sort the same way (see SummaryReaders.h). The rows
// are appended, so a small page cache loses nothing while they load, and the index sorts and summaries run
// faster in small sorted runs than in one large one.
constexpr std::string_view kSortSettings = "PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;";
// Once the rows are in, a file is read through a memory map: the index builds, summaries and statistics read
// far more pages than the cache holds, and each would otherwise be copied by a system call. (Set before
// ATTACH, the map serves the databases attached after.)
constexpr std::string_view kReadSettings = "PRAGMA mmap_size=1073741824;";

// A new file that is moved into place only when complete (or, for a part, moved into the set) needs neither
// a journal nor syncing.
constexpr std::string_view kBuildSettings =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;";

// Reader connections computing summaries beside the writer.
constexpr std::size_t kSummaryReaders = 4;

// The parts: the document tables in groups of about equal work (rows, keys and indexes), the stock bills
// and their lines (which the longest summary reads) in parts of their own. The set itself takes the master
// data. Every table a summary reads is in a part, for the summary to read it there.
const std::vector<std::vector<Table>>& PartTables() {
    static const std::vector<std::vector<Table>> parts = {
        {Table::StockBillEntry},
        {Table::StockBill},
        {Table::RpContact, Table::RpBill},
        {Table::PurchaseOrderEntry, Table::PurchaseOrder},
        {Table::PurchaseInvoiceEntry, Table::PurchaseInvoice, Table::SalesInvoice},
        {Table::SalesOrderEntry, Table::SalesOrder, Table::SalesInvoiceEntry, Table::Inventory,
         Table::VirtualInventory},
    };
    return parts;
}

std::string_view Line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(line.size());
    return line;
}

// The statements of a script, each with the comments before it.
std::vector<std::string> Statements(std::string_view sql) {
    std::vector<std::string> statements;
    std::string current;
    for (std::string_view rest = sql; !rest.empty();) {
        current += Line(rest);
        if (sqlite3_complete(current.c_str())) statements.push_back(std::move(current)), current.clear();
    }
    return statements;  // what is left after the last statement holds comments at most
}

// The statement without the comments and blanks before it.
std::string_view Body(std::string_view statement) {
    for (;;) {
        const std::size_t start = statement.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return {};
        statement.remove_prefix(start);
        if (!statement.starts_with("--")) return statement;
        Line(statement);
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next word of the text (up to a blank or an opening parenthesis), taken off it.
std::string_view Word(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '(') ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "CREATE INDEX [IF NOT EXISTS] <name> ON ...": the name.
std::string IndexName(std::string_view sql) {
    for (std::string_view last, word = Word(sql); !word.empty(); last = word, word = Word(sql))
        if (SameName(word, "ON")) return std::string(last);
    return {};
}

// "CREATE INDEX <name> ON <table> ...": the table.
std::string IndexTable(std::string_view sql) {
    for (std::string_view word = Word(sql); !word.empty(); word = Word(sql))
        if (SameName(word, "ON")) return std::string(Word(sql));
    return {};
}

// "CREATE TABLE <name> ...": the name; empty for other statements.
std::string CreatedTable(std::string_view statement) {
    std::string_view body = Body(statement);
    if (!SameName(Word(body), "CREATE") || !SameName(Word(body), "TABLE")) return {};
    return std::string(Word(body));
}

// The trees (the table's own and its indexes') of the tables, by name.
std::map<std::string, std::uint32_t> Roots(Database& db, const std::vector<std::string>& tables) {
    auto trees = db.Prepare("SELECT name, rootpage FROM sqlite_master WHERE tbl_name = ? AND rootpage > 0");
    std::map<std::string, std::uint32_t> roots;
    for (const std::string& table : tables) {
        trees.Bind(1, table);
        while (trees.Step()) roots[trees.Text(0)] = static_cast<std::uint32_t>(trees.Int(1));
        trees.Reset();
    }
    return roots;
}

// "INSERT INTO <table> SELECT ...": the table and the SELECT.
struct InsertSelect {
    std::string table, select;
};
std::optional<InsertSelect> AsInsertSelect(std::string_view body) {
    if (!SameName(Word(body), "INSERT") || !SameName(Word(body), "INTO")) return std::nullopt;
    std::string table(Word(body));
    while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
    std::string_view rest = body;
    if (table.empty() || !SameName(Word(rest), "SELECT")) return std::nullopt;
    while (!body.empty() && (IsBlank(body.back()) || body.back() == ';')) body.remove_suffix(1);
    return InsertSelect{std::move(table), std::string(body)};
}

// The tables a query reads, or nothing when it cannot be prepared (it reads a table still to be made).
std::optional<std::vector<std::string>> TablesRead(sqlite3* db, const std::string& select) {
    std::vector<std::string> tables;
    auto note = [](void* to, int action, const char* table, const char*, const char*, const char*) {
        auto& list = *static_cast<std::vector<std::string>*>(to);
        if (action == SQLITE_READ && table && std::find(list.begin(), list.end(), table) == list.end())
            list.emplace_back(table);
        return SQLITE_OK;
    };
    sqlite3_set_authorizer(db, note, &tables);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, select.c_str(), static_cast<int>(select.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::nullopt;
    return tables;
}

// Whether a summary table declares every column outside its key a whole number: its sums are then expected to
// be sums of whole numbers, the same in any order. `scratch` holds the script's tables, empty.
bool KeepsWholeNumbers(Database& scratch, const std::string& table) {
    auto columns = scratch.Prepare(
        "SELECT count(*), count(CASE WHEN pk = 0 AND upper(type) NOT LIKE '%INT%' THEN 1 END) "
        "FROM pragma_table_info(?)");
    columns.Bind(1, table);
    return columns.Step() && columns.Int(0) > 0 && columns.Int(1) == 0;
}

// "<into> VALUES (?, ...), ..." for `rows` rows of `columns` values.
std::string InsertSql(std::string into, std::size_t columns, std::size_t rows) {
    std::string values = "(";
    for (std::size_t c = 0; c < columns; ++c) values += c ? ", ?" : "?";
    values += ")";
    into += " VALUES " + values;
    for (std::size_t r = 1; r < rows; ++r) into += ", " + values;
    return into;
}

int Bind(sqlite3_stmt* stmt, int index, const RowBatch::Cell& cell, std::string_view text) {
    using Kind = RowBatch::Cell::Kind;
    switch (cell.kind) {
        case Kind::Null:
            return sqlite3_bind_null(stmt, index);
        case Kind::Int:
            return sqlite3_bind_int64(stmt, index, cell.i);
        case Kind::Real:
            return sqlite3_bind_double(stmt, index, cell.r);
        case Kind::Text:
            // The text stays where it is until the statement is stepped, so SQLite need not copy it.
            return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

}  // namespace

void TableInserts::Finalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

TableInserts::TableInserts(sqlite3* db, std::vector<Table> tables)
    : db_(db), mine_(kTableCount), single_(kTableCount), multiple_(kTableCount), tableRows_(kTableCount) {
    for (Table table : tables) mine_[static_cast<std::size_t>(table)] = true;
}

TableInserts::~TableInserts() = default;

sqlite3_stmt* TableInserts::InsertInto(Table table, std::size_t rows) {
    auto& insert = (rows == 1 ? single_ : multiple_)[static_cast<std::size_t>(table)];
    if (!insert) {
        const TableDef& def = Describe(table);
        std::string into = std::string("INSERT INTO ") + def.name + " (";
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            into += (i ? ", " : "") + std::string(def.columns[i]);
        const std::string sql = InsertSql(into + ")", def.columns.size(), rows);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            throw catalog::db::Error(std::string("cannot write ") + def.name + ": " + sqlite3_errmsg(db_));
        insert.reset(stmt);
    }
    return insert.get();
}

void TableInserts::Write(const RowBatch& rows) {
    for (std::size_t row = 0; row < rows.Rows(); ++row) {
        const auto table = static_cast<std::size_t>(rows.TableOf(row));
        if (mine_[table]) tableRows_[table].push_back(static_cast<std::uint32_t>(row));
    }
    for (std::size_t t = 0; t < kTableCount; ++t) {
        auto& list = tableRows_[t];
        std::size_t done = 0;
        for (; done + kRowsPerInsert <= list.size(); done += kRowsPerInsert)
            Insert(static_cast<Table>(t), rows, list.data() + done, kRowsPerInsert);
        for (; done < list.size(); ++done) Insert(static_cast<Table>(t), rows, list.data() + done, 1);
        list.clear();
    }
}

void TableInserts::Insert(Table table, const RowBatch& batch, const std::uint32_t* rows, std::size_t count) {
    sqlite3_stmt* stmt = InsertInto(table, count);
    int index = 0;
    int rc = SQLITE_OK;
    for (std::size_t r = 0; r < count && rc == SQLITE_OK; ++r)
        for (const auto& cell : batch.CellsOf(rows[r]))
            if ((rc = Bind(stmt, ++index, cell,
                           cell.kind == RowBatch::Cell::Kind::Text ? batch.Text(cell) : "")) != SQLITE_OK)
                break;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    if (rc != SQLITE_DONE)
        throw catalog::db::Error(std::string("cannot write ") + Describe(table).name + ": " +
                                 sqlite3_errmsg(db_));
}

// One part: its tables in a file of their own, their rows written by the part's thread, which then makes
// their indexes (`indexes`: those of the schema; the part makes those of its tables).
class SqliteSink::Part final : public RowSink {
public:
    Part(std::filesystem::path file, const std::vector<Table>& tables, std::string_view schema,
         const std::vector<std::string>& indexes)
        : file_(std::move(file)) {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        db_.emplace(Database::Open(file_, Database::Mode::Create));
        db_->Exec(kBuildSettings);
        db_->Exec(kSortSettings);
        tx_.emplace(*db_);
        for (Table table : tables) names_.emplace_back(Describe(table).name);
        for (const std::string& statement : Statements(schema))
            if (std::find(names_.begin(), names_.end(), CreatedTable(statement)) != names_.end())
                db_->Exec(statement);
        for (const std::string& index : indexes)
            if (std::find(names_.begin(), names_.end(), IndexTable(index)) != names_.end())
                indexes_.push_back(index);
        inserts_.emplace(db_->handle(), tables);
    }
    ~Part() override {
        inserts_.reset();
        tx_.reset();
        db_.reset();
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }

    void Write(RowBatch& rows) override {
        inserts_->Write(rows);
        rows.Clear();
    }
    // Commits the rows, makes the indexes and closes the file.
    void Finish() override {
        inserts_.reset();
        tx_->Commit();
        tx_.reset();
        db_->Exec(kReadSettings);
        db_->Exec("BEGIN");
        for (const std::string& index : indexes_) db_->Exec(index);
        db_->Exec("COMMIT");
        roots_ = Roots(*db_, names_);
        db_.reset();
    }

    const std::filesystem::path& file() const { return file_; }
    const std::vector<std::string>& tables() const { return names_; }
    const std::vector<std::string>& indexes() const { return indexes_; }
    const std::map<std::string, std::uint32_t>& roots() const { return roots_; }

private:
    const std::filesystem::path file_;
    std::vector<std::string> names_, indexes_;
    std::optional<Database> db_;
    std::optional<catalog::db::Transaction> tx_;
    std::optional<TableInserts> inserts_;
    std::map<std::string, std::uint32_t> roots_;
};

// A part with the thread that writes it and the rows gathered for it.
struct SqliteSink::PartRun {
    std::unique_ptr<Part> part;
    std::unique_ptr<ThreadedSink> queue;
    RowBatch rows;
    bool moved = true;  // else a copy of tables for the summaries alone
};

std::filesystem::path SqliteSink::PartFile(const std::filesystem::path& file, std::size_t part) {
    std::filesystem::path named = file;
    named += ".part" + std::to_string(part);
    return named;
}

SqliteSink::SqliteSink(const std::filesystem::path& file, std::function<void(const std::string&)> progress)
    : file_(file), progress_(std::move(progress)), partOf_(kTableCount, 0), runsOf_(kTableCount) {
    db_.emplace(Database::Open(file, Database::Mode::Create));
    db_->Exec(kBuildSettings);
    db_->Exec(kSortSettings);
    tx_.emplace(*db_);
    // The secondary indexes come after the bulk load: one sort each instead of a b-tree insert per row.
    std::string tables;
    for (std::string_view rest = AccountSchemaSql(); !rest.empty();) {
        const std::string_view line = Line(rest);
        if (line.rfind("CREATE INDEX", 0) == 0)
            indexes_.emplace_back(line);
        else
            tables += line;
    }
    db_->Exec(tables);

    for (std::size_t p = 0; p < PartTables().size(); ++p) {
        for (Table table : PartTables()[p]) {
            partOf_[static_cast<std::size_t>(table)] = p + 1;
            runsOf_[static_cast<std::size_t>(table)].push_back(p);
        }
        AddPart(PartTables()[p], true);
    }
    std::vector<Table> own;
    for (std::size_t t = 0; t < kTableCount; ++t)
        if (partOf_[t] == 0) own.push_back(static_cast<Table>(t));
    inserts_.emplace(db_->handle(), std::move(own));
    PlanSummaries();
}

void SqliteSink::AddPart(const std::vector<Table>& tables, bool moved) {
    auto run = std::make_unique<PartRun>();
    run->part = std::make_unique<Part>(PartFile(file_, parts_.size() + 1), tables, AccountSchemaSql(),
                                       moved ? indexes_ : std::vector<std::string>{});
    run->queue = std::make_unique<ThreadedSink>(*run->part);
    run->moved = moved;
    parts_.push_back(std::move(run));
}

// The script's "INSERT INTO <summary> SELECT" statements become reader jobs, up to the first statement that
// could change how the documents are read (an index, say). A summary of whole numbers (sums exact in any
// order, whatever the plan) reads copies of its tables without indexes, as soon as their rows are in; the
// others read the parts once complete, the tables with every index.
void SqliteSink::PlanSummaries() {
    // An empty copy of the schema, with every index: the plans the jobs must read with.
    auto scratch = Database::Open(":memory:", Database::Mode::Create);
    scratch.Exec(AccountSchemaSql());
    bool offload = true;
    for (std::string& sql : Statements(suite::rpt::AccountSummariesSql())) {
        const std::string_view body = Body(sql);
        std::string_view rest = body;
        const std::string_view verb = Word(rest), noun = Word(rest);
        Step step{std::move(sql), std::nullopt, {}};
        if (auto insert = AsInsertSelect(body)) {
            step.what = "summary " + insert->table;
            if (auto job = offload ? SummaryJob(scratch, insert->table, insert->select) : std::nullopt) {
                step.job = jobs_.size();
                jobs_.push_back(std::move(*job));
                targets_.push_back(std::move(insert->table));
            }
        } else if (SameName(verb, "CREATE") && SameName(noun, "TABLE")) {
            scratch.Exec(step.sql);
        } else if (!(SameName(verb, "CREATE") && SameName(noun, "TRIGGER")) && !body.empty()) {
            offload = false;
            if (SameName(verb, "CREATE") && SameName(noun, "INDEX")) step.what = "index " + IndexName(body);
        }
        steps_.push_back(std::move(step));
    }
}

std::optional<SummaryReaders::Job> SqliteSink::SummaryJob(Database& scratch, const std::string& target,
                                                          const std::string& select) {
    const auto tables = TablesRead(db_->handle(), select);
    if (!tables || tables->empty()) return std::nullopt;
    std::vector<Table> read;
    for (const std::string& name : *tables) {
        const auto table = TableNamed(name);
        if (!table) return std::nullopt;
        read.push_back(*table);
    }
    SummaryReaders::Job job{select, SummaryReaders::Plan(scratch.handle(), select), {}, false};
    auto source = [&](std::size_t run) {
        const auto& file = parts_[run]->part->file();
        if (std::find(job.sources.begin(), job.sources.end(), file) == job.sources.end())
            job.sources.push_back(file);
    };
    if (KeepsWholeNumbers(scratch, target)) {
        job.anyPlan = true;
        for (Table table : read) {
            auto& runs = runsOf_[static_cast<std::size_t>(table)];
            const auto copy =
                std::find_if(runs.begin(), runs.end(), [&](std::size_t run) { return !parts_[run]->moved; });
            if (copy != runs.end()) {
                source(*copy);
            } else {
                runs.push_back(parts_.size());
                AddPart({table}, false);
                source(runs.back());
            }
        }
        return job;
    }
    for (Table table : read) {
        if (!partOf_[static_cast<std::size_t>(table)]) return std::nullopt;
        source(partOf_[static_cast<std::size_t>(table)] - 1);
    }
    return job;
}

SqliteSink::~SqliteSink() {
    parts_.clear();  // each part's thread stopped before its file goes
}

void SqliteSink::Fail(const std::string& what) const {
    throw catalog::db::Error(what + ": " + sqlite3_errmsg(db_->handle()));
}

void SqliteSink::Write(RowBatch& rows) {
    for (std::size_t row = 0; row < rows.Rows(); ++row)
        for (std::size_t run : runsOf_[static_cast<std::size_t>(rows.TableOf(row))])
            parts_[run]->rows.AppendRow(rows, row);
    for (auto& run : parts_)
        if (!run->rows.Empty()) run->queue->Write(run->rows);
    inserts_->Write(rows);
    rows.Clear();
}

std::optional<Table> SqliteSink::TableNamed(std::string_view name) {
    for (std::size_t t = 0; t < kTableCount; ++t)
        if (SameName(name, Describe(static_cast<Table>(t)).name)) return static_cast<Table>(t);
    return std::nullopt;
}

std::size_t SqliteSink::PartOf(std::string_view table) const {
    const auto known = TableNamed(table);
    return known ? partOf_[static_cast<std::size_t>(*known)] : 0;
}

TableInserts::Prepared SqliteSink::PrepareSql(const std::string& sql, const std::string& what) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_->handle(), sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail(what);
    return TableInserts::Prepared(stmt);
}

// The indexes, summaries and statistics of the loaded rows: what the summaries script would make, with its
// SELECTs computed on reader connections from the parts while the writer moves them into the set.
void SqliteSink::Finish() {
    SummaryReaders readers(std::string(kSortSettings) + std::string(kReadSettings), std::move(jobs_),
                           kSummaryReaders);
    // Each part commits and makes its indexes on its own thread, then its summaries can be read.
    std::vector<std::future<void>> parted;
    for (auto& run : parts_)
        parted.push_back(std::async(std::launch::async, [&run, &readers] {
            run->queue->Finish();
            readers.Ready(run->part->file());
        }));
    inserts_.reset();
    tx_->Commit();
    tx_.reset();

    const std::size_t total =
        indexes_.size() + 1 +
        std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return !s.what.empty(); });
    std::size_t done = 0;
    auto report = [&](const std::string& what) {
        ++done;
        if (progress_) progress_(std::to_string(100 * done / total) + "% finishing: " + what);
    };

    // Every index, in the schema's order; those of the parts' tables are empty here, to be replaced.
    db_->Exec("BEGIN");
    for (const std::string& index : indexes_) {
        db_->Exec(index);
        if (!PartOf(IndexTable(index))) report("index " + IndexName(index));
    }
    db_->Exec("COMMIT");
    std::vector<std::map<std::string, std::uint32_t>> emptyRoots;
    for (const auto& run : parts_)
        emptyRoots.push_back(run->moved ? Roots(*db_, run->part->tables())
                                        : std::map<std::string, std::uint32_t>{});
    db_.reset();  // closed while the parts' pages go in

    for (std::size_t p = 0; p < parts_.size(); ++p) {
        parted[p].get();
        if (!parts_[p]->moved) continue;
        const Part& part = *parts_[p]->part;
        std::vector<TreeMove> moves;
        for (const auto& [name, root] : part.roots()) {
            const auto into = emptyRoots[p].find(name);
            if (into == emptyRoots[p].end()) throw catalog::db::Error("the set has no tree " + name);
            moves.push_back({root, into->second});
        }
        if (moves.size() != emptyRoots[p].size())
            throw catalog::db::Error("a part of the set lacks trees of its tables");
        MoveTrees(part.file(), file_, moves);
        for (const std::string& index : part.indexes()) report("index " + IndexName(index));
    }

    db_.emplace(Database::Open(file_, Database::Mode::ReadWrite));
    // The set is read and written in write-ahead mode (the mode stays with the file). The log is folded in
    // and removed when the file closes, before the file is moved into place.
    db_->Exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db_->Exec(kSortSettings);
    db_->Exec(kReadSettings);
    // The summaries and their triggers come after the bulk load: filled once, not row by row.
    db_->Exec("BEGIN");
    for (const Step& step : steps_) {
        std::optional<SummaryReaders::Result> rows;
        if (step.job) rows = readers.Take(*step.job);
        if (rows)
            InsertRows(targets_[*step.job], *rows);
        else
            db_->Exec(step.sql);
        if (!step.what.empty()) report(step.what);
    }
    db_->Exec("PRAGMA analysis_limit=400; ANALYZE;");
    db_->Exec("COMMIT");
    parts_.clear();
    report("statistics");
}

void SqliteSink::InsertRows(const std::string& table, const SummaryReaders::Result& rows) {
    // TableInserts::kRowsPerInsert rows to a statement, as the documents go in.
    const TableInserts::Prepared multiple =
        PrepareSql(InsertSql("INSERT INTO " + table, rows.columns, TableInserts::kRowsPerInsert),
                   "cannot fill " + table);
    const TableInserts::Prepared single =
        PrepareSql(InsertSql("INSERT INTO " + table, rows.columns, 1), "cannot fill " + table);
    for (std::size_t row = 0; row < rows.Rows();) {
        const std::size_t count =
            rows.Rows() - row >= TableInserts::kRowsPerInsert ? TableInserts::kRowsPerInsert : 1;
        sqlite3_stmt* stmt = (count == 1 ? single : multiple).get();
        for (std::size_t i = 0; i < count * rows.columns; ++i) {
            const RowBatch::Cell& cell = rows.cells[row * rows.columns + i];
            if (Bind(stmt, static_cast<int>(i + 1), cell,
                     cell.kind == RowBatch::Cell::Kind::Text ? rows.Text(cell) : "") != SQLITE_OK)
                Fail("cannot fill " + table);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) Fail("cannot fill " + table);
        row += count;
    }
}

}  // namespace demodata
