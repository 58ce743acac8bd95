// Prepared statements kept for their next run: reuse, texts run inside their own run, schema changes, the
// cache's bound and its clearing while statements are out.
#include "ado/StatementCache.h"

#include <gtest/gtest.h>

namespace ado::detail {
namespace {

// Each test gets a fresh in-memory database whose table t holds 1, 2 and 3. sqlite3_close returns
// SQLITE_BUSY while any prepared statement is left, so TearDown checks that the cache finalized
// everything.
class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        Exec("CREATE TABLE t (a int); INSERT INTO t VALUES (1), (2), (3)");
    }
    void TearDown() override { EXPECT_EQ(sqlite3_close(db), SQLITE_OK) << "a statement was left unfinalized"; }
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    // Acquire reports the SQLite result code through rc. Any failure is recorded against the text,
    // and the lease is returned as it is.
    StatementCache::Lease Get(StatementCache& cache, std::string_view sql) {
        int rc = 0;
        auto lease = cache.Acquire(db, sql, rc);
        EXPECT_EQ(rc, SQLITE_OK) << sql;
        return lease;
    }
    // The first column of every row.
    static std::vector<int> Rows(const StatementCache::Lease& lease) {
        std::vector<int> rows;
        while (sqlite3_step(lease.get()) == SQLITE_ROW) rows.push_back(sqlite3_column_int(lease.get(), 0));
        return rows;
    }
    sqlite3* db = nullptr;
};

// Only the first statement of the text is prepared. used() is how much of the text it took, so the
// rest begins at " SELECT 2".
TEST_F(StatementCacheTest, ATextComesBackPreparedResetAndUnboundAndFollowsTheSchema) {
    StatementCache cache;
    const std::string_view text = "SELECT a FROM t WHERE a >= ?1 ORDER BY a; SELECT 2";
    sqlite3_stmt* first = nullptr;
    {
        auto lease = Get(cache, text);
        first = lease.get();
        EXPECT_EQ(text.substr(lease.used()), " SELECT 2");
        sqlite3_bind_int(lease.get(), 1, 2);
        sqlite3_step(lease.get());  // left part-way: the cache resets it
    }
    EXPECT_EQ(cache.size(), 1u);
    {
        auto lease = Get(cache, text);
        // The same statement object comes back, reset and with its bindings cleared. ?1 is now
        // NULL, so the comparison matches no row.
        EXPECT_EQ(lease.get(), first);
        EXPECT_EQ(text.substr(lease.used()), " SELECT 2");
        EXPECT_EQ(Rows(lease), std::vector<int>{}) << "a >= NULL: the old binding is gone";
    }
    // After the table is rebuilt with a at the second position, the cached text still reads the
    // right column.
    Exec("DROP TABLE t; CREATE TABLE t (x int, a int); INSERT INTO t VALUES (0, 7)");
    auto lease = Get(cache, text);
    sqlite3_bind_int(lease.get(), 1, 0);
    EXPECT_EQ(Rows(lease), std::vector<int>{7});
}

TEST_F(StatementCacheTest, ATextRunInsideItsOwnRunGetsAStatementOfItsOwn) {
    StatementCache cache;
    // While this lease is out and stopped on a row, the same text has to be prepared again, and
    // the outer row must stay as it was.
    auto outer = Get(cache, "SELECT a FROM t ORDER BY a");
    ASSERT_EQ(sqlite3_step(outer.get()), SQLITE_ROW);
    {
        auto inner = Get(cache, "SELECT a FROM t ORDER BY a");
        EXPECT_NE(inner.get(), outer.get());
        EXPECT_EQ(Rows(inner), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(sqlite3_column_int(outer.get(), 0), 1);
    outer = StatementCache::Lease();
    // Two statements were prepared, but after both return only one is kept for the text.
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(StatementCacheTest, KeepsTheMostRecentTextsAndLetsGoOfAllWhenCleared) {
    StatementCache cache(2);
    // The cache holds two entries and three different texts pass through it, so its size stays at
    // its bound.
    for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 1", "SELECT 3"}) Get(cache, sql);
    EXPECT_EQ(cache.size(), 2u);
    auto out = Get(cache, "SELECT a FROM t");
    cache.Clear();
    EXPECT_EQ(cache.size(), 0u);
    out = StatementCache::Lease();  // finalized on its return, not kept
    EXPECT_EQ(cache.size(), 0u);

    int rc = 0;
    // A text that fails to prepare yields an empty lease and a nonzero rc. A text that is only a
    // comment succeeds but has no statement.
    EXPECT_FALSE(cache.Acquire(db, "SELECT nothing FROM nowhere", rc));
    EXPECT_NE(rc, SQLITE_OK);
    auto blank = cache.Acquire(db, "  -- only a comment", rc);
    EXPECT_EQ(rc, SQLITE_OK);
    EXPECT_FALSE(blank);
}

}  // namespace
}  // namespace ado::detail
