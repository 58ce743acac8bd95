// The reports find the summary tables of a set on either engine through its own catalogue: a set that has them
// is read through them, an older set gets what it lacks at its next report, and a set holding only some of
// them is left alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ado/Connection.h"
#include "runtime/Conversion.h"
#include "suite/catalog/Catalogue.h"
#include "suite/rptcore/Summaries.h"
#include "support/PgServer.h"
#include "support/TempHome.h"
#include "tools/DemoData.h"

namespace suite::rpt {
namespace {

using namespace std::chrono;

enum class Engine { File, Server };

class SummaryDetection : public ::testing::TestWithParam<Engine> {
protected:
    // A small demo set on the engine under test, with all its summaries.
    ado::ConnectionPtr MakeSet() {
        demodata::Options o;
        o.today = 2025y / June / 18;
        o.documents = 300;
        o.passwordCost = {1, 64 * 1024};
        if (OnServer()) {
            auto& server = qavtest::PgServer::Shared();
            o.server = catalog::ServerDatabase{
                {server.socketFolder().string(), "", qavtest::PgServer::kUser, ""}, server.NewDatabase()};
        }
        const auto made = demodata::Generate(o);
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(catalog::Catalogue::Open().Find(made.accountSetId)->connectionString);
        return cn;
    }
    bool OnServer() const { return GetParam() == Engine::Server; }
    // The objects of the catalogue query under the engine's own names.
    int32_t Count(ado::Connection& db, const std::string& names) {
        const std::string sql =
            OnServer() ? "SELECT COUNT(*) FROM pg_class WHERE relname IN (" + names + ")"
                       : "SELECT COUNT(*) FROM sqlite_master WHERE lower(name) IN (" + names + ")";
        return vb::CLng(db.Execute(sql)->Fields()[0].Value());
    }
    // Takes the stock summary, its triggers and the stock index away, as in a set made before them.
    void MakeOlder(ado::Connection& db) {
        if (OnServer()) {
            db.ExecuteNative(
                "DROP INDEX ix_ICInventory_Held; DROP TABLE t_StockSum; DROP FUNCTION tr_inventory_stocksum() "
                "CASCADE");
            return;
        }
        db.ExecuteNative("DROP INDEX ix_ICInventory_Held; DROP TABLE t_StockSum");
        for (const char* table : {"ICInventory", "POInventory"})
            for (const char* change : {"Insert", "Delete", "Update"})
                db.ExecuteNative(std::string("DROP TRIGGER tr_") + table + "_Stock" + change);
    }

    qavtest::TempHome home_;
};

constexpr const char* kStockObjects = "'ix_icinventory_held', 't_stocksum'";

TEST_P(SummaryDetection, AnOlderSetGetsTheStockSummaryAndIndexWhichFollowTheBalancesFromThen) {
    auto db = MakeSet();
    MakeOlder(*db);
    ASSERT_EQ(Count(*db, kStockObjects), 0);
    EXPECT_TRUE(HasSummaries(*db));
    EXPECT_EQ(Count(*db, kStockObjects), 2);
    EXPECT_TRUE(HasSummaries(*db));  // asked again: nothing made twice
    // Writers that know nothing of the summary.
    db->Execute("UPDATE ICInventory SET FQty = FQty + 3 WHERE FItemID IN (SELECT FItemID FROM ICInventory "
                "ORDER BY FItemID LIMIT 4)");
    db->Execute("INSERT INTO POInventory (FItemID, FStockID, FQty) SELECT FItemID, FStockID, 2 FROM ICInventory "
                "ORDER BY FItemID LIMIT 1");
    db->Execute("DELETE FROM ICInventory WHERE FItemID = (SELECT MAX(FItemID) FROM ICInventory)");
    auto documents = db->Execute(
        "SELECT FItemID, FStockID, SUM(FQty) FROM (SELECT FItemID, FStockID, FQty FROM ICInventory UNION ALL "
        "SELECT FItemID, FStockID, FQty FROM POInventory) u GROUP BY FItemID, FStockID HAVING SUM(FQty) <> 0 "
        "ORDER BY 1, 2");
    auto summary = db->Execute("SELECT FItemID, FStockID, FQty FROM t_StockSum WHERE FQty <> 0 ORDER BY 1, 2");
    ASSERT_GT(documents->RecordCount(), 0);
    ASSERT_EQ(summary->RecordCount(), documents->RecordCount());
    for (; !documents->Eof(); documents->MoveNext(), summary->MoveNext())
        for (int32_t f = 0; f < 3; ++f)
            EXPECT_EQ(vb::CDbl(summary->Fields()[f].Value()), vb::CDbl(documents->Fields()[f].Value())) << f;
}

TEST_P(SummaryDetection, ASetHoldingOnlySomeOfTheSummariesIsLeftAlone) {
    auto db = MakeSet();
    db->ExecuteNative(OnServer() ? "DROP TABLE t_RP_BalanceKey CASCADE" : "DROP TABLE t_RP_BalanceKey");
    EXPECT_FALSE(HasSummaries(*db));
    EXPECT_EQ(Count(*db, "'t_rp_balancekey'"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SummaryDetection, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto& info) { return info.param == Engine::File ? "File" : "Server"; });

// A server set made without summaries gets them all, filled from its documents, at its first report.
TEST(ServerSummaryDetection, ASetWithoutSummariesGetsThemAtItsFirstReport) {
    qavtest::TempHome home;
    auto& server = qavtest::PgServer::Shared();
    const std::string database = server.NewDatabase();
    ado::Connection db;
    db.Open(server.ConnectionString(database));
    db.Execute(demodata::AccountSchemaSql());
    EXPECT_TRUE(HasSummaries(db));
    EXPECT_EQ(vb::CLng(db.Execute("SELECT COUNT(*) FROM pg_class WHERE relname IN ('t_orderexecsum', "
                                  "'t_rp_balance', 't_rp_balancekey', 't_saleprofitsum', 't_stocksum', "
                                  "'ix_icinventory_held')")
                           ->Fields()[0]
                           .Value()),
              6);
}

}  // namespace
}  // namespace suite::rpt
