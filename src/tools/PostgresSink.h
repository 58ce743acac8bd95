// The PostgreSQL writer of a demo account set: the account schema's tables made in an empty database on a
// server, the rows loaded with COPY, and the indexes and summaries built once the rows are in -- all in one
// transaction that Finish commits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Postgres.h"
#include "suite/catalog/Catalogue.h"
#include "tools/DemoRows.h"

namespace demodata {

class PostgresSink final : public RowSink {
public:
    // Connects with the data layer's rules (no password in the string; TLS with the certificate verified for
    // another machine) and makes the tables. Throws std::runtime_error when the database cannot be reached or
    // already holds tables: a set goes only into an empty database, so that nothing of another set is mixed
    // in or lost.
    explicit PostgresSink(const catalog::ServerDatabase& target);
    ~PostgresSink() override;  // without Finish nothing is kept
    PostgresSink(const PostgresSink&) = delete;
    PostgresSink& operator=(const PostgresSink&) = delete;

    void Write(RowBatch& rows) override;
    void Finish() override;

private:
    void Exec(const std::string& sql);
    // One COPY of the rows of one table, in their order.
    void Copy(Table table, const RowBatch& batch, const std::vector<std::uint32_t>& rows);
    [[noreturn]] void Fail(const std::string& what) const;

    ado::detail::ServerConnection conn_;
    std::string database_;
    std::vector<std::string> indexes_;
    std::vector<std::vector<std::uint32_t>> tableRows_;  // by table: the rows of the batch being written
    std::string buffer_;
};

}  // namespace demodata
