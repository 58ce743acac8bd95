// The same connection behaviour on an SQLite file and on a PostgreSQL server, and the server's own failures:
// addresses and logins it refuses, and a connection dropped in the middle of a transaction.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <optional>
#include <thread>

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

class OnEngines : public ::testing::TestWithParam<adotest::Engine> {
protected:
    void SetUp() override {
        account = adotest::MakeAccountDatabase(
            GetParam(), home.path() / "AIS_DEMO.db",
            "CREATE TABLE t_Item (FItemID int PRIMARY KEY, FName nvarchar(80), FQty decimal(28,10));"
            "INSERT INTO t_Item VALUES (1, '螺丝', 10), (2, 'Nut', 2.5);");
    }
    ConnectionPtr Open() {
        auto cn = std::make_shared<Connection>();
        cn->Open(account);
        return cn;
    }
    Variant Count(Connection& cn) { return cn.Execute("select count(*) from t_Item")->Fields()[0].Value(); }

    qavtest::TempHome home;
    std::string account;
};

TEST_P(OnEngines, ValuesNullAndDatesComeBackAsTheSameSubtypes) {
    auto cn = Open();
    cn->Execute(
        "CREATE TABLE t_Types (a smallint, c int, e decimal(20,2), f money, h datetime, i smalldatetime, j "
        "date,"
        " k nvarchar(10), l char(1), m image, s int)");
    cn->Execute(
        "INSERT INTO t_Types VALUES (-7, 70000, 10, 12.5, '2026-12-16 08:30:00', '2026-01-31',"
        " '2026-12-16', N'abc', '1', NULL, NULL)");
    auto rs = cn->Execute(
        "select t.*, (select count(*) from t_Item) as cnt, (select sum(FQty) from t_Item where FItemID = 1) "
        "as "
        "whole, 1.5 as half, 'txt' as word, DateAdd(day, 1, h) as tomorrow from t_Types t");
    const std::pair<const char*, Variant> cases[] = {
        {"a", vb::Integer(-7)},
        {"c", vb::Long(70000)},
        {"e", 10.0},
        {"f", 12.5},
        {"h", vb::Date(vb::DateSerial(2026, 12, 16).serial + vb::TimeSerial(8, 30, 0).serial)},
        {"i", vb::DateSerial(2026, 1, 31)},
        {"j", vb::DateSerial(2026, 12, 16)},
        {"k", "abc"},
        {"l", "1"},
        {"m", vb::Null},
        {"s", vb::Null},
        {"cnt", vb::Long(2)},
        {"whole", vb::Long(10)},  // a whole quantity summed is a whole number, as the file holds it
        {"half", 1.5},
        {"word", "txt"},
        {"tomorrow", "2026-12-17 08:30:00"},  // date arithmetic gives the stored date text
    };
    for (const auto& [field, value] : cases) EXPECT_EQ(rs->Fields()[field].Value(), value) << field;
}

TEST_P(OnEngines, BatchesParametersAndFailuresKeepTheirOrder) {
    auto cn = Open();
    int32_t affected = -1;
    auto rs = cn->Execute(
        "insert into t_Item values (3, 'Bolt', 1); select FName from t_Item order by FItemID;"
        "select 42; update t_Item set FQty = FQty + 1; delete from t_Item where FItemID = 2",
        &affected);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(affected, 1 + 3 + 1);

    const std::vector<Variant> values = {4, "O'Brien'); drop table t_Item; --", vb::Null};
    cn->Execute("insert into t_Item values (?, ?, ?)", values);
    auto bound = cn->Execute("select FName, FQty from t_Item where FItemID = ?", {4});
    EXPECT_EQ(bound->Fields()["FName"].Value(), values[1]);
    EXPECT_EQ(bound->Fields()["FQty"].Value(), Variant(vb::Null));
    EXPECT_EQ(ErrorOf([&] { cn->Execute("select FName from t_Item where FItemID = ?"); }).Number(),
              AdoErr::ArgumentsWrong);

    const vb::Error e =
        ErrorOf([&] { cn->Execute("insert into t_Item values (5, 'Five', 5); select FNope from t_Item"); });
    EXPECT_EQ(e.Number(), AdoErr::ProviderFailure);
    std::string message = e.Description();
    for (char& c : message) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(message.find("fnope"), std::string::npos) << message;  // the engine's words, any case
    EXPECT_EQ(Count(*cn), Variant(4));                               // the insert before it stays
}

// A one-value read gives what the first field of the rowset would give, subtype and all, runs the whole
// batch, and reads the value afresh on every call.
TEST_P(OnEngines, AOneValueReadGivesTheFirstFieldOfTheFirstRow) {
    auto cn = Open();
    cn->Execute(
        "CREATE TABLE t_Profile (FKey nvarchar(20), FValue nvarchar(255), FDay date, FSmall smallint)");
    cn->Execute(
        "INSERT INTO t_Profile VALUES ('Year', '2026', '2026-01-31', 7), ('Empty', NULL, NULL, NULL)");
    const std::pair<const char*, std::vector<Variant>> cases[] = {
        {"SELECT FValue FROM t_Profile WHERE FKey = 'Year'", {}},
        {"SELECT FDay, FValue FROM t_Profile WHERE FKey = ?", {"Year"}},
        {"SELECT FSmall FROM t_Profile WHERE FKey = ?", {"Year"}},
        {"SELECT FValue FROM t_Profile WHERE FKey = 'Empty'", {}},
        {"SELECT FQty FROM t_Item ORDER BY FItemID DESC", {}},
        {"SELECT count(*) FROM t_Item", {}},
        {"SELECT FName FROM t_Item WHERE FItemID = 99", {}},
        {"UPDATE t_Item SET FQty = FQty; SELECT FName FROM t_Item ORDER BY FItemID", {}},
        {"IF OBJECT_ID('tempdb..#One') IS NOT NULL DROP TABLE #One; CREATE TABLE #One (FSort int, FName "
         "nvarchar(20)); INSERT INTO #One SELECT FItemID, FName FROM t_Item; SELECT FName FROM #One WHERE "
         "FSort = 2",
         {}},
    };
    for (const auto& [sql, parameters] : cases) {
        const auto rs = cn->Execute(sql, parameters);
        const std::optional<Variant> value = cn->ExecuteValue(sql, parameters);
        if (rs->Eof()) {
            EXPECT_FALSE(value) << sql;
            continue;
        }
        ASSERT_TRUE(value) << sql;
        EXPECT_EQ(value->kind(), rs->Fields()[0].Value().kind()) << sql;
        EXPECT_EQ(*value, rs->Fields()[0].Value()) << sql;
    }
    // The statements after the rows run too.
    EXPECT_EQ(cn->ExecuteValue(
                  "SELECT FName FROM t_Item WHERE FItemID = 1; INSERT INTO t_Item VALUES (3, 'Bolt', 1)"),
              Variant("螺丝"));
    EXPECT_EQ(Count(*cn), Variant(3));
    // A change made since is seen by the next read: nothing is kept between reads.
    auto other = Open();
    other->Execute("UPDATE t_Profile SET FValue = '2027' WHERE FKey = 'Year'");
    EXPECT_EQ(cn->ExecuteValue("SELECT FValue FROM t_Profile WHERE FKey = 'Year'"), Variant("2027"));
    EXPECT_EQ(ErrorOf([&] { cn->ExecuteValue("SELECT FNope FROM t_Profile"); }).Number(),
              AdoErr::ProviderFailure);
}

TEST_P(OnEngines, TransactionsNestBelongToTheirHolderAndSurviveAFailedStatement) {
    auto holder = Open();
    auto other = Open();
    EXPECT_EQ(holder->BeginTrans(), 1);
    holder->Execute("insert into t_Item values (3, 'Kept', 1)");
    EXPECT_NE(ErrorOf([&] { holder->Execute("insert into t_Item values (3, 'Twice', 1)"); }).Number(), 0);
    other->Execute("insert into t_Item values (4, 'Joined', 1)");  // runs inside the holder's transaction
    EXPECT_EQ(ErrorOf([&] { other->BeginTrans(); }).Number(), AdoErr::ProviderFailure);
    EXPECT_EQ(ErrorOf([&] { other->CommitTrans(); }).Number(), AdoErr::NoTransaction);
    EXPECT_EQ(holder->BeginTrans(), 2);
    holder->Execute("insert into t_Item values (5, 'Undone', 1)");
    holder->RollbackTrans();
    holder->CommitTrans();
    EXPECT_EQ(Count(*other), Variant(4));
    EXPECT_EQ(ErrorOf([&] { holder->CommitTrans(); }).Number(), AdoErr::NoTransaction);

    // Closing the holder rolls its work back and frees the session for the others.
    holder->BeginTrans();
    holder->Execute("delete from t_Item");
    holder->Close();
    EXPECT_EQ(Count(*other), Variant(4));
    EXPECT_EQ(other->BeginTrans(), 1);
    other->CommitTrans();
}

// A text run again reads the tables as they are now: a temporary table made again with other columns, inside
// and outside a transaction, and a statement that failed once runs when its table is there.
TEST_P(OnEngines, ATextRunAgainSeesItsTablesAsTheyAreNow) {
    auto cn = Open();
    const char* read = "SELECT * FROM #Again WHERE FID > ?";
    EXPECT_NE(ErrorOf([&] { cn->Execute(read, {Variant(0)}); }).Number(), 0);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) cn->BeginTrans();
        cn->Execute("CREATE TABLE #Again (FID int, FName nvarchar(20))");
        cn->Execute("INSERT INTO #Again VALUES (1, 'one')");
        for (int i = 0; i < 2; ++i) EXPECT_EQ(cn->Execute(read, {Variant(0)})->Fields().Count(), 2);
        cn->Execute("DROP TABLE #Again");
        cn->Execute("CREATE TABLE #Again (FID int, FQty float, FNote nvarchar(9))");
        cn->Execute("INSERT INTO #Again VALUES (2, 1.5, 'x')");
        auto rs = cn->Execute(read, {Variant(0)});
        ASSERT_EQ(rs->Fields().Count(), 3);
        EXPECT_EQ(rs->Fields()[1].Value(), Variant(1.5));
        cn->Execute("DROP TABLE #Again");
        if (round == 1) cn->CommitTrans();
    }
}

// Report batches drop and make the same temporary tables again and again; whatever the engine keeps between
// them, each made table starts empty, has the columns of the text that made it, and a dropped one is gone:
// for statements, for a failed batch that made it, and for a transaction (whose rollback takes it away).
TEST_P(OnEngines, TemporaryTablesMadeAgainStartEmptyAndDroppedOnesAreGone) {
    auto cn = Open();
    const char* customers = "CREATE TABLE #Kept (FSort int, FCust nvarchar(20), FAmount decimal(28,10))";
    const char* suppliers = "CREATE TABLE #Kept (FSort int, FSupp nvarchar(20))";
    auto count = [&] { return cn->Execute("SELECT COUNT(*) FROM #Kept")->Fields()[0].Value(); };
    for (int round = 0; round < 3; ++round) {
        cn->Execute("IF OBJECT_ID('tempdb..#Kept') IS NOT NULL DROP TABLE #Kept");
        cn->Execute(customers);
        EXPECT_EQ(count(), Variant(0)) << round;
        cn->Execute("INSERT INTO #Kept VALUES (0, 'c', 1.5), (1, 'd', 2)");
        auto rs = cn->Execute("SELECT * FROM #Kept ORDER BY FSort");
        ASSERT_EQ(rs->Fields().Count(), 3);
        EXPECT_EQ(rs->Fields()[2].Value(), Variant(1.5));
        cn->Execute("DROP TABLE #Kept");
        cn->Execute(suppliers);
        EXPECT_EQ(count(), Variant(0)) << round;
        cn->Execute("INSERT INTO #Kept (FSort, FSupp) SELECT FItemID, FName FROM t_Item");
        rs = cn->Execute("SELECT * FROM #Kept WHERE FSort = ?", {Variant(2)});
        ASSERT_EQ(rs->Fields().Count(), 2);
        EXPECT_EQ(rs->Fields()[1].Value(), Variant("Nut"));
        // The table standing under another name is found however its name is written.
        EXPECT_EQ(
            cn->Execute("SELECT FSupp FROM #KEPT WHERE FSort = 1; SELECT 1 FROM #kept")->Fields()[0].Value(),
            Variant("螺丝"));
        cn->Execute("DROP TABLE #Kept");
        EXPECT_NE(ErrorOf([&] { count(); }).Number(), 0);
        EXPECT_NE(ErrorOf([&] { cn->Execute("DROP TABLE #Kept"); }).Number(), 0);
    }
    // A batch that fails after making the table leaves none behind.
    cn->Execute(customers);
    cn->Execute("DROP TABLE #Kept");
    EXPECT_NE(
        ErrorOf([&] { cn->Execute(std::string(customers) + "; INSERT INTO #Nowhere VALUES (1)"); }).Number(),
        0);
    EXPECT_NE(ErrorOf([&] { count(); }).Number(), 0);
    cn->Execute(suppliers);
    cn->Execute("DROP TABLE #Kept");
    // Inside a transaction: made after a kept drop, and gone again with the rollback.
    cn->BeginTrans();
    cn->Execute(suppliers);
    cn->Execute("INSERT INTO #Kept VALUES (7, 'x')");
    EXPECT_EQ(count(), Variant(1));
    cn->RollbackTrans();
    EXPECT_NE(ErrorOf([&] { count(); }).Number(), 0);
    // A table standing across a transaction keeps its rows and takes its drop back with the rollback.
    cn->Execute(suppliers);
    cn->Execute("INSERT INTO #Kept VALUES (8, 'y')");
    cn->BeginTrans();
    cn->Execute("DROP TABLE #Kept");
    cn->RollbackTrans();
    EXPECT_EQ(count(), Variant(1));
    cn->Execute("DROP TABLE #Kept");
    // The second definition standing when a transaction begins: it is the table "#Kept" inside.
    cn->Execute(customers);
    cn->Execute("DROP TABLE #Kept");
    cn->Execute(suppliers);
    cn->Execute("INSERT INTO #Kept VALUES (9, 'z')");
    cn->BeginTrans();
    EXPECT_EQ(cn->Execute("SELECT * FROM #Kept")->Fields().Count(), 2);
    EXPECT_EQ(count(), Variant(1));
    cn->Execute("DROP TABLE #Kept");
    cn->CommitTrans();
    EXPECT_NE(ErrorOf([&] { count(); }).Number(), 0);
    cn->Execute(customers);
    EXPECT_EQ(count(), Variant(0));
    cn->Execute("DROP TABLE #Kept");
}

TEST_P(OnEngines, SessionFactsAreSharedAndForgottenWhenTheSchemaMayHaveChanged) {
    auto cn = Open();
    auto other = Open();
    auto kept = [&] { return other->SessionFact("facts.test"); };
    auto keep = [&] { cn->KeepSessionFact("facts.test", 7); };
    EXPECT_FALSE(kept());
    keep();
    EXPECT_EQ(kept(), 7) << "shared by the connections to the database";
    // Reports read and make their temporary tables: the schema stays what it was.
    cn->Execute(
        "SELECT FItemID INTO #Held FROM t_Item; SELECT count(*) FROM #Held;"
        "CREATE TABLE #More (a int); DROP TABLE #More; DROP TABLE #Held");
    EXPECT_EQ(kept(), 7);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"create", [&] { cn->Execute("CREATE TABLE t_New (a int)"); }},
        {"alter", [&] { cn->Execute("ALTER TABLE t_New ADD b int"); }},
        {"drop after a comment", [&] { other->Execute("/* gone */ DROP TABLE t_New"); }},
        {"the program's own schema work",
         [&] { cn->ExecuteNative("CREATE INDEX ix_item_qty ON t_Item (FQty)"); }},
        {"a rollback",
         [&] {
             cn->BeginTrans();
             cn->RollbackTrans();
         }},
    };
    for (const auto& [name, change] : changes) {
        keep();
        change();
        EXPECT_FALSE(kept()) << name;
    }
    cn->Close();
    EXPECT_THROW(cn->SessionFact("facts.test"), vb::Error);
}

TEST(SessionFactsOnAFile, AChangeOfTheFileByAnotherProcessForgetsThem) {
    qavtest::TempHome home;
    const auto file = home.path() / "AIS_DEMO.db";
    adotest::MakeDatabase(file, "CREATE TABLE t_Item (FItemID int)");
    Connection cn;
    cn.Open(adotest::AccountConnection(file));
    cn.KeepSessionFact("facts.test", 1);
    sqlite3* station = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &station), SQLITE_OK);
    sqlite3_exec(station, "DROP TABLE t_Item; CREATE TABLE t_Item (FItemID int, FName text)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(station);
    cn.Execute("SELECT count(*) FROM sqlite_master");  // the file is read again from here on
    EXPECT_FALSE(cn.SessionFact("facts.test"));
}

INSTANTIATE_TEST_SUITE_P(Engines, OnEngines,
                         ::testing::Values(adotest::Engine::File, adotest::Engine::Server),
                         adotest::EngineName);

class OnServer : public ::testing::Test {
protected:
    qavtest::PgServer& server = qavtest::PgServer::Shared();
};

TEST_F(OnServer, BadAddressesAndLoginsGiveAClearErrorAndOpenNothing) {
    const std::string db = server.NewDatabase();
    const std::string socket = server.socketFolder().string();
    const std::pair<std::string, const char*> cases[] = {
        {"Provider=PostgreSQL;Data Source=/nonexistent/socket;Initial Catalog=" + db, "cannot be reached"},
        {"Provider=PostgreSQL;Data Source=" + socket + ";Initial Catalog=qav_nope;User ID=qav", "qav_nope"},
        {"Provider=PostgreSQL;Data Source=" + socket + ";Initial Catalog=" + db + ";User ID=intruder",
         "intruder"},
        {"Provider=PostgreSQL;Data Source=" + socket + ";Initial Catalog=" + db + ";User ID=qav;Password=x",
         "PGPASSFILE"},
        {"Provider=PostgreSQL;Data Source=db.example.com;Initial Catalog=" + db, "verify-full"},
        {"Provider=PostgreSQL;Data Source=10.1.2.3;SSL Mode=require;Initial Catalog=" + db, "verify-full"},
        {"Provider=PostgreSQL;Data Source=" + socket + ";User ID=qav", "Initial Catalog"},
        {"Provider=PostgreSQL;Initial Catalog=" + db, "Data Source"},
    };
    for (const auto& [cs, why] : cases) {
        Connection cn;
        const vb::Error e = ErrorOf([&] { cn.Open(cs); });
        EXPECT_EQ(e.Number(), AdoErr::ProviderFailure) << cs;
        EXPECT_NE(e.Description().find(why), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("Password=x"), std::string::npos);
        EXPECT_EQ(cn.State(), adStateClosed);
    }
    EXPECT_EQ(server.Admin("select count(*) from pg_database where datname = 'qav_nope'"), "0");
}

// Two first sessions on a database without the case-blind text type both add it: the one that finds the
// other's addition committed under it opens all the same.
TEST_F(OnServer, TwoFirstSessionsAddingTheCaseBlindTypeBothOpen) {
    const std::string db = server.NewDatabase();
    const std::string host = server.socketFolder().string();
    const char* keys[] = {"host", "dbname", "user", nullptr};
    const char* values[] = {host.c_str(), db.c_str(), qavtest::PgServer::kUser, nullptr};
    std::unique_ptr<PGconn, decltype(&PQfinish)> other(PQconnectdbParams(keys, values, 0), &PQfinish);
    ASSERT_EQ(PQstatus(other.get()), CONNECTION_OK);
    auto run = [&](const char* sql) {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(other.get(), sql), &PQclear);
        return PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    };
    ASSERT_TRUE(run("DROP EXTENSION citext"));
    ASSERT_TRUE(run("BEGIN"));
    ASSERT_TRUE(run("CREATE EXTENSION citext"));  // not committed: the console's session waits for it
    std::string failure = "did not run";
    std::thread station(
        [&] { failure = ErrorOf([&] { Connection().Open(server.ConnectionString(db)); }).Description(); });
    bool waiting = false;
    for (int tries = 0; tries < 300 && !waiting; ++tries) {
        waiting = server.Admin("select count(*) from pg_stat_activity where datname = '" + db +
                               "' and wait_event_type = 'Lock'") != "0";
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(run("COMMIT"));
    station.join();
    EXPECT_EQ(failure, "");
}

// A closed session's server connection is kept for the next open, without what the closed one left behind;
// one the server dropped meanwhile is replaced.
TEST_F(OnServer, ASessionOpenedAgainStartsCleanAndADroppedOneIsReplaced) {
    const std::string db = server.NewDatabase();
    const std::string cs = server.ConnectionString(db);
    auto backend = [](Connection& cn) { return cn.Execute("select pg_backend_pid()")->Fields()[0].Value(); };
    Variant first;
    {
        Connection cn;
        cn.Open(cs);
        cn.Execute("CREATE TABLE #Left (FID int)");
        cn.BeginTrans();
        cn.Execute("CREATE TABLE t_Undone (FID int)");
        first = backend(cn);
    }  // closed inside its transaction
    Connection again;
    again.Open(cs);
    EXPECT_EQ(backend(again), first);
    EXPECT_NE(ErrorOf([&] { again.Execute("SELECT * FROM #Left"); }).Number(), 0);
    EXPECT_NE(ErrorOf([&] { again.Execute("SELECT * FROM t_Undone"); }).Number(), 0);
    EXPECT_EQ(again.BeginTrans(), 1);
    again.CommitTrans();
    again.Close();
    server.Admin("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + db + "'");
    Connection fresh;
    fresh.Open(cs);
    EXPECT_NE(backend(fresh), first);
    EXPECT_EQ(fresh.Execute("select 1")->Fields()[0].Value(), Variant(1));
}

// A temporary table emptied and filled again, many rows at a time, does not grow without bound on the server.
TEST_F(OnServer, AKeptTemporaryTableOfManyRowsStaysItsSize) {
    Connection cn;
    cn.Open(server.ConnectionString(server.NewDatabase()));
    auto size = [&] {
        return cn.Execute("select pg_relation_size('pg_temp.\"#big\"')")->Fields()[0].Value();
    };
    Variant first;
    for (int round = 0; round < 6; ++round) {
        cn.Execute("IF OBJECT_ID('tempdb..#Big') IS NOT NULL DROP TABLE #Big");
        cn.Execute("CREATE TABLE #Big (FID int, FNote nvarchar(40))");
        EXPECT_EQ(cn.Execute("select count(*) from #Big")->Fields()[0].Value(), Variant(0));
        cn.Execute("INSERT INTO #Big SELECT g, 'row ' || g FROM generate_series(1, ?) g",
                   {Variant(round % 2 ? 30000 : 3000)});
        EXPECT_EQ(cn.Execute("select count(*) from #Big")->Fields()[0].Value(),
                  Variant(round % 2 ? 30000 : 3000));
        if (round == 1) first = size();
        if (round % 2) {
            EXPECT_LE(size().asLong(), first.asLong()) << round;
        }
    }
}

TEST_F(OnServer, DroppedConnectionMidTransactionCommitsNothing) {
    const std::string db = server.NewDatabase();
    const std::string cs = server.ConnectionString(db);
    Connection setup;
    setup.Open(cs);
    setup.Execute(
        "create table t_Item (FItemID int, FName nvarchar(10)); insert into t_Item values (1, 'a')");
    setup.BeginTrans();
    setup.Execute("insert into t_Item values (2, 'b')");
    server.Admin("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + db + "'");
    const vb::Error e = ErrorOf([&] { setup.Execute("insert into t_Item values (3, 'c')"); });
    EXPECT_EQ(e.Number(), AdoErr::ProviderFailure);
    EXPECT_NE(e.Description().find("lost"), std::string::npos) << e.Description();
    EXPECT_NE(ErrorOf([&] { setup.CommitTrans(); }).Number(), 0);
    setup.RollbackTrans();  // nothing left to undo, and no error on the way out of a failed save

    Connection again;  // a fresh session, without the lost work
    again.Open(cs);
    EXPECT_EQ(again.Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(1));
}

}  // namespace
}  // namespace ado
