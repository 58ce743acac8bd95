// The SQLite writer of a demo account set: a new file with the account schema, filled row by row, with its
// indexes, summaries and statistics built once the rows are in (the summaries on reader connections of their
// own while the indexes are made, see SummaryReaders.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "suite/catalog/Sqlite.h"
#include "tools/DemoRows.h"
#include "tools/SummaryReaders.h"

struct sqlite3_stmt;

namespace demodata {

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

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Prepared = std::unique_ptr<sqlite3_stmt, Finalizer>;

    // Rows of one table go in kRowsPerInsert at a time, with one statement: the statement's set-up (cursors
    // on the table and its keys) then counts once for them all.
    static constexpr std::size_t kRowsPerInsert = 32;
    sqlite3_stmt* InsertInto(Table table, std::size_t rows);
    Prepared Prepare(const std::string& sql, const std::string& what);
    void Insert(Table table, const RowBatch& batch, const std::uint32_t* rows, std::size_t count);
    [[noreturn]] void Fail(Table table) const;
    [[noreturn]] void Fail(const std::string& what) const;
    void InsertRows(const std::string& table, const SummaryReaders::Result& rows);

    const std::filesystem::path file_;
    const std::function<void(const std::string&)> progress_;
    catalog::db::Database db_;
    std::optional<catalog::db::Transaction> tx_;
    std::vector<std::string> indexes_;                   // the schema's, made by Finish once the rows are in
    std::vector<Prepared> single_, multiple_;            // by table, prepared on first use
    std::vector<std::vector<std::uint32_t>> tableRows_;  // by table: the rows of the batch being written
};

}  // namespace demodata
