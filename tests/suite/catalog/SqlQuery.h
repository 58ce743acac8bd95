// Small helpers for asking a test database questions in SQL.
#pragma once

#include <string>
#include <vector>

#include "suite/catalog/Sqlite.h"

namespace qavtest {

using SqlRows = std::vector<std::vector<std::string>>;

// Every row as its columns' text (NULL as "<null>").
inline SqlRows Rows(catalog::db::Database& db, const std::string& sql) {
    auto stmt = db.Prepare(sql);
    SqlRows rows;
    while (stmt.Step()) {
        std::vector<std::string> row;
        for (int c = 0; c < stmt.ColumnCount(); ++c) row.push_back(stmt.IsNull(c) ? "<null>" : stmt.Text(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first column of the first row as a number (0 when there is no row).
inline double Number(catalog::db::Database& db, const std::string& sql) {
    auto stmt = db.Prepare(sql);
    return stmt.Step() ? stmt.Double(0) : 0.0;
}

}  // namespace qavtest
