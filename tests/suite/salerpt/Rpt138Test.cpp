// The sales-order execution report: totals by order kind and period.
#include "suite/salerpt/Rpt138.h"

#include "../rptcore/ReportSession.h"

namespace suite::salerpt {
namespace {

using Rpt138Test = qavtest::ReportSession;

TEST_F(Rpt138Test, TotalRowFollowsTheOrdersOfTheChosenKindAndPeriod) {
    com::Registry registry;
    Register(registry);
    // The earliest order before 18 June gets style 20301, so the year-long case filtered on 20302
    // must leave it out.
    console->Execute(
        "UPDATE SEOrder SET FSaleStyle = 20301 WHERE FInterID = (SELECT MIN(FInterID) FROM SEOrder "
        "WHERE FDate < '2025-06-18')");
    struct Case {
        const char* begin;
        const char* end;
        int16_t orderType;
        const char* styleCondition;
    };
    // An order type of -1 means any style, which the expected query matches with a condition that
    // is always true.
    for (const Case& c : {Case{"2025-06-18", "2025-06-18", 20302, "h.FSaleStyle = 20302"},
                          Case{"2025-06-18", "2025-06-18", -1, "1 = 1"},
                          Case{"2025-01-01", "2025-06-18", 20302, "h.FSaleStyle = 20302"}}) {
        auto f = zpl::Dictionary::New();
        f->Put("BDate", c.begin);
        f->Put("EDate", c.end);
        f->Put("OK", true);
        f->Put("OrderType", vb::Integer(c.orderType));
        f->Put("OrderTypeName", "购销");
        f->Put("CheckState", vb::Integer(2));
        f->Put("CloseState", vb::Integer(0));
        auto rs = qavtest::RunReport(registry, "QAVSaleRpt.Rpt138", 138, com::Object(f));
        ASSERT_TRUE(rs);
        // Sums a line column over uncancelled orders in the date range and of the case's style.
        // COALESCE gives 0 where no line matches.
        auto expected = [&](const char* what) {
            return Number(std::string("SELECT COALESCE(SUM(") + what +
                              "), 0) FROM SEOrderEntry e JOIN SEOrder h ON h.FInterID = e.FInterID "
                              "WHERE h.FCancellation = 0 AND h.FDate BETWEEN ? AND ? AND " +
                              c.styleCondition,
                          {vb::Variant(c.begin), vb::Variant(c.end)});
        };
        // Guards against a case with no orders, where every total would trivially match as 0.
        EXPECT_GT(expected("e.FQty"), 0);
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FOrderQty"), expected("e.FQty")) << c.begin << c.orderType;
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FCommitQty"), expected("e.FCommitQty"))
            << c.begin << c.orderType;
        // The uncommitted total must equal ordered minus committed.
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FUnCommitQty"), expected("e.FQty - e.FCommitQty"));
    }
}

}  // namespace
}  // namespace suite::salerpt
