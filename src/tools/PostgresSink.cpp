// The PostgreSQL writer of a demo account set.
#include "tools/PostgresSink.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "ado/ConnectionString.h"
#include "ado/TSql.h"
#include "runtime/Error.h"
#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"

namespace demodata {
namespace {

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

bool StartsWithWords(const std::string& statement, std::string_view words) {
    std::size_t at = statement.find_first_not_of(" \t\r\n");
    if (at == std::string::npos || statement.size() - at < words.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(statement[at + i])) != words[i]) return false;
    return true;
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

PostgresSink::PostgresSink(const catalog::ServerDatabase& target)
    : database_(target.database), tableRows_(kTableCount) {
    const std::string cs = catalog::ConnectionString(target.server, target.database);
    try {
        conn_ = ado::detail::ConnectServer(ado::detail::ServerAddress::Of(ado::ConnectionString::Parse(cs)));
    } catch (const vb::Error& e) {
        throw std::runtime_error(e.Description());
    }
    // Indexes and summaries are built once from all the rows: sorts in memory rather than in files.
    Exec("SET maintenance_work_mem = '256MB'");
    Exec("BEGIN");
    PgResult tables(PQexec(conn_.get(),
                           "SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', "
                           "'information_schema')"),
                    &PQclear);
    if (PQresultStatus(tables.get()) != PGRES_TUPLES_OK) Fail("cannot read the database's tables");
    if (std::string_view(PQgetvalue(tables.get(), 0, 0)) != "0")
        throw std::runtime_error("the database " + database_ +
                                 " already holds tables: an account set goes into a new, empty database "
                                 "(createdb), so that nothing there is mixed in or lost");
    // The schema in the server's words, as the console's own statements are; the secondary indexes come after
    // the bulk load: one sort each instead of an insert into each per row.
    for (const std::string& statement :
         ado::TranslateTSql(AccountSchemaSql(), ado::Dialect::PostgreSQL).statements) {
        if (StartsWithWords(statement, "CREATE INDEX") || StartsWithWords(statement, "CREATE UNIQUE INDEX"))
            indexes_.push_back(statement);
        else
            Exec(statement);
    }
}

PostgresSink::~PostgresSink() = default;

void PostgresSink::Fail(const std::string& what) const {
    std::string message = PQerrorMessage(conn_.get());
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw std::runtime_error(what + " (" + database_ + "): " + message);
}

void PostgresSink::Exec(const std::string& sql) {
    PgResult r(PQexec(conn_.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail("the server refused " + sql.substr(0, 60));
}

void PostgresSink::Write(RowBatch& rows) {
    for (std::size_t row = 0; row < rows.Rows(); ++row)
        tableRows_[static_cast<std::size_t>(rows.TableOf(row))].push_back(static_cast<std::uint32_t>(row));
    for (std::size_t t = 0; t < kTableCount; ++t) {
        if (!tableRows_[t].empty()) Copy(static_cast<Table>(t), rows, tableRows_[t]);
        tableRows_[t].clear();
    }
    rows.Clear();
}

void PostgresSink::Copy(Table table, const RowBatch& batch, const std::vector<std::uint32_t>& rows) {
    using Kind = RowBatch::Cell::Kind;
    const TableDef& def = Describe(table);
    std::string copy = std::string("COPY ") + def.name + " (";
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        copy += (i ? ", " : "") + std::string(def.columns[i]);
    copy += ") FROM STDIN";
    PgResult start(PQexec(conn_.get(), copy.c_str()), &PQclear);
    if (PQresultStatus(start.get()) != PGRES_COPY_IN) Fail(std::string("cannot load ") + def.name);

    buffer_.clear();
    char number[40];
    for (std::uint32_t row : rows) {
        bool first = true;
        for (const auto& cell : batch.CellsOf(row)) {
            if (!first) buffer_ += '\t';
            first = false;
            switch (cell.kind) {
                case Kind::Null:
                    buffer_ += "\\N";
                    break;
                case Kind::Int:
                    buffer_ += std::to_string(cell.i);
                    break;
                case Kind::Real:
                    // Enough digits that the server keeps the very number the file would.
                    std::snprintf(number, sizeof number, "%.17g", cell.r);
                    buffer_ += number;
                    break;
                case Kind::Text:
                    AppendText(buffer_, batch.Text(cell));
                    break;
            }
        }
        buffer_ += '\n';
    }
    if (PQputCopyData(conn_.get(), buffer_.data(), static_cast<int>(buffer_.size())) != 1 ||
        PQputCopyEnd(conn_.get(), nullptr) != 1)
        Fail(std::string("cannot load ") + def.name);
    bool failed = false;
    while (PGresult* r = PQgetResult(conn_.get())) {
        failed = failed || PQresultStatus(r) != PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (failed) Fail(std::string("cannot load ") + def.name);
}

void PostgresSink::Finish() {
    for (const std::string& statement : indexes_) Exec(statement);
    // The summaries and their triggers come after the bulk load: filled once, not row by row.
    Exec(std::string(suite::rpt::AccountSummariesSql(ado::Dialect::PostgreSQL)));
    Exec("ANALYZE");
    Exec("COMMIT");
}

}  // namespace demodata
