// The summary tables of an account set, kept in step with its documents by triggers.
#pragma once

#include <string_view>

namespace suite::rpt {

// The SQL (the engine's own dialect) that makes the summary tables, fills them from the documents and then
// adds their triggers. For a set whose documents are loaded; run once.
std::string_view AccountSummariesSql();

}  // namespace suite::rpt
