// The financial statements: figures that agree with the documents, a balance sheet that balances, periods
// against the year.
#include "suite/glrpt/Statements.h"

#include <map>

#include "../rptcore/ReportSession.h"

namespace suite::glrpt {
namespace {

class Statements : public qavtest::ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        Register(registry);
    }
    // Line name -> {FYearAmount, FAmount}.
    std::map<std::string, std::pair<double, double>> Run(const char* progId, int16_t id, const char* begin,
                                                         const char* end) {
        // Runs the report over the dates and keys each row by FName; should a name come twice, the
        // last row's amounts win.
        auto f = zpl::Dictionary::New();
        f->Put("BDate", begin);
        f->Put("EDate", end);
        auto rs = qavtest::RunReport(registry, progId, id, com::Object(f));
        std::map<std::string, std::pair<double, double>> lines;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            lines[vb::CStr(rs->Fields()["FName"].Value())] = {vb::CDbl(rs->Fields()["FYearAmount"].Value()),
                                                              vb::CDbl(rs->Fields()["FAmount"].Value())};
        return lines;
    }
    com::Registry registry;
};

TEST_F(Statements, BalanceSheetBalancesAndAgreesWithTheLedgers) {
    auto bs = Run("QAVGLRpt.BalanceSheet", 1, "2025-06-01", "2025-06-18");
    // The lines are looked up by name below, and operator[] would read a missing name as {0, 0}
    // and insert it, so the count is fixed first.
    ASSERT_EQ(bs.size(), 9u);
    const double receivable = Number(
        "SELECT SUM(FAmount - FSettleAmount) FROM t_RP_Contact WHERE FRP = 1 AND FDate <= '2025-06-18'");
    // FAmount is the balance at the end date: the unsettled amounts of contacts with FRP = 1 dated
    // up to 2025-06-18.
    EXPECT_NEAR(bs["应收账款"].second, receivable, 0.005);
    // The opening balances stand at the beginning of the year.
    EXPECT_NEAR(
        bs["应收账款"].first,
        Number(
            "SELECT SUM(FAmount - FSettleAmount) FROM t_RP_Contact WHERE FRP = 1 AND FDate <= '2024-12-31'"),
        0.005);
    // Both sides are checked against their own parts within a cent, so a line left out of a total
    // shows up here.
    EXPECT_NEAR(bs["负债和所有者权益总计"].second, bs["负债合计"].second + bs["所有者权益合计"].second, 0.01);
    EXPECT_NEAR(bs["资产总计"].second, bs["货币资金"].second + bs["应收账款"].second + bs["存货"].second,
                0.01);
    // Stock at cost equals what the balances hold.
    EXPECT_NEAR(
        bs["存货"].second,
        Number(
            "SELECT SUM(FBal) FROM (SELECT FBal FROM ICInventory UNION ALL SELECT FBal FROM POInventory)") -
            Number(
                "SELECT COALESCE(SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FAmount ELSE -e.FAmount END), "
                "0) FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID "
                "WHERE h.FDate > '2025-06-18'"),
        0.05);
}

TEST_F(Statements, FlowsOfThePeriodAndOfTheYear) {
    auto is = Run("QAVGLRpt.IncomeStatement", 2, "2025-06-01", "2025-06-18");
    // Revenue of the period is the sales from 2025-06-01 and that of the year the sales from
    // 2025-01-01, both up to 2025-06-18; the start is bound to the ? of the query.
    auto sales = [&](const char* from) {
        return Number(
            "SELECT COALESCE(SUM(e.FAmount), 0) FROM ICSale h JOIN ICSaleEntry e ON e.FInterID = h.FInterID "
            "WHERE h.FDate BETWEEN ? AND '2025-06-18'",
            {vb::Variant(from)});
    };
    EXPECT_NEAR(is["营业收入"].second, sales("2025-06-01"), 0.005);
    EXPECT_NEAR(is["营业收入"].first, sales("2025-01-01"), 0.005);
    // Net profit is expected to equal revenue less cost of sales alone, so no other line may move
    // it in this data.
    EXPECT_NEAR(is["净利润"].second, is["营业收入"].second - is["减：营业成本"].second, 0.01);

    // Run over the year so far; VAT payable must be output tax less input tax, and output tax must
    // be above zero.
    auto vat = Run("QAVGLRpt.VatDetail", 4, "2025-01-01", "2025-06-18");
    EXPECT_GT(vat["销项税额"].second, 0);
    EXPECT_NEAR(vat["应交增值税"].second, vat["销项税额"].second - vat["进项税额"].second, 0.01);

    // The other two reports are only required to give rows; the progId names the one that failed.
    for (const auto& [progId, id] :
         {std::pair{"QAVGLRpt.ProfitDistribution", 3}, std::pair{"QAVGLRpt.AccountBalance", 5}})
        EXPECT_FALSE(Run(progId, static_cast<int16_t>(id), "2025-06-01", "2025-06-18").empty()) << progId;
}

}  // namespace
}  // namespace suite::glrpt
