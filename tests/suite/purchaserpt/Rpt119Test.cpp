// The purchase-order execution report: the board's figures of today, a period of the analysis, and the
// report opened from a report entry in its window.
#include "suite/purchaserpt/Rpt119.h"

#include "../rptcore/ReportSession.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "suite/rptcore/ReportWindow.h"
#include "suite/rptcore/Session.h"
#include "support/ErrorOf.h"

namespace suite::purchaserpt {
namespace {

// WindowSession supplies the logged-in session, a fresh forms runtime and the closing of report
// windows after each test.
class Rpt119Test : public qavtest::WindowSession {
protected:
    void SetUp() override {
        WindowSession::SetUp();
        Register(registry);
    }
    // A filter dictionary as the report reads it. Only the dates vary between tests, and the other
    // entries are the same for every run.
    static std::shared_ptr<zpl::Dictionary> Filter(const char* begin, const char* end) {
        auto f = zpl::Dictionary::New();
        f->Put("BDate", begin);
        f->Put("EDate", end);
        f->Put("OK", true);
        f->Put("Mode", vb::Integer(0));
        f->Put("CheckState", vb::Integer(2));
        f->Put("CheckClose", vb::Integer(2));
        f->Put("OrderType", vb::Integer(-1));
        f->Put("SumField", rpt::MaterialSumField());
        return f;
    }
    // Sums an expression over the non-cancelled order lines dated within the range, on the
    // console's connection. COALESCE gives 0 when there are no lines. The dates are bound as
    // parameters, but `what` is pasted into the SQL text, so only the fixed column expressions of
    // these tests are passed.
    double Ordered(const char* begin, const char* end, const char* what) {
        return Number(std::string("SELECT COALESCE(SUM(") + what +
                          "), 0) FROM POOrderEntry e JOIN POOrder h ON h.FInterID = e.FInterID "
                          "WHERE h.FCancellation = 0 AND h.FDate BETWEEN ? AND ?",
                      {vb::Variant(begin), vb::Variant(end)});
    }
    com::Registry registry;
};

// The test runs for a single day and for a range from the first of the month to the same day.
// Total reads the row marked Fsumsort=101, and each figure must match the sum taken directly from
// the order tables.
TEST_F(Rpt119Test, TotalRowHoldsOrderedReceivedAndOpenQuantities) {
    for (auto [begin, end] : {std::pair{"2025-06-18", "2025-06-18"}, std::pair{"2025-06-01", "2025-06-18"}}) {
        auto rs = qavtest::RunReport(registry, "QAVPurchaseRpt.Rpt119", 119, com::Object(Filter(begin, end)));
        ASSERT_TRUE(rs);
        // This keeps the comparisons below from passing just because both sides are zero.
        EXPECT_GT(Ordered(begin, end, "e.FQty"), 0) << begin;
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FOrderQty"), Ordered(begin, end, "e.FQty")) << begin;
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FCommitQty"), Ordered(begin, end, "e.FCommitQty")) << begin;
        EXPECT_DOUBLE_EQ(qavtest::Total(*rs, "FUnCommitQty"), Ordered(begin, end, "e.FQty - e.FCommitQty"))
            << begin;
        // Filtering out the total row leaves the detail rows, whose quantities must add up to the
        // same ordered sum.
        rs->Filter("Fsumsort<>101");
        EXPECT_DOUBLE_EQ(qavtest::Sum(qavtest::Column(*rs, "FOrderQty")), Ordered(begin, end, "e.FQty"));
    }
    // A period without orders still has its total row, with zeros.
    auto none = qavtest::RunReport(registry, "QAVPurchaseRpt.Rpt119", 119,
                                   com::Object(Filter("2024-01-01", "2024-01-31")));
    // The only record is the total row.
    EXPECT_EQ(none->RecordCount(), 1);
    EXPECT_EQ(qavtest::Total(*none, "FOrderQty"), 0);
}

// GetReportData raises ObjectNotSet until a Filter is set, and it needs the login the session
// published for the process.
TEST_F(Rpt119Test, GetReportDataWantsAFilterAndALogin) {
    com::Object report = registry.Create("QAVPurchaseRpt.Rpt119");
    EXPECT_EQ(vb::CInt(report.get("RptID")), 119);
    EXPECT_FALSE(ado::AsRecordset(report.get("rs")));
    EXPECT_EQ(qavtest::ErrorOf([&] { report.call("GetReportData"); }).Number(), vb::ErrNum::ObjectNotSet);
    report.putRef("Filter", com::Object(Filter("2025-06-18", "2025-06-18")));
    report.call("GetReportData");
    EXPECT_TRUE(ado::AsRecordset(report.get("rs")));
    // A run that fails leaves no result from the earlier one.
    suite::propsmgr::PropertyTable::Process().Reset();
    EXPECT_EQ(qavtest::ErrorOf([&] { report.call("GetReportData"); }).Number(), rpt::kNoLogin);
    EXPECT_FALSE(ado::AsRecordset(report.get("rs")));
}

// With UsedInMirdRpt set, loadAPPfunc takes a dictionary by reference naming the class and the
// function, and opens one visible report window captioned with FFuncName.
TEST_F(Rpt119Test, AReportEntryOpensTheReportInAWindowOfItsOwn) {
    com::Object report = registry.Create("QAVPurchaseRpt.Rpt119");
    report.put("UsedInMirdRpt", true);
    EXPECT_EQ(report.get("UsedInMirdRpt"), vb::Variant(true));
    auto params = zpl::Dictionary::New();
    params->Put("ClassObject", "QAVPurchaseRpt.Rpt119");
    params->Put("FFuncName", "采购订单执行情况明细表");
    vb::Variant p = com::Object(params);
    report.call("loadAPPfunc", com::ByRef(p));

    auto windows = rpt::OpenReportWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto& w = *windows.front();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "采购订单执行情况明细表");
    // Row 0 of the grid holds the column headers, so the data starts at row 1.
    EXPECT_EQ(w.fpReport.GetText(1, 0), "订单编号");
    // This month's order lines and the total row.
    auto rs = ado::AsRecordset(report.get("rs"));
    ASSERT_TRUE(rs);
    // The grid has one row per record, so the last row, MaxRows, is the total row with its label
    // in column 1.
    EXPECT_EQ(w.fpReport.MaxRows(), rs->RecordCount());
    EXPECT_EQ(w.fpReport.GetText(1, w.fpReport.MaxRows()), "合计");
    // After Unload the window is no longer listed among the open report windows.
    w.Unload();
    EXPECT_TRUE(rpt::OpenReportWindows().empty());
}

}  // namespace
}  // namespace suite::purchaserpt
