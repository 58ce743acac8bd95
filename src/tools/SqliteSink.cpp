// The SQLite writer of a demo account set.
#include "tools/SqliteSink.h"

#include <sqlite3.h>

#include <string_view>

#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"

namespace demodata {

using catalog::db::Database;

void SqliteSink::Finalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqliteSink::SqliteSink(const std::filesystem::path& file)
    : db_(Database::Open(file, Database::Mode::Create)),
      single_(kTableCount),
      multiple_(kTableCount),
      tableRows_(kTableCount) {
    // A new file that is renamed into place only when complete needs neither a journal nor syncing. The rows
    // are appended, so a small page cache loses nothing while they load, and the index sorts and summaries
    // run faster in small sorted runs than in one large one.
    db_.Exec(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
        "PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;");
    tx_.emplace(db_);
    // The secondary indexes come after the bulk load: one sort each instead of a b-tree insert per row.
    std::string tables;
    for (std::string_view rest = AccountSchemaSql(); !rest.empty();) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        (line.rfind("CREATE INDEX", 0) == 0 ? indexes_ : tables) += line;
    }
    db_.Exec(tables);
}

SqliteSink::~SqliteSink() = default;

sqlite3_stmt* SqliteSink::InsertInto(Table table, std::size_t rows) {
    auto& insert = (rows == 1 ? single_ : multiple_)[static_cast<std::size_t>(table)];
    if (!insert) {
        const TableDef& def = Describe(table);
        std::string sql = std::string("INSERT INTO ") + def.name + " (";
        std::string values;
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            sql += (i ? ", " : "") + std::string(def.columns[i]);
            values += i ? ", ?" : "(?";
        }
        values += ")";
        sql += ") VALUES " + values;
        for (std::size_t r = 1; r < rows; ++r) sql += ", " + values;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_.handle(), sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            Fail(table);
        insert.reset(stmt);
    }
    return insert.get();
}

void SqliteSink::Fail(Table table) const {
    throw catalog::db::Error(std::string("cannot write ") + Describe(table).name + ": " +
                             sqlite3_errmsg(db_.handle()));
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

// The text stays in the batch until the statement is stepped, so SQLite need not copy it.
void SqliteSink::Insert(Table table, const RowBatch& batch, const std::uint32_t* rows, std::size_t count) {
    using Kind = RowBatch::Cell::Kind;
    sqlite3_stmt* stmt = InsertInto(table, count);
    int index = 0, rc = SQLITE_OK;
    for (std::size_t r = 0; r < count; ++r) {
        for (const auto& cell : batch.CellsOf(rows[r])) {
            ++index;
            switch (cell.kind) {
                case Kind::Null:
                    rc = sqlite3_bind_null(stmt, index);
                    break;
                case Kind::Int:
                    rc = sqlite3_bind_int64(stmt, index, cell.i);
                    break;
                case Kind::Real:
                    rc = sqlite3_bind_double(stmt, index, cell.r);
                    break;
                case Kind::Text: {
                    const std::string_view text = batch.Text(cell);
                    rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_STATIC);
                    break;
                }
            }
            if (rc != SQLITE_OK) Fail(table);
        }
    }
    rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) Fail(table);
}

void SqliteSink::Finish() {
    single_.clear();
    multiple_.clear();
    db_.Exec(indexes_);
    // The summaries and their triggers come after the bulk load: filled once, not row by row.
    db_.Exec(suite::rpt::AccountSummariesSql());
    db_.Exec("PRAGMA analysis_limit=400; ANALYZE;");
    tx_->Commit();
    // The set is read and written in write-ahead mode (the mode stays with the file). Switched here, while the
    // file is still this writer's alone; the log it starts is folded in and removed when the file closes,
    // before the file is moved into place.
    db_.Exec("PRAGMA journal_mode=WAL;");
}

}  // namespace demodata
