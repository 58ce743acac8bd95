// The SQLite writer of a demo account set.
#include "tools/SqliteSink.h"

#include <sqlite3.h>

#include <strings.h>
#include <algorithm>
#include <optional>
#include <string_view>

#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"
#include "tools/SummaryReaders.h"

namespace demodata {

using catalog::db::Database;

namespace {

// How the writer sorts and caches; the summary readers sort the same way (see SummaryReaders.h). The rows
// are appended, so a small page cache loses nothing while they load, and the index sorts and summaries run
// faster in small sorted runs than in one large one.
constexpr std::string_view kSortSettings = "PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;";
// Once the rows are in, the file is read through a memory map: the index builds and summaries read far more
// pages than the cache holds, and each would otherwise be copied by a system call.
constexpr std::string_view kReadSettings = "PRAGMA mmap_size=1073741824;";

// Reader connections computing summaries beside the writer.
constexpr std::size_t kSummaryReaders = 4;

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

// Whether the query can be prepared: not when it reads a table still to be made.
bool CanPrepare(sqlite3* db, const std::string& select) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, select.c_str(), static_cast<int>(select.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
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

void SqliteSink::Finalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqliteSink::SqliteSink(const std::filesystem::path& file, std::function<void(const std::string&)> progress)
    : file_(file),
      progress_(std::move(progress)),
      db_(Database::Open(file, Database::Mode::Create)),
      single_(kTableCount),
      multiple_(kTableCount),
      tableRows_(kTableCount) {
    // A new file that is renamed into place only when complete needs neither a journal nor syncing.
    db_.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
    db_.Exec(kSortSettings);
    tx_.emplace(db_);
    // The secondary indexes come after the bulk load: one sort each instead of a b-tree insert per row.
    std::string tables;
    for (std::string_view rest = AccountSchemaSql(); !rest.empty();) {
        const std::string_view line = Line(rest);
        if (line.rfind("CREATE INDEX", 0) == 0)
            indexes_.emplace_back(line);
        else
            tables += line;
    }
    db_.Exec(tables);
}

SqliteSink::~SqliteSink() = default;

sqlite3_stmt* SqliteSink::InsertInto(Table table, std::size_t rows) {
    auto& insert = (rows == 1 ? single_ : multiple_)[static_cast<std::size_t>(table)];
    if (!insert) {
        const TableDef& def = Describe(table);
        std::string into = std::string("INSERT INTO ") + def.name + " (";
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            into += (i ? ", " : "") + std::string(def.columns[i]);
        insert =
            Prepare(InsertSql(into + ")", def.columns.size(), rows), "cannot write " + std::string(def.name));
    }
    return insert.get();
}

SqliteSink::Prepared SqliteSink::Prepare(const std::string& sql, const std::string& what) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_.handle(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK)
        Fail(what);
    return Prepared(stmt);
}

void SqliteSink::Fail(Table table) const {
    Fail(std::string("cannot write ") + Describe(table).name);
}

void SqliteSink::Fail(const std::string& what) const {
    throw catalog::db::Error(what + ": " + sqlite3_errmsg(db_.handle()));
}

// Each table's rows keep their order (and so their rowids); the order between tables does not matter.
void SqliteSink::Write(RowBatch& rows) {
    for (std::size_t row = 0; row < rows.Rows(); ++row)
        tableRows_[static_cast<std::size_t>(rows.TableOf(row))].push_back(static_cast<std::uint32_t>(row));
    for (std::size_t t = 0; t < kTableCount; ++t) {
        auto& list = tableRows_[t];
        std::size_t done = 0;
        for (; done + kRowsPerInsert <= list.size(); done += kRowsPerInsert)
            Insert(static_cast<Table>(t), rows, list.data() + done, kRowsPerInsert);
        for (; done < list.size(); ++done) Insert(static_cast<Table>(t), rows, list.data() + done, 1);
        list.clear();
    }
    rows.Clear();
}

void SqliteSink::Insert(Table table, const RowBatch& batch, const std::uint32_t* rows, std::size_t count) {
    sqlite3_stmt* stmt = InsertInto(table, count);
    int index = 0;
    for (std::size_t r = 0; r < count; ++r)
        for (const auto& cell : batch.CellsOf(rows[r]))
            if (Bind(stmt, ++index, cell, cell.kind == RowBatch::Cell::Kind::Text ? batch.Text(cell) : "") !=
                SQLITE_OK)
                Fail(table);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) Fail(table);
}

// The indexes, summaries and statistics of the loaded rows: what the summaries script would make, with its
// SELECTs computed on reader connections while this one makes the indexes.
void SqliteSink::Finish() {
    single_.clear();
    multiple_.clear();
    tx_->Commit();
    tx_.reset();
    // The set is read and written in write-ahead mode (the mode stays with the file); switched here, while
    // the file is still this writer's alone, so that the readers read the committed rows while it writes. The
    // log is folded in and removed when the file closes, before the file is moved into place.
    db_.Exec("PRAGMA locking_mode=NORMAL; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db_.Exec(kReadSettings);

    // The script's "INSERT INTO <summary> SELECT" statements become reader jobs when they read the documents
    // alone, up to the first statement that could change how the documents are read (an index, say).
    struct Step {
        std::string sql;
        std::optional<std::size_t> job;
        std::string what;  // for the progress; empty for the quick statements
    };
    std::vector<Step> steps;
    std::vector<std::string> targets;
    std::vector<SummaryReaders::Job> jobs;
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
            if (offload && CanPrepare(db_.handle(), insert->select)) {
                SummaryReaders::Job job{insert->select,
                                        SummaryReaders::Plan(scratch.handle(), insert->select),
                                        KeepsWholeNumbers(scratch, insert->table)};
                step.job = jobs.size();
                jobs.push_back(std::move(job));
                targets.push_back(std::move(insert->table));
            }
        } else if (SameName(verb, "CREATE") && SameName(noun, "TABLE")) {
            scratch.Exec(step.sql);
        } else if (!(SameName(verb, "CREATE") && SameName(noun, "TRIGGER")) && !body.empty()) {
            offload = false;
            if (SameName(verb, "CREATE") && SameName(noun, "INDEX")) step.what = "index " + IndexName(body);
        }
        steps.push_back(std::move(step));
    }

    const std::size_t total =
        indexes_.size() + 1 +
        std::count_if(steps.begin(), steps.end(), [](const Step& s) { return !s.what.empty(); });
    std::size_t done = 0;
    auto report = [&](const std::string& what) {
        ++done;
        if (progress_) progress_(std::to_string(100 * done / total) + "% finishing: " + what);
    };

    SummaryReaders readers(file_, std::string(kSortSettings) + std::string(kReadSettings), std::move(jobs),
                           indexes_.size(), kSummaryReaders);
    // Each index is committed on its own, for the readers waiting for it.
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        db_.Exec(indexes_[i]);
        readers.IndexesMade(i + 1);
        report("index " + IndexName(indexes_[i]));
    }
    // The summaries and their triggers come after the bulk load: filled once, not row by row.
    db_.Exec("BEGIN");
    for (const Step& step : steps) {
        if (step.job)
            InsertRows(targets[*step.job], readers.Take(*step.job));
        else
            db_.Exec(step.sql);
        if (!step.what.empty()) report(step.what);
    }
    db_.Exec("PRAGMA analysis_limit=400; ANALYZE;");
    db_.Exec("COMMIT");
    report("statistics");
}

void SqliteSink::InsertRows(const std::string& table, const SummaryReaders::Result& rows) {
    // kRowsPerInsert rows to a statement, as the documents go in.
    const Prepared multiple =
        Prepare(InsertSql("INSERT INTO " + table, rows.columns, kRowsPerInsert), "cannot fill " + table);
    const Prepared single =
        Prepare(InsertSql("INSERT INTO " + table, rows.columns, 1), "cannot fill " + table);
    for (std::size_t row = 0; row < rows.Rows();) {
        const std::size_t count = rows.Rows() - row >= kRowsPerInsert ? kRowsPerInsert : 1;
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
