// The stock reports: overstock and shortage against the stock limits, and the day's stock movements.
#include "suite/stockrpt/StockReports.h"

#include <algorithm>
#include <filesystem>

#include "../rptcore/ReportSession.h"
#include "suite/rptcore/Summaries.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace suite::stockrpt {
namespace {

class StockReports : public qavtest::ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        Register(registry);
    }
    com::Registry registry;
};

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
    for (const Case& c :
         {Case{1, " FBUUnitDiff DESC ", "FHighLimit", "i.FHighLimit > 0 AND COALESCE(s.q, 0) > i.FHighLimit"},
          Case{2, " FBUUnitDiff ASC ", "FLowLimit", "COALESCE(s.q, 0) < i.FLowLimit"}}) {
        auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt112", 112,
                                     com::Object(SlowShortageFilter(c.type, c.orderBy)));
        ASSERT_TRUE(rs);
        std::string sql = perMaterial + c.condition;
        sql.replace(sql.find("{limit}"), 7, c.limit);
        auto expected = console->Execute(sql);
        rs->Filter("Fsumsort<>101");
        ASSERT_GT(expected->RecordCount(), 0) << c.type;
        EXPECT_EQ(rs->RecordCount(), expected->RecordCount()) << c.type;
        auto diffs = qavtest::Column(*rs, "FBUUnitDiff");
        for (double d : diffs) EXPECT_TRUE(c.type == 1 ? d > 0 : d < 0) << c.type;
        if (c.type == 1)
            EXPECT_TRUE(std::is_sorted(diffs.rbegin(), diffs.rend()));
        else
            EXPECT_TRUE(std::is_sorted(diffs.begin(), diffs.end()));
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FBUUnitDiff"), qavtest::Sum(diffs));
    }
    EXPECT_EQ(qavtest::ErrorOf([&] {
                  qavtest::RunReport(registry, "QAVStockRpt.Rpt112", 112,
                                     com::Object(SlowShortageFilter(3, "")));
              }).Number(),
              vb::ErrNum::InvalidProcedureCall);
}

TEST_F(StockReports, DailyMovementsOfToday) {
    auto f = zpl::Dictionary::New();
    f->Put("OK", true);
    f->Put("BDate", "2025-06-18");
    f->Put("EDate", "2025-06-18");
    f->Put("ShowVirtual", vb::Integer(1));
    auto rs = qavtest::RunReport(registry, "QAVStockRpt.Rpt171", 171, com::Object(f));
    ASSERT_TRUE(rs);
    auto moved = [&](const char* types, const char* what) {
        return Number(std::string("SELECT COALESCE(SUM(") + what +
                      "), 0) FROM ICStockBillEntry e JOIN ICStockBill h ON h.FInterID = e.FInterID WHERE "
                      "h.FCancellation = 0 AND h.FDate = '2025-06-18' AND h.FTranType IN (" +
                      types + ")");
    };
    EXPECT_GT(moved("1", "e.FQty"), 0);
    EXPECT_GT(moved("21", "e.FQty"), 0);
    const std::tuple<const char*, const char*, const char*> figures[] = {
        {"FCurDayInQtyBuy", "1", "e.FQty"},       {"FCurDayInAmountBuy", "1", "e.FAmount"},
        {"FCurDayInQtySum", "1, 10", "e.FQty"},   {"FCurDayInAmountSum", "1, 10", "e.FAmount"},
        {"FCurDayOutQtySale", "21", "e.FQty"},    {"FCurDayOutAmountSale", "21", "e.FAmount"},
        {"FCurDayOutQtySum", "21, 29", "e.FQty"}, {"FCurDayOutAmountSum", "21, 29", "e.FAmount"}};
    for (const auto& [field, types, what] : figures)
        EXPECT_NEAR(qavtest::Total(*rs, field), moved(types, what), 0.01) << field;
}

}  // namespace
}  // namespace suite::stockrpt

namespace suite::stockrpt {
namespace {

// A set whose summaries were made before the stock index gets the index at its next report; the figures
// come out the same either way.
TEST_F(StockReports, ASetWithOlderSummariesGetsTheStockIndex) {
    qavtest::TempHome home;
    const auto copy = home.path() / "older.db";
    std::filesystem::copy_file(console->DataSource(), copy);
    auto older = common::OpenConnection("Data Source=" + copy.string());
    older->Execute("DROP INDEX ix_ICInventory_Held");
    const char* held = "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_ICInventory_Held'";
    ASSERT_EQ(vb::CLng(older->Execute(held)->Fields()[0].Value()), 0);
    EXPECT_TRUE(rpt::HasSummaries(*older));
    EXPECT_EQ(vb::CLng(older->Execute(held)->Fields()[0].Value()), 1);
    EXPECT_TRUE(rpt::HasSummaries(*older));
}

}  // namespace
}  // namespace suite::stockrpt
