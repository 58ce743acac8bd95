// The stock reports: overstock and shortage against the stock limits, and the day's stock movements.
#include "suite/stockrpt/StockReports.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "../rptcore/ReportSession.h"
#include "suite/rptcore/Summaries.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace suite::stockrpt {
namespace {

// Report tests here run on the session's demo set, with the stock report classes in a registry of
// their own.
class StockReports : public qavtest::ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        Register(registry);
    }
    com::Registry registry;
};

// Builds the Rpt112 filter with empty item and warehouse ranges, empty data-right and item
// clauses, long numbers, and virtual warehouses shown. Only the report type and sort clause vary;
// callers change further keys afterwards.
std::shared_ptr<zpl::Dictionary> SlowShortageFilter(int16_t type, const char* orderBy) {
    auto f = zpl::Dictionary::New();
    f->Put("OK", true);
    for (const char* key : {"BItemNumber", "EItemNumber", "BStockNumber", "EStockNumber"}) f->Put(key, "");
    f->Put("AType", vb::Integer(type));
    f->Put("ShowDisableItem", vb::Integer(0));
    f->Put("Orderby", orderBy);
    for (const char* key : {"DataRightFrom", "DataRightWhere", "ItemFrom", "ItemWhere"}) f->Put(key, "");
    f->Put("LongNumber", true);
    f->Put("ShowVirtual", vb::Integer(1));
    return f;
}

TEST_F(StockReports, OverstockAndShortageAgainstTheLimits) {
    // Per material: stock held across ICInventory and POInventory, minus the limit column put in
    // for {limit}. Materials with no stock count as 0 through the LEFT JOIN, and deleted materials
    // are left out.
    const std::string perMaterial =
        "SELECT i.FNumber, COALESCE(s.q, 0) - i.{limit} FROM t_ICItem i LEFT JOIN (SELECT FItemID, SUM(FQty) "
        "q "
        "FROM (SELECT FItemID, FQty FROM ICInventory UNION ALL SELECT FItemID, FQty FROM POInventory) GROUP "
        "BY "
        "FItemID) s ON s.FItemID = i.FItemID WHERE i.FDeleted = 0 AND ";
    struct Case {
        int16_t type;
        const char* orderBy;
        const char* limit;
        const char* condition;
    };
    // Type 1 lists materials above a positive high limit, largest excess first. Type 2 lists those
    // below their low limit, largest shortage first, so its differences ascend.
    for (const Case& c :
         {Case{1, " FBUUnitDiff DESC ", "FHighLimit", "i.FHighLimit > 0 AND COALESCE(s.q, 0) > i.FHighLimit"},
          Case{2, " FBUUnitDiff ASC ", "FLowLimit", "COALESCE(s.q, 0) < i.FLowLimit"}}) {
        auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt112", 112,
                                     com::Object(SlowShortageFilter(c.type, c.orderBy)));
        ASSERT_TRUE(rs);
        std::string sql = perMaterial + c.condition;
        // 7 is the length of {limit}.
        sql.replace(sql.find("{limit}"), 7, c.limit);
        auto expected = console->Execute(sql);
        // Hides the total row, whose FSumSort is 101, so counts and columns cover materials only.
        rs->Filter("Fsumsort<>101");
        ASSERT_GT(expected->RecordCount(), 0) << c.type;
        EXPECT_EQ(rs->RecordCount(), expected->RecordCount()) << c.type;
        auto diffs = qavtest::Column(*rs, "FBUUnitDiff");
        for (double d : diffs) EXPECT_TRUE(c.type == 1 ? d > 0 : d < 0) << c.type;
        // Type 1 differences must descend, which is checked by walking them backwards.
        if (c.type == 1)
            EXPECT_TRUE(std::is_sorted(diffs.rbegin(), diffs.rend()));
        else
            EXPECT_TRUE(std::is_sorted(diffs.begin(), diffs.end()));
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FBUUnitDiff"), qavtest::Sum(diffs));
        // Looked at after the materials alone and the total alone, the total row comes after the materials,
        // which keep their order.
        auto all = qavtest::Column(*rs, "FBUUnitDiff");
        ASSERT_EQ(all.size(), diffs.size() + 1) << c.type;
        EXPECT_EQ(qavtest::Column(*rs, "FSumSort").back(), 101.0) << c.type;
        // Without its last entry, the column must equal the filtered one.
        all.pop_back();
        EXPECT_EQ(all, diffs) << c.type;
    }
    // A report type of 3 is refused with an invalid procedure call error.
    EXPECT_EQ(qavtest::ErrorOf([&] {
                  qavtest::RunReport(registry, "QAVStockRpt.Rpt112", 112,
                                     com::Object(SlowShortageFilter(3, "")));
              }).Number(),
              vb::ErrNum::InvalidProcedureCall);
}

// A warehouse range counts the stock of those warehouses only; without one every warehouse counts.
TEST_F(StockReports, AWarehouseRangeCountsOnlyItsStock) {
    // The lowest warehouse number, used as both ends of the range, picks a single warehouse.
    auto first = console->Execute("SELECT MIN(FNumber) FROM t_Stock");
    const std::string stock = vb::CStr(first->Fields()[0].Value());
    auto filter = SlowShortageFilter(2, "");
    filter->Put("BStockNumber", stock);
    filter->Put("EStockNumber", stock);
    auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt112", 112, com::Object(filter));
    ASSERT_TRUE(rs);
    // The expected shortage sum and material count, with stock counted only in that warehouse.
    // t_Stock's FItemID is the id that inventory rows hold in FStockID. A material can fall short
    // here even though it has enough stock overall.
    auto expected = console->Execute(
        "SELECT COALESCE(SUM(COALESCE(s.q, 0) - i.FLowLimit), 0), COUNT(*) FROM t_ICItem i LEFT JOIN (SELECT "
        "v.FItemID, SUM(v.FQty) q FROM (SELECT FItemID, FStockID, FQty FROM ICInventory UNION ALL SELECT "
        "FItemID, "
        "FStockID, FQty FROM POInventory) v JOIN t_Stock st ON st.FItemID = v.FStockID WHERE st.FNumber = ? "
        "GROUP BY v.FItemID) s ON s.FItemID = i.FItemID WHERE i.FDeleted = 0 AND COALESCE(s.q, 0) < "
        "i.FLowLimit",
        {vb::Variant(stock)});
    rs->Filter("Fsumsort<>101");
    // At least one shortage, so the comparison is not vacuous.
    ASSERT_GT(vb::CLng(expected->Fields()[1].Value()), 0);
    EXPECT_EQ(rs->RecordCount(), vb::CLng(expected->Fields()[1].Value()));
    EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FBUUnitDiff"), vb::CDbl(expected->Fields()[0].Value()));
}

TEST_F(StockReports, DailyMovementsOfToday) {
    auto f = zpl::Dictionary::New();
    f->Put("OK", true);
    f->Put("BDate", "2025-06-18");
    f->Put("EDate", "2025-06-18");
    f->Put("ShowVirtual", vb::Integer(1));
    auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt171", 171, com::Object(f));
    ASSERT_TRUE(rs);
    // Sums a bill line column over the day's uncancelled bills whose FTranType is in the list.
    auto moved = [&](const char* types, const char* what) {
        return Number(std::string("SELECT COALESCE(SUM(") + what +
                      "), 0) FROM ICStockBillEntry e JOIN ICStockBill h ON h.FInterID = e.FInterID WHERE "
                      "h.FCancellation = 0 AND h.FDate = '2025-06-18' AND h.FTranType IN (" +
                      types + ")");
    };
    // Both types must have moved that day, or the figures below could all be 0.
    EXPECT_GT(moved("1", "e.FQty"), 0);
    EXPECT_GT(moved("21", "e.FQty"), 0);
    // Each field is paired with the transaction types and line column it should total. The
    // purchase figures take type 1 alone and the in sums add 10; the sale figures take 21 and the
    // out sums add 29.
    const std::tuple<const char*, const char*, const char*> figures[] = {
        {"FCurDayInQtyBuy", "1", "e.FQty"},       {"FCurDayInAmountBuy", "1", "e.FAmount"},
        {"FCurDayInQtySum", "1, 10", "e.FQty"},   {"FCurDayInAmountSum", "1, 10", "e.FAmount"},
        {"FCurDayOutQtySale", "21", "e.FQty"},    {"FCurDayOutAmountSale", "21", "e.FAmount"},
        {"FCurDayOutQtySum", "21, 29", "e.FQty"}, {"FCurDayOutAmountSum", "21, 29", "e.FAmount"}};
    for (const auto& [field, types, what] : figures)
        EXPECT_NEAR(qavtest::Total(*rs, field), moved(types, what), 0.01) << field;

    // Asked for after the total alone, every material's row comes before it, in material order, each with
    // its own figures, and they add up to the total row.
    rs->Filter("");
    const std::vector<double> kinds = qavtest::Column(*rs, "FSumSort");
    ASSERT_GT(kinds.size(), 2u);
    // Every row but the last is a material row with FSumSort 0.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0.0), static_cast<ptrdiff_t>(kinds.size() - 1));
    EXPECT_EQ(kinds.back(), 101.0);
    std::vector<std::string> numbers;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        numbers.push_back(vb::CStr(rs->Fields()["FItemNumber"].Value()));
    // Drops the total row's number before the material order is checked.
    numbers.pop_back();
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // No material appears twice, so each material has one row.
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
    const std::string first = numbers.front();
    // The first material's out quantity must match its own lines for the day.
    EXPECT_NEAR(
        qavtest::Column(*rs, "FCurDayOutQtySum").front(),
        Number("SELECT COALESCE(SUM(e.FQty), 0) FROM ICStockBillEntry e JOIN ICStockBill h ON h.FInterID = "
               "e.FInterID JOIN t_ICItem i ON i.FItemID = e.FItemID WHERE h.FCancellation = 0 AND h.FDate "
               "= '2025-06-18' AND h.FTranType IN (21, 29) AND i.FNumber = '" +
               first + "'"),
        0.01);
    for (const auto& [field, types, what] : figures) {
        std::vector<double> column = qavtest::Column(*rs, field);
        const double total = column.back();
        column.pop_back();
        // The materials' figures must add up to the total row within half a cent.
        EXPECT_NEAR(qavtest::Sum(column), total, 0.005) << field;
    }

    // Narrowed to some materials and to ordinary warehouses: the conditions read the lines' material and
    // warehouse.
    const std::string lines =
        " FROM ICStockBillEntry e JOIN ICStockBill h ON h.FInterID = e.FInterID LEFT JOIN t_ICItem i ON "
        "i.FItemID = "
        "e.FItemID LEFT JOIN t_Stock st ON st.FItemID = e.FStockID WHERE h.FCancellation = 0 AND h.FDate = "
        "'2025-06-18' AND h.FTranType IN (21, 29)";
    auto text = [&](const std::string& sql) { return vb::CStr(Scalar(sql)); };
    // The lowest material number among those lines becomes the top of the item range, with no
    // lower bound set.
    const std::string firstItem = text("SELECT MIN(i.FNumber)" + lines);
    f->Put("EItemNumber", firstItem);
    // With ShowVirtual 0, the expected query leaves out lines whose warehouse has FTypeID 503.
    f->Put("ShowVirtual", vb::Integer(0));
    // The filter is reused, so its dates and OK flag carry over.
    rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt171", 171, com::Object(f));
    const std::string narrowed = "SELECT COALESCE(SUM(e.FAmount), 0)" + lines + " AND i.FNumber <= '" +
                                 firstItem + "' AND COALESCE(st.FTypeID, 500) <> 503";
    EXPECT_GT(Number(narrowed), 0);
    EXPECT_NEAR(qavtest::Total(*rs, "FCurDayOutAmountSum"), Number(narrowed), 0.01);
}

// The total row adds up the materials' rounded sums, also where lines hold fractions of a cent: two
// materials' 0.004 each show 0.00 and so does their total, where 0.008 would round to 0.01. Whole cents add
// up as they are.
TEST_F(StockReports, DailyMovementsTotalAddsTheMaterialsRoundedSums) {
    // A new bill id above every existing one, dated on a day the test expects to hold no other
    // movements.
    const int32_t bill = static_cast<int32_t>(Number("SELECT MAX(FInterID) FROM ICStockBill")) + 1;
    console->Execute(
        "INSERT INTO ICStockBill (FInterID, FBillNo, FTranType, FDate) VALUES (?, 'T171', 1, "
        "'2030-01-07')",
        {vb::Variant(bill)});
    // Each call adds one line: quantity 1 of the given amount, for the material at the given
    // offset in FItemID order, in the lowest-id warehouse. The parameters are bill, entry number,
    // amount and offset.
    const std::string entry =
        "INSERT INTO ICStockBillEntry (FInterID, FEntryID, FItemID, FStockID, FUnitID, FQty, FAmount) SELECT "
        "?, "
        "?, i.FItemID, (SELECT MIN(FItemID) FROM t_Stock), i.FUnitID, 1, ? FROM t_ICItem i WHERE i.FItemID = "
        "(SELECT FItemID FROM t_ICItem ORDER BY FItemID LIMIT 1 OFFSET ?)";
    auto f = zpl::Dictionary::New();
    f->Put("OK", true);
    f->Put("BDate", "2030-01-07");
    f->Put("EDate", "2030-01-07");
    f->Put("ShowVirtual", vb::Integer(1));
    struct Case {
        double amount, row, total;
    };
    // Two lines of 0.004 each show 0.00 per material and 0.00 in total. Two lines of 0.25 show
    // 0.25 each and 0.5 in total.
    for (const Case& c : {Case{0.004, 0.0, 0.0}, Case{0.25, 0.25, 0.5}}) {
        // The bill's lines are cleared before each case, so only that case's two lines count.
        console->Execute("DELETE FROM ICStockBillEntry WHERE FInterID = ?", {vb::Variant(bill)});
        for (int32_t i = 0; i < 2; ++i)
            console->Execute(entry,
                             {vb::Variant(bill), vb::Variant(i + 1), vb::Variant(c.amount), vb::Variant(i)});
        auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt171", 171, com::Object(f));
        ASSERT_TRUE(rs);
        EXPECT_EQ(qavtest::Total(*rs, "FCurDayInAmountBuy"), c.total) << c.amount;
        // The quantity total is 2 in both cases, so lines whose amounts round to nothing are still
        // counted.
        EXPECT_EQ(qavtest::Total(*rs, "FCurDayInQtySum"), 2.0) << c.amount;
        // The column lists the two material rows, then the total row.
        EXPECT_EQ(qavtest::Column(*rs, "FCurDayInAmountBuy"), (std::vector<double>{c.row, c.row, c.total}));
    }
    // Removes the bill and its lines, so the set is as it was before.
    console->Execute("DELETE FROM ICStockBillEntry WHERE FInterID = ?", {vb::Variant(bill)});
    console->Execute("DELETE FROM ICStockBill WHERE FInterID = ?", {vb::Variant(bill)});
}

}  // namespace
}  // namespace suite::stockrpt

namespace suite::stockrpt {
namespace {

// A set whose summaries were made before the stock index and the stock summary gets them at its next report,
// and the stock summary follows the balances from then on.
TEST_F(StockReports, ASetWithOlderSummariesGetsTheStockIndexAndSummary) {
    // The checks run on a copy of the set's file in a temporary home, so removing objects leaves
    // the session's set untouched.
    qavtest::TempHome home;
    const auto copy = home.path() / "older.db";
    std::filesystem::copy_file(console->DataSource(), copy);
    auto older = common::OpenConnection("Data Source=" + copy.string());
    // Removes the stock index, the six stock triggers and the stock summary table, as in a set
    // made before them.
    older->Execute("DROP INDEX ix_ICInventory_Held");
    for (const char* table : {"ICInventory", "POInventory"})
        for (const char* change : {"Insert", "Delete", "Update"})
            older->Execute(std::string("DROP TRIGGER tr_") + table + "_Stock" + change);
    older->Execute("DROP TABLE t_StockSum");
    const char* made =
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ix_ICInventory_Held', 't_StockSum')";
    ASSERT_EQ(vb::CLng(older->Execute(made)->Fields()[0].Value()), 0);
    // The first call creates both objects; the second finds them already there and still answers
    // true.
    EXPECT_TRUE(rpt::HasSummaries(*older));
    EXPECT_EQ(vb::CLng(older->Execute(made)->Fields()[0].Value()), 2);
    EXPECT_TRUE(rpt::HasSummaries(*older));
    // Changes made afterwards to the balance tables must show in the summary.
    older->Execute(
        "UPDATE ICInventory SET FQty = FQty + 3 WHERE rowid IN (SELECT rowid FROM ICInventory LIMIT 4)");
    older->Execute(
        "INSERT INTO POInventory (FItemID, FStockID, FQty) SELECT FItemID, FStockID, 2 FROM "
        "ICInventory LIMIT 1");
    // Nonzero stock per material and warehouse, once from the balance tables and once from the
    // summary, in the same order.
    const char* stock[] = {
        "SELECT FItemID, FStockID, SUM(FQty) FROM (SELECT FItemID, FStockID, FQty FROM "
        "ICInventory UNION ALL SELECT FItemID, FStockID, FQty FROM POInventory) GROUP BY 1, 2 "
        "HAVING SUM(FQty) <> 0 ORDER BY 1, 2",
        "SELECT FItemID, FStockID, FQty FROM t_StockSum WHERE FQty <> 0 ORDER BY 1, 2"};
    auto documents = older->Execute(stock[0]), summary = older->Execute(stock[1]);
    ASSERT_GT(documents->RecordCount(), 0);
    ASSERT_EQ(summary->RecordCount(), documents->RecordCount());
    // Row by row, the material, warehouse and quantity must match.
    for (; !documents->Eof(); documents->MoveNext(), summary->MoveNext())
        for (int32_t f = 0; f < 3; ++f)
            EXPECT_EQ(vb::CDbl(summary->Fields()[f].Value()), vb::CDbl(documents->Fields()[f].Value())) << f;
}

}  // namespace
}  // namespace suite::stockrpt
