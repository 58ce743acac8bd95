// A demo account set loaded into a PostgreSQL database: the same rows and summaries as the file made with the
// same options, summaries that its triggers keep right, and a database that is not empty left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "ado/Connection.h"
#include "runtime/Conversion.h"
#include "suite/catalog/Catalogue.h"
#include "support/PgServer.h"
#include "support/TempHome.h"
#include "tools/DemoData.h"

namespace {

using namespace std::chrono;

// Both tests build from these options. The file set and the server set made from them are compared
// row for row, so generation must depend only on these values.
demodata::Options SmallSet() {
    demodata::Options o;
    o.today = 2025y / June / 18;
    o.documents = 400;
    o.passwordCost = {1, 64 * 1024};
    return o;
}

// Every row of a query as text; numbers with two decimals (the file keeps amounts as doubles).
std::vector<std::string> Rows(ado::Connection& db, const std::string& sql) {
    std::vector<std::string> out;
    for (auto rs = db.Execute(sql); !rs->Eof(); rs->MoveNext()) {
        std::string row;
        for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
            const vb::Variant v = rs->Fields()[i].Value();
            char number[48];
            // Every numeric kind goes through CDbl with two decimals, so a count of 12 read as
            // Long and 12.0 read as Double both print "12.00". Adding 0.0 turns a negative zero
            // into +0, so "-0.00" never differs from "0.00".
            if (v.is(vb::Variant::Kind::Double) || v.is(vb::Variant::Kind::Long) ||
                v.is(vb::Variant::Kind::Integer)) {
                std::snprintf(number, sizeof number, "%.2f", vb::CDbl(v) + 0.0);
                row += number;
            } else {
                // NULL gets its own marker so that it never compares equal to an empty string.
                row += vb::IsNull(v) ? "<null>" : vb::CStr(v);
            }
            // Each field ends with '|', so the fields ("ab", "c") give "ab|c|" and ("a", "bc")
            // give "a|bc|", and the two stay apart.
            row += '|';
        }
        out.push_back(row);
    }
    return out;
}

// Each test gets a fresh home and therefore a catalogue of its own. The PostgreSQL server is
// shared. location_ is initialised from server_, so server_ must stay declared above it.
class ServerDemoSet : public ::testing::Test {
protected:
    ado::ConnectionPtr Open(const std::string& cs) {
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(cs);
        return cn;
    }
    qavtest::TempHome home_;
    qavtest::PgServer& server_ = qavtest::PgServer::Shared();
    // The socket folder stands where a host would go. The user is the server's test user, and the
    // other two fields are left empty.
    catalog::ServerLocation location_{server_.socketFolder().string(), "", qavtest::PgServer::kUser, ""};
};

TEST_F(ServerDemoSet, HoldsTheFilesRowsAndSummariesAndItsTriggersKeepThemRight) {
    auto o = SmallSet();
    const auto fileSet = demodata::Generate(o);
    // The server set takes its own number, because it is registered beside the file set in the
    // same catalogue.
    o.number = "101";
    o.server = catalog::ServerDatabase{location_, server_.NewDatabase()};
    const auto serverSet = demodata::Generate(o);
    // Both loads must report the same number of lines for the same options.
    EXPECT_EQ(serverSet.lines, fileSet.lines);
    const auto entry = catalog::Catalogue::Open().Find(serverSet.accountSetId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->server, location_);
    EXPECT_EQ(entry->connectionString, catalog::ConnectionString(location_, o.server->database));

    // The file set is opened through its catalogue connection string too, so both sides are read
    // through ado::Connection and the same Rows formatting.
    auto file = Open(catalog::Catalogue::Open().Find(fileSet.accountSetId)->connectionString);
    auto onServer = Open(entry->connectionString);
    const char* const queries[] = {
        "SELECT COUNT(*), SUM(FQty), SUM(FAmount) FROM ICStockBillEntry",
        "SELECT COUNT(*), SUM(FAmount), SUM(FSettleAmount), MIN(FDate), MAX(FDate) FROM t_RP_Contact",
        "SELECT FNumber, FName FROM t_Customer ORDER BY FItemID",
        "SELECT FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle, FQty, FCommitQty FROM "
        "t_OrderExecSum "
        "ORDER BY FSide, FDate, FStatus, FClosed, FCancellation, FSaleStyle",
        "SELECT FRP, FPartnerID, FCurrencyID, FDate, FAmountFor, FAmount, FSettleAmountFor, FSettleAmount "
        "FROM "
        "t_RP_Balance ORDER BY FRP, FPartnerID, FCurrencyID, FDate",
        "SELECT FKind, FDim, FDate, FKey, FQty, FIncome, FCost FROM t_SaleProfitSum ORDER BY FKind, FDim, "
        "FDate, "
        "FKey",
        "SELECT FItemID, FStockID, FQty FROM t_StockSum ORDER BY FItemID, FStockID",
    };
    auto compare = [&](const char* when) {
        for (const char* sql : queries) {
            const auto expected = Rows(*file, sql);
            // A query that returned nothing on both sides would pass trivially, so each query must
            // find rows in the file.
            EXPECT_FALSE(expected.empty()) << sql;
            EXPECT_EQ(Rows(*onServer, sql), expected) << when << ": " << sql;
        }
    };
    compare("as loaded");
    // Writers that know nothing of the summaries, the same on both.
    const char* const changes[] = {
        "UPDATE SEOrderEntry SET FCommitQty = FQty WHERE FInterID IN (SELECT FInterID FROM SEOrder WHERE "
        "FDate = "
        "'2025-06-18')",
        "UPDATE POOrder SET FStatus = 1 - FStatus, FDate = '2025-06-18' WHERE FInterID IN (SELECT FInterID "
        "FROM "
        "POOrder ORDER BY FInterID LIMIT 5)",
        "DELETE FROM SEOrderEntry WHERE FInterID = (SELECT MIN(FInterID) FROM SEOrder)",
        "DELETE FROM POOrder WHERE FInterID = (SELECT MAX(FInterID) FROM POOrder)",
        "UPDATE ICStockBill SET FCancellation = 1 WHERE FInterID IN (SELECT FInterID FROM ICStockBill WHERE "
        "FTranType = 21 ORDER BY FInterID LIMIT 2)",
        "DELETE FROM ICSaleEntry WHERE FInterID = (SELECT MAX(FInterID) FROM ICSale)",
        "UPDATE t_RP_Contact SET FDate = '2025-06-18', FSettleAmount = FSettleAmount + 10.01 WHERE FID IN "
        "(SELECT FID FROM t_RP_Contact WHERE FType = 2 ORDER BY FID LIMIT 3)",
        "DELETE FROM t_RP_Contact WHERE FID IN (SELECT FID FROM t_RP_Contact WHERE FRP = 0 ORDER BY FID DESC "
        "LIMIT 4)",
        "UPDATE ICInventory SET FQty = FQty - 1.5 WHERE FItemID IN (SELECT FItemID FROM ICInventory ORDER BY "
        "FItemID LIMIT 3)",
        "UPDATE POInventory SET FStockID = (SELECT MIN(FItemID) FROM t_Stock) WHERE FItemID = (SELECT "
        "MIN(FItemID) FROM POInventory)",
        "INSERT INTO POInventory (FItemID, FStockID, FQty) SELECT FItemID, FStockID, 4 FROM ICInventory ORDER "
        "BY FItemID DESC LIMIT 2",
        "DELETE FROM ICInventory WHERE FItemID = (SELECT MAX(FItemID) FROM ICInventory)",
    };
    // The same text runs on both engines, so every statement must be valid SQL for both SQLite and
    // PostgreSQL (LIMIT in subqueries, dates as quoted text). Each is applied to the file first,
    // then to the server, before the next statement.
    for (const char* sql : changes) {
        file->Execute(sql);
        onServer->Execute(sql);
    }
    compare("after documents changed");
}

TEST_F(ServerDemoSet, ADatabaseThatIsNotEmptyOrCannotBeReachedIsRefusedAndNothingIsRegistered) {
    // The new database gets one table and one row of its own before the load is tried.
    const std::string used = server_.NewDatabase();
    {
        ado::Connection cn;
        cn.Open(catalog::ConnectionString(location_, used));
        cn.Execute("CREATE TABLE t_Mine (FID int); INSERT INTO t_Mine VALUES (7)");
    }
    auto o = SmallSet();
    o.server = catalog::ServerDatabase{location_, used};
    try {
        demodata::Generate(o);
        ADD_FAILURE() << "a database with tables was written into";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("already holds tables"), std::string::npos) << e.what();
    }
    // The socket path does not exist, so this load fails while connecting rather than on the table
    // check.
    o.server = catalog::ServerDatabase{{"/nonexistent/socket", "", "", ""}, "qav_nope"};
    EXPECT_THROW(demodata::Generate(o), std::runtime_error);
    // Neither refused load left an entry in this home's catalogue.
    EXPECT_TRUE(catalog::Catalogue::Open().List().empty());
    ado::Connection cn;
    cn.Open(catalog::ConnectionString(location_, used));
    // The public schema still holds exactly one table, t_Mine. The refusal created nothing, and
    // the existing table survived.
    EXPECT_EQ(
        vb::CLng(
            cn.Execute("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'")->Fields()[0].Value()),
        1);
}

// The tables are loaded over several connections, each committing its own; a failure after that (here a
// summary function that is already there) must still leave nothing of the set behind, and nothing of the
// database's own.
TEST_F(ServerDemoSet, ALoadThatFailsAfterTablesWereCommittedDropsThemAgain) {
    const std::string used = server_.NewDatabase();
    // Each statement on a connection of its own, apart from the loader's; the first value of its result.
    auto admin = [&](const std::string& sql) {
        ado::Connection cn;
        cn.Open(catalog::ConnectionString(location_, used));
        auto rs = cn.Execute(sql);
        // Statements without a result set, or with no columns, such as CREATE and DROP, yield 0.
        return rs && rs->Fields().Count() > 0 ? vb::CLng(rs->Fields()[0].Value()) : 0;
    };
    // This function has the same name as one the load creates, so the load fails only after its
    // tables have been committed.
    admin("CREATE FUNCTION tr_rp_contact_balance() RETURNS integer LANGUAGE sql AS 'SELECT 7'");
    auto o = SmallSet();
    o.server = catalog::ServerDatabase{location_, used};
    try {
        demodata::Generate(o);
        ADD_FAILURE() << "the load succeeded over a function of the same name";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("tr_rp_contact_balance"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(catalog::Catalogue::Open().List().empty());
    EXPECT_EQ(admin("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"), 0);
    // Of the four names checked, only the pre-existing function remains. The load's own functions
    // were dropped with its tables, and the database's own function was kept.
    EXPECT_EQ(
        admin("SELECT COUNT(*) FROM pg_proc WHERE proname IN ('tr_poorder_sum', 'tr_rp_contact_balance', "
              "'tr_icsale_profit', 'tr_inventory_stocksum')"),
        1);
    // The surviving function is still the original one: it returns 7, so the load did not replace
    // its body.
    EXPECT_EQ(admin("SELECT tr_rp_contact_balance()"), 7);
    // The database is as it was: a new load there succeeds once the clash is gone.
    admin("DROP FUNCTION tr_rp_contact_balance()");
    // Once the name clash is gone, a load into the same database succeeds. Nothing left by the
    // failed attempt stands in its way.
    EXPECT_GT(demodata::Generate(o).lines, 0);
}

}  // namespace
