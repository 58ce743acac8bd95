// The SQLite writer of a demo account set: a new file with the account schema, filled row by row, with its
// indexes, summaries and statistics built once the rows are in (the summaries on reader connections of their
// own, see SummaryReaders.h).
//
// The large document tables are written in parts: each part, a few of those tables, goes into a file of its
// own on a thread of its own, which then makes the part's indexes; the finished trees of the part are moved
// into the set page by page (SqlitePages.h). Each tree is built by the same steps as in the set itself (the
// rows inserted one after the other, the indexes made from them), so the set holds the same pages, cell for
// cell, as had it been written alone; the engine's statistics, estimated from the shape of the trees, too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/catalog/Sqlite.h"
#include "tools/DemoRows.h"
#include "tools/SummaryReaders.h"

struct sqlite3_stmt;

namespace demodata {

// Rows of some of the tables into one connection's open transaction (goes before the connection commits:
// its statements are finalized with it).
class TableInserts {
public:
    // `tables`: the tables whose rows this connection takes; the rows of other tables are left out.
    TableInserts(sqlite3* db, std::vector<Table> tables);
    ~TableInserts();
    TableInserts(const TableInserts&) = delete;
    TableInserts& operator=(const TableInserts&) = delete;

    // Each table's rows keep their order (and so their rowids); the order between tables does not matter.
    void Write(const RowBatch& rows);

    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Prepared = std::unique_ptr<sqlite3_stmt, Finalizer>;
    // Rows of one table go in kRowsPerInsert at a time, with one statement: the statement's set-up (cursors
    // on the table and its keys) then counts once for them all.
    static constexpr std::size_t kRowsPerInsert = 32;

private:
    sqlite3_stmt* InsertInto(Table table, std::size_t rows);
    void Insert(Table table, const RowBatch& batch, const std::uint32_t* rows, std::size_t count);

    sqlite3* db_;
    std::vector<bool> mine_;                             // by table
    std::vector<Prepared> single_, multiple_;            // by table, prepared on first use
    std::vector<std::vector<std::uint32_t>> tableRows_;  // by table: the rows of the batch being written
};

class SqliteSink final : public RowSink {
public:
    // Creates the file (which must not hold a set yet) with the schema's tables, in one transaction that
    // Finish commits; without Finish nothing is kept. `progress`, when given, hears how Finish gets on.
    explicit SqliteSink(const std::filesystem::path& file,
                        std::function<void(const std::string&)> progress = nullptr);
    ~SqliteSink() override;
    SqliteSink(const SqliteSink&) = delete;
    SqliteSink& operator=(const SqliteSink&) = delete;

    void Write(RowBatch& rows) override;
    void Finish() override;

    // The files beside `file` that its parts are written into, n from 1 ("<file>.part<n>"); removed once the
    // set is complete or given up.
    static std::filesystem::path PartFile(const std::filesystem::path& file, std::size_t part);

private:
    class Part;
    struct PartRun;
    // A statement of the summaries script, run by Finish.
    struct Step {
        std::string sql;
        std::optional<std::size_t> job;  // its SELECT computed by a reader
        std::string what;                // for the progress; empty for the quick statements
    };

    void AddPart(const std::vector<Table>& tables, bool moved);
    void PlanSummaries();
    std::optional<SummaryReaders::Job> SummaryJob(catalog::db::Database& scratch, const std::string& target,
                                                  const std::string& select);
    static std::optional<Table> TableNamed(std::string_view name);
    [[noreturn]] void Fail(const std::string& what) const;
    std::size_t PartOf(std::string_view table) const;
    TableInserts::Prepared PrepareSql(const std::string& sql, const std::string& what);
    void InsertRows(const std::string& table, const SummaryReaders::Result& rows);

    const std::filesystem::path file_;
    const std::function<void(const std::string&)> progress_;
    std::optional<catalog::db::Database> db_;
    std::optional<catalog::db::Transaction> tx_;
    std::vector<std::string> indexes_;              // the schema's, made by Finish once the rows are in
    std::vector<std::size_t> partOf_;               // by table: 0 for this file's own, else the part's number
    std::vector<std::vector<std::size_t>> runsOf_;  // by table: the parts (and copies) that take its rows
    std::vector<std::unique_ptr<PartRun>> parts_;   // the parts in order, then the copies
    std::vector<Step> steps_;
    std::vector<SummaryReaders::Job> jobs_;
    std::vector<std::string> targets_;     // by job: the summary table it fills
    std::optional<TableInserts> inserts_;  // of this file's own tables
};

}  // namespace demodata
