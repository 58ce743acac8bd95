// Trees moved page by page from a part's file into the set: the set must read, check and analyze exactly as
// had the rows been written into it directly.
#include "tools/SqlitePages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SqlQuery.h"
#include "suite/catalog/Sqlite.h"
#include "support/TempHome.h"

namespace {

using catalog::db::Database;
using qavtest::Rows;
using qavtest::SqlRows;

// A table with a composite key and a unique text, an index on a text long enough to spill onto overflow
// pages in the index as in the table, and enough rows for interior pages two levels deep.
const std::string kDocuments =
    "CREATE TABLE doc (id int NOT NULL, no nvarchar(20) NOT NULL COLLATE NOCASE UNIQUE, body text, "
    "amount money, PRIMARY KEY (id, no));";
const std::string kDocumentIndex = "CREATE INDEX ix_doc_body ON doc (body, amount);";
const std::string kMaster = "CREATE TABLE master (id int PRIMARY KEY, name text);";
const std::string kFillMaster =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
    "INSERT INTO master SELECT i, printf('master %d', i) FROM n;";
const std::string kFillDocuments =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO doc SELECT i % 7000, printf('B%06d', (i * 7919) % 100003), "
    "CASE WHEN i % 97 = 0 THEN printf('%.*c%d', 6000 + i % 5000, 'x', i) ELSE printf('%.*c%d', i % 300, 'y', "
    "i) "
    "END, i * 0.25 FROM n;";

std::map<std::string, std::uint32_t> Roots(Database& db) {
    std::map<std::string, std::uint32_t> roots;
    for (const auto& row : Rows(db, "SELECT name, rootpage FROM sqlite_master WHERE tbl_name = 'doc'"))
        roots[row[0]] = static_cast<std::uint32_t>(std::stoul(row[1]));
    return roots;
}

SqlRows Statistics(Database& db) {
    db.Exec("PRAGMA analysis_limit=400; ANALYZE;");
    return Rows(db, "SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx");
}

TEST(DemoPages, MovedTreesAreTheTreesWrittenInPlace) {
    qavtest::TempHome home;
    const auto whole = home.path() / "whole.db", set = home.path() / "set.db", part = home.path() / "part.db";
    {
        auto db = Database::Open(whole, Database::Mode::Create);
        db.Exec(kMaster + kDocuments + kFillMaster + kFillDocuments + kDocumentIndex);
    }
    std::vector<demodata::TreeMove> moves;
    {
        auto into = Database::Open(set, Database::Mode::Create);
        into.Exec(kMaster + kDocuments + kFillMaster + kDocumentIndex);
        auto from = Database::Open(part, Database::Mode::Create);
        from.Exec(kDocuments + kFillDocuments + kDocumentIndex);
        const auto fromRoots = Roots(from), intoRoots = Roots(into);
        ASSERT_EQ(fromRoots.size(), 4u);
        for (const auto& [name, root] : fromRoots) moves.push_back({root, intoRoots.at(name)});
    }
    demodata::MoveTrees(part, set, moves);

    auto expected = Database::Open(whole, Database::Mode::ReadWrite);
    auto moved = Database::Open(set, Database::Mode::ReadWrite);
    EXPECT_EQ(Rows(moved, "PRAGMA integrity_check"), (SqlRows{{"ok"}}));
    const std::string everything = "SELECT rowid, * FROM doc ORDER BY rowid";
    EXPECT_EQ(Rows(moved, everything), Rows(expected, everything));
    EXPECT_EQ(Rows(moved, "SELECT no FROM doc INDEXED BY sqlite_autoindex_doc_2 WHERE no > 'b05'"),
              Rows(expected, "SELECT no FROM doc INDEXED BY sqlite_autoindex_doc_2 WHERE no > 'b05'"));
    // The estimates of the analysis follow the pages of each tree.
    EXPECT_EQ(Statistics(moved), Statistics(expected));
    // The set goes on like any other file.
    moved.Exec("INSERT INTO doc VALUES (1, 'new', 'late', 1); DELETE FROM doc WHERE id < 100;");
    EXPECT_EQ(Rows(moved, "PRAGMA integrity_check"), (SqlRows{{"ok"}}));
}

TEST(DemoPages, RefusesFilesOfAnotherPageSize) {
    qavtest::TempHome home;
    const auto set = home.path() / "set.db", part = home.path() / "part.db";
    std::uint32_t from = 0, into = 0;
    {
        auto db = Database::Open(set, Database::Mode::Create);
        db.Exec(kDocuments);
        into = Roots(db).at("doc");
        auto other = Database::Open(part, Database::Mode::Create);
        other.Exec("PRAGMA page_size=8192;" + kDocuments + kFillDocuments);
        from = Roots(other).at("doc");
    }
    const demodata::TreeMove move{from, into};
    EXPECT_THROW(demodata::MoveTrees(part, set, {&move, 1}), catalog::db::Error);
    auto db = Database::Open(set, Database::Mode::ReadOnly);
    EXPECT_EQ(Rows(db, "PRAGMA integrity_check"), (SqlRows{{"ok"}}));
}

}  // namespace
