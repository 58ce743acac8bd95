// The summary tables of an account set, kept in step with its documents by triggers, and the indexes the
// reports read through.
#pragma once

#include <string_view>

namespace suite::rpt {

// The SQL (the engine's own dialect) that makes the summary tables, fills them from the documents, adds their
// triggers and then the indexes of AccountIndexesSql(). For a set whose documents are loaded; run once.
std::string_view AccountSummariesSql();

// The indexes alone (each made only when missing): for a set whose summaries were made before them.
std::string_view AccountIndexesSql();

}  // namespace suite::rpt
