// Statements that travel together to the server: the emptying of a dropped temporary table and the plan
// setting go along with the next statement, in its round trip. A failure among them is the statement's, and
// leaves neither the rows of the dropped table nor anything after it.
#include <gtest/gtest.h>

#include "ado/AdoError.h"
#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "support/ErrorOf.h"
#include "support/PgServer.h"
#include "support/TempHome.h"

namespace ado {
namespace {

using qavtest::ErrorOf;
using vb::Variant;

class TravellingTogether : public ::testing::TestWithParam<adotest::Engine> {
protected:
    void SetUp() override {
        cn->Open(adotest::MakeAccountDatabase(
            GetParam(), home.path() / "AIS_DEMO.db",
            "CREATE TABLE t_Item (FItemID int PRIMARY KEY, FName nvarchar(80), FQty decimal(28,10));"
            "INSERT INTO t_Item VALUES (1, 'Screw', 10), (2, 'Nut', 2.5);"));
    }
    Variant Scalar(const std::string& sql, const std::vector<Variant>& values = {}) {
        return cn->Execute(sql, values)->Fields()[0].Value();
    }

    qavtest::TempHome home;
    ConnectionPtr cn = std::make_shared<Connection>();
};

// The drop of a table and a failing statement after it, in each form the statement can take (with values,
// whose plan setting goes along too, or without).
TEST_P(TravellingTogether, AFailureAfterADropRaisesItsOwnErrorAndLeavesTheTableGoneAndNothingAfterIt) {
    const std::pair<const char*, std::vector<Variant>> failing[] = {
        {"INSERT INTO t_Item VALUES (1, 'Twice', 1)", {}},
        {"INSERT INTO t_Item VALUES (?, 'Twice', 1)", {Variant(2)}},
        {"UPDATE t_Item SET FItemID = ? WHERE FItemID = ?", {Variant(1), Variant(2)}},
    };
    for (const auto& [sql, values] : failing) {
        cn->Execute("CREATE TABLE #Rows (FID int)");
        cn->Execute("INSERT INTO #Rows VALUES (1); INSERT INTO #Rows VALUES (2)");
        const vb::Error e = ErrorOf([&] {
            cn->Execute(
                std::string("DROP TABLE #Rows; ") + sql + "; INSERT INTO t_Item VALUES (9, 'After', 1)",
                values);
        });
        EXPECT_EQ(e.Number(), AdoErr::ProviderFailure) << sql;
        EXPECT_EQ(Scalar("select count(*) from t_Item"), Variant(2)) << sql;  // nothing after it ran
        EXPECT_EQ(Scalar("select sum(FItemID) from t_Item"), Variant(3)) << sql;
        // Made again, the table is a new one: the rows of the dropped one do not come back.
        cn->Execute("CREATE TABLE #Rows (FID int)");
        EXPECT_EQ(Scalar("select count(*) from #Rows"), Variant(0)) << sql;
        cn->Execute("DROP TABLE #Rows");
    }
    // The session goes on as before: statements with values, again and again, each with its own result.
    for (int round = 0; round < 8; ++round) {
        const int32_t id = 1 + round % 2;
        EXPECT_EQ(Scalar("select FName from t_Item where FItemID = ?", {Variant(id)}),
                  Variant(id == 1 ? "Screw" : "Nut"))
            << round;
        EXPECT_EQ(Scalar("select count(*) from t_Item where FQty > ?", {Variant(round)}),
                  Variant(round < 3 ? 2 : 1))
            << round;
    }
}

// Inside a transaction a failing statement is taken back alone, and what it undid of the session (the plan
// setting that went with it) does not mislead the statements after it; a rollback undoes the same.
TEST_P(TravellingTogether, StatementsWithValuesStayRightAcrossFailuresAndRollbacks) {
    EXPECT_EQ(cn->BeginTrans(), 1);
    for (int round = 0; round < 7; ++round) {
        cn->Execute("UPDATE t_Item SET FQty = FQty + ? WHERE FItemID = ?", {Variant(1), Variant(1)});
        EXPECT_NE(
            ErrorOf([&] { cn->Execute("INSERT INTO t_Item VALUES (?, 'Twice', 1)", {Variant(2)}); }).Number(),
            0);
        EXPECT_EQ(Scalar("select FQty from t_Item where FItemID = ?", {Variant(1)}), Variant(11.0 + round));
    }
    cn->RollbackTrans();
    EXPECT_EQ(Scalar("select FQty from t_Item where FItemID = ?", {Variant(1)}), Variant(10.0));
    cn->Execute("UPDATE t_Item SET FQty = ? WHERE FItemID = ?", {Variant(4), Variant(2)});
    EXPECT_EQ(Scalar("select sum(FQty) from t_Item where FItemID >= ?", {Variant(1)}), Variant(14));
}

// A statement new to the session is prepared in the round trip of its first run, and inside a transaction its
// savepoint goes along: one that the engine refuses outright (a table or column it does not know, a table
// made twice) is taken back alone, is not remembered as prepared (the same text runs once it can), and what
// the transaction did before and after it is kept.
TEST_P(TravellingTogether, StatementsRefusedInsideATransactionAreTakenBackAloneAndTheRestIsKept) {
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("UPDATE t_Item SET FQty = ? WHERE FItemID = ?", {Variant(5), Variant(1)});
    const std::pair<const char*, std::vector<Variant>> refused[] = {
        {"select FMissing from t_Item where FItemID = ?", {Variant(1)}},
        {"select FMissing from t_Item", {}},
        {"select FID from #Later where FID = ?", {Variant(7)}},
        {"CREATE TABLE t_Item (FItemID int)", {}},
    };
    for (const auto& [sql, values] : refused)
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(ErrorOf([&] { cn->Execute(sql, values); }).Number(), AdoErr::ProviderFailure) << sql;
    cn->Execute("INSERT INTO t_Item VALUES (?, 'Bolt', 1)", {Variant(3)});
    cn->Execute("CREATE TABLE #Later (FID int)");
    cn->Execute("INSERT INTO #Later VALUES (7)");
    EXPECT_EQ(Scalar("select FID from #Later where FID = ?", {Variant(7)}), Variant(7));
    cn->CommitTrans();
    EXPECT_EQ(Scalar("select FQty from t_Item where FItemID = ?", {Variant(1)}), Variant(5.0));
    EXPECT_EQ(Scalar("select count(*) from t_Item"), Variant(3));
    // Outside a transaction the same: refused, not remembered, and nothing else spoiled.
    EXPECT_NE(ErrorOf([&] { cn->Execute("select FName from #Soon where FID = ?", {Variant(1)}); }).Number(),
              0);
    cn->Execute("CREATE TABLE #Soon (FID int, FName nvarchar(10)); INSERT INTO #Soon VALUES (1, 'a')");
    EXPECT_EQ(Scalar("select FName from #Soon where FID = ?", {Variant(1)}), Variant("a"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TravellingTogether,
                         ::testing::Values(adotest::Engine::File, adotest::Engine::Server),
                         adotest::EngineName);

// The server ends the session while the emptying of a dropped table waits for the next statement: that
// statement fails as lost, the connection stays lost without waiting on anything, and a new one starts clean.
TEST(TravellingTogetherOnServer, AConnectionDroppedWhileStatementsWaitFailsAsLost) {
    qavtest::PgServer& server = qavtest::PgServer::Shared();
    const std::string db = server.NewDatabase();
    const std::string cs = server.ConnectionString(db);
    Connection cn;
    cn.Open(cs);
    cn.Execute(
        "CREATE TABLE t_Item (FItemID int PRIMARY KEY, FName nvarchar(10)); INSERT INTO t_Item VALUES (1, "
        "'a')");
    cn.Execute("CREATE TABLE #Rows (FID int)");
    cn.Execute("INSERT INTO #Rows VALUES (1)");
    server.Admin("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + db + "'");
    const vb::Error e = ErrorOf([&] {
        cn.Execute("DROP TABLE #Rows; INSERT INTO t_Item VALUES (?, 'b'); INSERT INTO t_Item VALUES (3, 'c')",
                   {Variant(2)});
    });
    EXPECT_EQ(e.Number(), AdoErr::ProviderFailure);
    EXPECT_NE(e.Description().find("lost"), std::string::npos) << e.Description();
    EXPECT_NE(ErrorOf([&] { cn.Execute("select 1"); }).Description().find("lost"), std::string::npos);

    Connection again;
    again.Open(cs);
    EXPECT_EQ(again.Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(1));
    EXPECT_NE(ErrorOf([&] { again.Execute("select count(*) from #Rows"); }).Number(), 0);
    again.Execute("CREATE TABLE #Rows (FID int)");
    EXPECT_EQ(again.Execute("select count(*) from #Rows")->Fields()[0].Value(), Variant(0));
}

}  // namespace
}  // namespace ado
