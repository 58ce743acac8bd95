// The summary tables of an account set, kept in step with its documents by triggers, and the indexes the
// reports read through.
#pragma once

#include <string_view>

#include "ado/TSql.h"

namespace suite::rpt {

// The SQL (the engine's own dialect) that makes the summary tables, fills them from the documents, adds their
// triggers and then the indexes of AccountIndexesSql(). For a set whose documents are loaded; run once.
// Each engine has its own script (SQLite's triggers, PostgreSQL's plpgsql), with the same tables and figures.
std::string_view AccountSummariesSql(ado::Dialect engine = ado::Dialect::SQLite);

// The stock per material and warehouse alone (its table, filled, and its triggers): for a set whose other
// summaries were made before it.
std::string_view AccountStockSummarySql(ado::Dialect engine = ado::Dialect::SQLite);

// The indexes alone (each made only when missing): for a set whose summaries were made before them.
std::string_view AccountIndexesSql(ado::Dialect engine = ado::Dialect::SQLite);

}  // namespace suite::rpt
