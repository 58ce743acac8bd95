// The generated demo account set: its books must balance the way the analyses and the board assume.
#include "tools/DemoData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "SqlQuery.h"
#include "suite/catalog/Catalogue.h"
#include "suite/catalog/Password.h"
#include "suite/catalog/Sqlite.h"
#include "suite/rptcore/AccountSummaries.h"
#include "support/TempHome.h"

namespace {

using catalog::db::Database;
using namespace std::chrono;
using qavtest::Number;
using qavtest::Rows;
using qavtest::SqlRows;

// The date tests spell this day out as text: '2025-06-18' is today, '2025-06-25' is one week later
// and '2025-07-09' is three weeks later. Changing it means changing those literals as well.
constexpr year_month_day kToday = 2025y / June / 18;  // a Wednesday
// MakesTheRequestedNumberOfDocuments expects exactly this many header rows. The generator refuses
// anything below demodata::kMinimumDocuments, so this must stay at or above that.
constexpr long kDocuments = 400;
// UsersKeepOnlySaltedHashes checks two things: this text verifies against every non-admin user's
// hash, and it appears in no column of t_User.
const std::string kUserPassword = "秘密";

// Every generated set starts from these options. Callers then change only out, registerInCatalogue
// or a single field, so two sets built from different seeds differ in nothing else.
demodata::Options SmallSet(std::uint64_t seed) {
    demodata::Options o;
    o.today = kToday;
    o.seed = seed;
    o.documents = kDocuments;
    o.userPassword = kUserPassword;
    o.passwordCost = {1, 64 * 1024};
    return o;
}

// One set is generated for the whole suite and shared read-only by every test. Tests that need
// further sets write them as separate files into the same temporary home.
class DemoSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Generate puts the set under this home (data/accounts/QAVDEMO001.db, as
        // RegistersInTheCatalogue checks), so the home has to exist before Generate runs.
        home_ = std::make_unique<qavtest::TempHome>();
        result_ = demodata::Generate(SmallSet(7));
    }
    static void TearDownTestSuite() { home_.reset(); }

    // Opened read-only, so no test can change the shared set that the other tests read. Pass a
    // path to open one of the extra sets instead.
    static Database Open(const std::filesystem::path& file = result_.file) {
        return Database::Open(file, Database::Mode::ReadOnly);
    }

    // Static inline so that SetUpTestSuite can fill these members once and every test instance can
    // see them.
    static inline std::unique_ptr<qavtest::TempHome> home_;
    static inline demodata::Result result_;
};

// Net movement is computed per material and warehouse: transaction types 1 and 10 add, and every
// other type subtracts. The result must match the combined ICInventory and POInventory balance,
// within 1e-9 in quantity and half a cent in value. The second half of the union reports balances
// that have no movement at all. For example, a receipt of 10 worth 50 and an issue of 4 worth 20
// must leave a balance of 6 worth 30.
TEST_F(DemoSet, StockIsReceiptsMinusIssuesPerMaterialAndWarehouse) {
    auto db = Open();
    EXPECT_EQ(Rows(db, R"(
        with moves as (
            select e.FItemID, e.FStockID,
                   sum(case when b.FTranType in (1, 10) then e.FQty else -e.FQty end) qty,
                   sum(case when b.FTranType in (1, 10) then e.FAmount else -e.FAmount end) value
            from ICStockBillEntry e join ICStockBill b on b.FInterID = e.FInterID group by 1, 2),
        balances as (
            select FItemID, FStockID, sum(FQty) qty, sum(FBal) value from (
                select FItemID, FStockID, FQty, FBal from ICInventory
                union all select FItemID, FStockID, FQty, FBal from POInventory) group by 1, 2)
        select m.FItemID, m.FStockID from moves m left join balances b using (FItemID, FStockID)
        where abs(m.qty - ifnull(b.qty, 0)) > 1e-9 or abs(m.value - ifnull(b.value, 0)) > 0.005
        union all
        select b.FItemID, b.FStockID from balances b left join moves m using (FItemID, FStockID)
        where m.FItemID is null)"),
              SqlRows{});
    // No negative quantity or value may appear in either balance table.
    EXPECT_EQ(Number(db, "select count(*) from ICInventory where FQty < 0 or FBal < 0"), 0);
    EXPECT_EQ(Number(db, "select count(*) from POInventory where FQty < 0 or FBal < 0"), 0);
    // Virtual warehouses keep their balances apart from the ordinary ones.
    EXPECT_EQ(Number(db,
                     "select count(*) from ICInventory i join t_Stock s on s.FItemID = i.FStockID "
                     "where s.FTypeID <> 500"),
              0);
    EXPECT_EQ(Number(db,
                     "select count(*) from POInventory i join t_Stock s on s.FItemID = i.FStockID "
                     "where s.FTypeID = 500"),
              0);
    // At least one positive POInventory balance must exist, or the virtual-warehouse check above
    // would pass on an empty table.
    EXPECT_GT(Number(db, "select count(*) from POInventory where FQty > 0"), 0);
}

// This runs for purchase and sale orders alike. A line's FCommitQty never exceeds FQty, and it
// must equal the summed stock-bill lines that name this order line as their source (source type 71
// or 81). For example, an order line of 10 with receipts of 4 and 3 must show a commit of 7.
TEST_F(DemoSet, OrdersAndBillsAreNeverExecutedBeyondTheirQuantity) {
    auto db = Open();
    struct Side {
        const char* order;
        const char* entry;
        int sourceType;
        const char* invoiceEntry;
    };
    for (Side s : {Side{"POOrder", "POOrderEntry", 71, "ICPurchaseEntry"},
                   Side{"SEOrder", "SEOrderEntry", 81, "ICSaleEntry"}}) {
        // These are copied into std::string so that the + chains below concatenate text rather
        // than pointers.
        std::string entry = s.entry, order = s.order, type = std::to_string(s.sourceType);
        EXPECT_EQ(
            Rows(db, "select FInterID, FEntryID from " + entry + " o where o.FCommitQty > o.FQty or " +
                         "o.FCommitQty <> (select ifnull(sum(e.FQty), 0) from ICStockBillEntry e where " +
                         "e.FSourceTranType = " + type + " and e.FSourceInterID = o.FInterID and " +
                         "e.FSourceEntryID = o.FEntryID)"),
            SqlRows{})
            << entry;
        // An order with nothing left to execute is closed.
        EXPECT_EQ(
            Rows(db, "select FInterID from " + order + " h where FClosed = 0 and not exists (select 1 from " +
                         entry + " e where e.FInterID = h.FInterID and e.FCommitQty < e.FQty)"),
            SqlRows{})
            << order;
        // Invoice lines are grouped by the stock-bill line they come from. Within a group,
        // max(b.FQty) is that bill line's quantity, so the group's invoiced total may not exceed
        // what was shipped or received.
        EXPECT_EQ(
            Rows(db, "select i.FSourceInterID, i.FSourceEntryID from " + std::string(s.invoiceEntry) +
                         " i join ICStockBillEntry b on b.FInterID = i.FSourceInterID and "
                         "b.FEntryID = i.FSourceEntryID group by 1, 2 having sum(i.FQty) > max(b.FQty)"),
            SqlRows{})
            << s.invoiceEntry;
    }
}

// For each partner, opening contacts (FType 0) plus invoice totals minus settlements must equal
// the outstanding ledger sum of FAmountFor minus FSettleAmountFor, and that ledger may not go
// below zero. FRP is 1 for customers and 0 for suppliers. For example, an opening of 100, invoices
// of 250 and payments of 300 leave a ledger of 50.
TEST_F(DemoSet, WhatPartnersOweIsOpeningPlusInvoicesMinusSettlements) {
    auto db = Open();
    struct Side {
        const char* partners;
        const char* key;
        const char* invoice;
        const char* invoiceEntry;
        int rp;
    };
    for (Side s : {Side{"t_Customer", "FCustID", "ICSale", "ICSaleEntry", 1},
                   Side{"t_Supplier", "FSupplyID", "ICPurchase", "ICPurchaseEntry", 0}}) {
        std::string key = s.key, rp = std::to_string(s.rp);
        // The query starts from the partner table and left-joins each sum, so a partner with no
        // rows still counts, with ifnull turning each missing sum into zero.
        std::string sql = "with inv as (select h." + key + " p, sum(e.FAllAmountFor) a from " + s.invoice +
                          " h join " + s.invoiceEntry +
                          " e on e.FInterID = h.FInterID group by 1), "
                          "paid as (select " +
                          key + " p, sum(FAmountFor) a from t_RP_Bill where FRP = " + rp +
                          " group by 1), "
                          "opening as (select " +
                          key + " p, sum(FAmountFor) a from t_RP_Contact where FRP = " + rp +
                          " and FType = 0 group by 1), "
                          "ledger as (select " +
                          key +
                          " p, sum(FAmountFor - FSettleAmountFor) b from t_RP_Contact where FRP = " + rp +
                          " group by 1) "
                          "select x.FItemID from " +
                          s.partners +
                          " x left join inv on inv.p = x.FItemID "
                          "left join paid on paid.p = x.FItemID left join opening on opening.p = x.FItemID "
                          "left join ledger on ledger.p = x.FItemID "
                          "where abs(ifnull(opening.a, 0) + ifnull(inv.a, 0) - ifnull(paid.a, 0) - "
                          "ifnull(ledger.b, 0)) > 0.005 "
                          "or ifnull(ledger.b, 0) < -0.005";
        EXPECT_EQ(Rows(db, sql), SqlRows{}) << s.partners;
        // Settlements must exist on both sides, or the balance check would hold trivially.
        EXPECT_GT(Number(db, "select count(*) from t_RP_Bill where FRP = " + rp), 0) << s.partners;
    }
}

// Every document kind must appear on today's date. Only orders may lie ahead: some more than one
// week out and none beyond three weeks. Every other document must fall between the books' start
// and today.
TEST_F(DemoSet, TodayHasEveryKindOfDocumentAndOnlyOrdersLieAhead) {
    auto db = Open();
    // This must match kToday.
    const char* today = "'2025-06-18'";
    const std::string counts[] = {
        std::string("select count(*) from SEOrder where FDate = ") + today,
        std::string("select count(*) from POOrder where FDate = ") + today,
        std::string("select count(*) from ICStockBill where FTranType = 1 and FDate = ") + today,
        std::string("select count(*) from ICStockBill where FTranType = 21 and FDate = ") + today,
        std::string("select count(*) from ICSale where FDate = ") + today,
        std::string("select count(*) from ICPurchase where FDate = ") + today,
        std::string("select count(*) from t_RP_Bill where FRP = 1 and FDate = ") + today,
        std::string("select count(*) from t_RP_Bill where FRP = 0 and FDate = ") + today,
    };
    // Each kind needs at least one document, and a failure prints the query that came up empty.
    for (const auto& sql : counts) EXPECT_GE(Number(db, sql), 1) << sql;

    // '2025-06-25' is one week after kToday.
    EXPECT_GT(Number(db, "select count(*) from SEOrder where FDate > '2025-06-25'"), 0);
    EXPECT_GT(Number(db, "select count(*) from POOrder where FDate > '2025-06-25'"), 0);
    // Three weeks ahead of today at most.
    for (const char* table : {"SEOrder", "POOrder"})
        EXPECT_LE(Rows(db, std::string("select max(FDate) from ") + table)[0][0], "2025-07-09") << table;
    // The dates are compared as text, which works because zero-padded year-month-day strings sort
    // in calendar order.
    for (const char* table : {"ICStockBill", "ICSale", "ICPurchase", "t_RP_Bill"}) {
        auto range = Rows(db, std::string("select min(FDate), max(FDate) from ") + table)[0];
        EXPECT_GE(range[0], "2025-01-01") << table;
        EXPECT_LE(range[1], "2025-06-18") << table;
    }
    // Opening contacts are dated the day before the earliest document date allowed above.
    EXPECT_EQ(Rows(db, "select min(FDate) from t_RP_Contact"), (SqlRows{{"2024-12-31"}}));
}

// The requested count covers header rows across all six document tables. result_.lines counts the
// detail rows of the five entry tables; settlements contribute no entry table.
TEST_F(DemoSet, MakesTheRequestedNumberOfDocuments) {
    auto db = Open();
    EXPECT_EQ(result_.documents, kDocuments);
    EXPECT_EQ(Number(db,
                     "select (select count(*) from SEOrder) + (select count(*) from POOrder) + "
                     "(select count(*) from ICStockBill) + (select count(*) from ICSale) + "
                     "(select count(*) from ICPurchase) + (select count(*) from t_RP_Bill)"),
              kDocuments);
    EXPECT_EQ(Number(db,
                     "select (select count(*) from SEOrderEntry) + (select count(*) from POOrderEntry) + "
                     "(select count(*) from ICStockBillEntry) + (select count(*) from ICSaleEntry) + "
                     "(select count(*) from ICPurchaseEntry)"),
              result_.lines);
}

// These are the settings read by the console. The current period 6 is the month of kToday, and the
// books start in period 1 of the same year.
TEST_F(DemoSet, TheConsoleFindsItsSettingsCurrenciesAndPeriods) {
    auto db = Open();
    const std::pair<const char*, const char*> reads[] = {
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartYear'", "2025"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartPeriod'", "1"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentYear'", "2025"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentPeriod'", "6"},
        {"Select FValue from t_SystemProfile WHERE FCateGory='ARAP' AND FKey='Closed'", "1"},
        {"select FValue from t_systemprofile where FCategory='General' and fkey ='CompanyType'", "1"},
        {"select FValue from t_systemprofile where FCategory='GL' and fkey ='AccountType'", "1"},
    };
    // Each query must return exactly one row holding exactly that one value.
    for (auto [sql, value] : reads) EXPECT_EQ(Rows(db, sql), (SqlRows{{value}})) << sql;
    // Period 1 of 2025 must be January.
    EXPECT_EQ(Rows(db, "select FStartDate,FEndDate from t_PeriodDate where FYear=2025  and FPeriod=1"),
              (SqlRows{{"2025-01-01", "2025-01-31"}}));
    // FCurrencyID>0 leaves out any rows with ids of zero or less. Exactly three currencies must
    // remain, with ids 1 to 3 in that order.
    EXPECT_EQ(Rows(db, " Select FCurrencyID,FName from t_Currency Where FCurrencyID>0 "),
              (SqlRows{{"1", "人民币"}, {"2", "美元"}, {"3", "港币"}}));
    // Every currency is in use.
    EXPECT_EQ(Number(db, "select count(distinct FCurrencyID) from t_Customer"), 3);
    // The statement links bind their captions to catalogue reports of these names.
    EXPECT_EQ(Rows(db,
                   "select FRptName from t_Rpt_Content where FRptType = 1 and FVisibleInList = '1' "
                   "and FRptName in ('资产负债表', '利润表') order by FRptID"),
              (SqlRows{{"资产负债表"}, {"利润表"}}));
}

// Gross profit must be positive both from shipments (type 21, sale amount minus cost) and from
// invoices.
TEST_F(DemoSet, EveryAnalysisHasSomethingToShow) {
    auto db = Open();
    // Sales gross profit, by shipment and by invoice.
    EXPECT_GT(Number(db,
                     "select sum(e.FSaleAmount - e.FAmount) from ICStockBillEntry e join ICStockBill b "
                     "on b.FInterID = e.FInterID where b.FTranType = 21"),
              0);
    EXPECT_GT(Number(db, "select sum(FAmount - FCost) from ICSaleEntry"), 0);
    // Stock by warehouse, without deleted materials and empty balances.
    auto stock = Rows(db, R"(
        select s.FName, sum(u.FQty) from (select FItemID, FStockID, FQty from ICInventory
                                          union all select FItemID, FStockID, FQty from POInventory) u
        join t_ICItem i on i.FItemID = u.FItemID left join t_Stock s on s.FItemID = u.FStockID
        where u.FQty <> 0 and i.FDeleted = 0 group by s.FName)");
    // The grouping is by s.FName after a left join, so balances with no matching warehouse would
    // form one extra group of their own.
    EXPECT_EQ(stock.size(), 6u);
    // At least one deleted material must still hold stock, so that the FDeleted filter above
    // actually removes something.
    EXPECT_GT(Number(db,
                     "select count(*) from ICInventory v join t_ICItem i on i.FItemID = v.FItemID "
                     "where i.FDeleted = 1 and v.FQty > 0"),
              0);
    // Overstock and shortage.
    std::string perMaterial =
        "(select FItemID, sum(FQty) q from ICInventory group by 1) s join t_ICItem i "
        "on i.FItemID = s.FItemID where i.FDeleted = 0 and ";
    // perMaterial ends in "and ", so each call appends a single condition. It sums ICInventory
    // only.
    EXPECT_GT(Number(db, "select count(*) from " + perMaterial + "s.q > i.FHighLimit"), 0);
    EXPECT_GT(Number(db, "select count(*) from " + perMaterial + "s.q < i.FLowLimit"), 0);
    // For every material, FSecInv must be at most FLowLimit, and FLowLimit at most FHighLimit.
    EXPECT_EQ(Number(db, "select count(*) from t_ICItem where FLowLimit > FHighLimit or FSecInv > FLowLimit"),
              0);
    // Order execution: this month's orders are partly executed, tomorrow's not at all.
    EXPECT_GT(Number(db,
                     "select sum(e.FCommitQty) from SEOrderEntry e join SEOrder h on h.FInterID = e.FInterID "
                     "where h.FDate between '2025-06-01' and '2025-06-18'"),
              0);
    // Purchase orders dated after today must have nothing committed yet.
    EXPECT_EQ(Number(db,
                     "select sum(e.FCommitQty) from POOrderEntry e join POOrder h on h.FInterID = e.FInterID "
                     "where h.FDate > '2025-06-18'"),
              0);
}

// Exactly five users are expected, with Administrator first. An admin (FIsAdmin "1") verifies with
// the empty password and everyone else with kUserPassword. Appending "x" must fail verification,
// and all five hashes must be distinct.
TEST_F(DemoSet, UsersKeepOnlySaltedHashes) {
    auto db = Open();
    auto users =
        Rows(db, "select FName, FIsAdmin, FPwdSalt, FPwdIterations, FPwdHash from t_User order by FUserID");
    ASSERT_EQ(users.size(), 5u);
    EXPECT_EQ(users[0][0], "Administrator");
    for (const auto& u : users) {
        // Salt, iteration count and hash are read in the column order of the select above.
        catalog::PasswordHash stored{u[2], std::stoi(u[3]), u[4]};
        std::string password = u[1] == "1" ? "" : kUserPassword;
        EXPECT_TRUE(catalog::VerifyPassword(password, stored)) << u[0];
        EXPECT_FALSE(catalog::VerifyPassword(password + "x", stored)) << u[0];
        for (const auto& column : u) EXPECT_EQ(column.find(kUserPassword), std::string::npos);
    }
    EXPECT_EQ(Number(db, "select count(distinct FPwdHash) from t_User"), 5);
}

// Both extra sets skip catalogue registration, so the fixture's catalogue entry stays in place.
// Seed 7 must rebuild every table except t_User identically, and seed 8 must change the sale order
// lines.
TEST_F(DemoSet, SameSeedAndDatesGiveTheSameSet) {
    auto again = SmallSet(7);
    again.out = home_->path() / "again.db";
    again.registerInCatalogue = false;
    auto other = SmallSet(8);
    other.out = home_->path() / "other.db";
    other.registerInCatalogue = false;
    demodata::Generate(again);
    demodata::Generate(other);

    auto db = Open(), db2 = Open(again.out), db3 = Open(other.out);
    // Password salts are random by design; everything else follows from the seed.
    auto tables = Rows(db,
                       "select name from sqlite_master where type = 'table' and name not in ('t_User') "
                       "and name not like 'sqlite_%' order by name");
    // This guard stops the comparison loop from passing vacuously on an empty table list.
    ASSERT_GT(tables.size(), 30u);
    for (const auto& t : tables) {
        // Summary tables have no rowid; their key leads their columns.
        const bool summary = t[0].rfind("t_OrderExecSum", 0) == 0 || t[0].rfind("t_RP_Balance", 0) == 0 ||
                             t[0] == "t_SaleProfitSum";
        // Ordinary tables are compared in rowid order, so insertion order must also repeat.
        std::string sql = "select * from " + t[0] + (summary ? " order by 1, 2, 3" : " order by rowid");
        EXPECT_EQ(Rows(db, sql), Rows(db2, sql)) << t[0];
    }
    EXPECT_NE(Rows(db, "select * from SEOrderEntry"), Rows(db3, "select * from SEOrderEntry"));
}

// The writer computes the summaries on reader connections while it makes the indexes: the set must hold what
// the summaries script makes from the same documents, object for object and value for value, statistics too.
TEST_F(DemoSet, SummariesAreWhatTheScriptMakesFromTheSameDocuments) {
    // An in-memory database holding only the account schema serves as the list of objects that do
    // not count as extras.
    auto schema = Database::Open(":memory:", Database::Mode::Create);
    schema.Exec(demodata::AccountSchemaSql());
    auto made = Open();
    // Everything beside the schema's own objects: the script's tables, triggers and index, and the
    // statistics.
    SqlRows extra;
    // Objects are visited newest first in sqlite_master order, so the drops below remove later
    // objects before earlier ones.
    for (auto& object :
         Rows(made,
              "select type, name from sqlite_master where type in ('table', 'index', 'trigger') "
              "and name not like 'sqlite_autoindex_%' order by rowid desc"))
        if (Rows(schema, "select 1 from sqlite_master where name = '" + object[1] + "'").empty())
            extra.push_back(object);
    // Too few extras would mean the summaries were never made, and the comparison below would
    // prove nothing.
    ASSERT_GT(extra.size(), 20u);

    // On a copy, every extra object is dropped and rebuilt by the summaries script. sqlite_stat1
    // is part of the comparison, so ANALYZE runs here with an analysis limit of 400.
    const auto scripted = home_->path() / "scripted.db";
    std::filesystem::copy_file(result_.file, scripted);
    {
        auto db = Database::Open(scripted, Database::Mode::ReadWrite);
        std::string sql = "BEGIN;";
        for (const auto& object : extra) sql += "DROP " + object[0] + " IF EXISTS " + object[1] + ";";
        db.Exec(sql + std::string(suite::rpt::AccountSummariesSql()) +
                ";PRAGMA analysis_limit=400; ANALYZE; COMMIT;");
    }

    // Attaching the copy puts both files on one connection, so a single except query can compare
    // them.
    made.Exec("ATTACH '" + scripted.string() + "' AS scripted");
    const std::string objects = "select type, name, tbl_name, sql from %.sqlite_master order by rowid";
    // Replaces the first '%' with the schema name, for example "%.t_SaleProfitSum" becomes
    // "main.t_SaleProfitSum".
    auto in = [](std::string sql, const std::string& schemaName) {
        return sql.replace(sql.find('%'), 1, schemaName);
    };
    // Both files must hold the same objects, in the same order, with the same SQL text.
    EXPECT_EQ(Rows(made, in(objects, "main")), Rows(made, in(objects, "scripted")));
    for (const auto& object : extra) {
        if (object[0] != "table") continue;
        // Each value with its type: the engine takes 1 and 1.0 for equal.
        std::string columns;
        for (const auto& column : Rows(made, "select name from pragma_table_info('" + object[1] + "')"))
            columns += (columns.empty() ? "" : ", ") + column[0] + ", typeof(" + column[0] + ")";
        const std::string rows = "select " + columns + " from %." + object[1];
        // except ignores duplicates and only looks one way, so the row counts are compared as
        // well.
        EXPECT_EQ(Number(made, "select count(*) from main." + object[1]),
                  Number(made, "select count(*) from scripted." + object[1]))
            << object[1];
        EXPECT_EQ(Rows(made, in(rows, "main") + " except " + in(rows, "scripted")), SqlRows{}) << object[1];
    }
    // At least one real FIncome must exist, so the typeof pairing is exercised on real values.
    EXPECT_GT(Number(made, "select count(*) from t_SaleProfitSum where typeof(FIncome) = 'real'"), 0);
}

// Number 001 must point to the fixture's file and id, and the connection string must end with its
// catalog name. A second set built with default registration must reuse the same id, and the
// catalogue must then list just that one set.
TEST_F(DemoSet, RegistersInTheCatalogueReplacingTheSameNumber) {
    auto catalogue = catalog::Catalogue::Open();
    auto set = catalogue.FindByNumber("001");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->databaseFile, result_.file);
    EXPECT_EQ(result_.file, home_->path() / "data" / "accounts" / "QAVDEMO001.db");
    EXPECT_EQ(set->databaseName, "QAVDEMO001");
    EXPECT_EQ(set->id, result_.accountSetId);
    EXPECT_EQ(set->connectionString.substr(set->connectionString.rfind(';')), ";Initial Catalog=QAVDEMO001");

    auto replacement = SmallSet(9);
    replacement.out = home_->path() / "replacement.db";
    auto second = demodata::Generate(replacement);
    EXPECT_EQ(second.accountSetId, result_.accountSetId);
    auto sets = catalog::Catalogue::Open().List();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].databaseFile, home_->path() / "replacement.db");
}

// Each case changes one field of otherwise valid options. Generate must throw invalid_argument and
// must not create the output file.
TEST_F(DemoSet, RefusesUnusableOptionsWithoutWritingAnything) {
    struct Case {
        const char* what;
        void (*change)(demodata::Options&);
    };
    const Case cases[] = {
        {"too few documents", [](demodata::Options& o) { o.documents = demodata::kMinimumDocuments - 1; }},
        {"books starting after today", [](demodata::Options& o) { o.start = 2025y / July / 1; }},
        {"too far ahead", [](demodata::Options& o) { o.weeksAhead = 53; }},
        {"database name with a blank", [](demodata::Options& o) { o.databaseName = "QAV DEMO"; }},
        {"no account-set name", [](demodata::Options& o) { o.name = ""; }},
    };
    for (const auto& c : cases) {
        auto o = SmallSet(1);
        o.out = home_->path() / "refused.db";
        c.change(o);
        EXPECT_THROW(demodata::Generate(o), std::invalid_argument) << c.what;
        EXPECT_FALSE(std::filesystem::exists(o.out)) << c.what;
    }
    // A ';' is refused in the path as well; the connection string separates its parts with ';', as
    // RegistersInTheCatalogue relies on.
    auto o = SmallSet(1);
    o.out = home_->path() / "a;b.db";
    EXPECT_THROW(demodata::Generate(o), std::invalid_argument);
}

// Only zero-padded year-month-day strings naming real days parse. 2024 is a leap year, so February
// 29 is accepted; 2023 is not, so its February 29 is refused.
TEST(DemoDates, ParseOnlyRealCalendarDays) {
    EXPECT_EQ(demodata::ParseDate("2024-02-29"), std::optional(2024y / February / 29));
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-1-01", "20240101", "2024-01-01x", "", "abcd-ef-gh"})
        EXPECT_FALSE(demodata::ParseDate(bad)) << bad;
    // FormatDate pads the month and day to two digits.
    EXPECT_EQ(demodata::FormatDate(2025y / March / 7), "2025-03-07");
}

}  // namespace
