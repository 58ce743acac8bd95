// The analyses and the board on a generated demo account set with the suite's own report components.
#include "AnalysisFixture.h"
#include "runtime/Clock.h"
#include "startup/MMTS.h"
#include "suite/arap/ArApData.h"
#include "suite/calcrpt/Rpt2167.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/common/ObjectFactory.h"
#include "suite/common/Session.h"
#include "suite/connection/AppConnection.h"
#include "suite/mreport/ClsReport.h"
#include "suite/msystem/System.h"
#include "suite/nqsbase/SystemProfile.h"
#include "suite/purchaserpt/Rpt119.h"
#include "suite/salerpt/Rpt138.h"
#include "suite/stockrpt/StockReports.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

// Runs the real analyses against one generated demo account set, created once for the whole suite
// and deleted after its last test. Each test registers the report components, stores the set's
// PropsString under 4242, opens the main connection and loads a dashboard.
class OnDemoSet : public startuptest::StartupTest {
protected:
    static void SetUpTestSuite() { demo_ = new qavtest::DemoAccountSet(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    OnDemoSet() {
        common::Register();
        suite::calcrpt::Register();
        suite::purchaserpt::Register();
        suite::salerpt::Register();
        suite::stockrpt::Register();
        suite::nqsbase::Register();
        suite::connection::Register();
        suite::mreport::Register();
        suite::arap::Register();
        suite::msystem::Register();
        suite::propsmgr::PropertyTable::Process().Set(4242, "PropsString", demo_->PropsString());
        startup::Process().g_cnMain = common::OpenConnection(demo_->Set().connectionString);
        dashboard_ = std::make_unique<TestDashboard>(host_);
        dashboard_->Load();
    }
    ~OnDemoSet() override {
        // The dashboard is released before the main connection it was loaded on.
        dashboard_.reset();
        startup::Process().g_cnMain.reset();
    }

    AnalysisPanel& Panel() { return *dashboard_->panel; }
    ado::Connection& Main() { return *startup::Process().g_cnMain; }

    // Fixed at 2025-06-18, the same date the board test passes as BDate and EDate, so "today"
    // matches the set.
    vb::FixedClock clock_{vb::DateSerial(2025, 6, 18)};
    SuiteHost host_;
    std::unique_ptr<TestDashboard> dashboard_;
    static inline qavtest::DemoAccountSet* demo_ = nullptr;
};

TEST_F(OnDemoSet, EveryAnalysisRunsAndShowsItsResult) {
    for (int16_t tab = 0; tab <= 4; ++tab) {
        SCOPED_TRACE(tab);
        Panel().lblWork_Click(tab);
        // The order-execution tab fills the spread, not the chart, so it is only checked for
        // non-empty text.
        if (tab == analysis::kOrderExecution) {
            EXPECT_FALSE(Panel().fpSpread.GetText(1, 3).empty());
            continue;
        }
        // The period is set while m_bSwitching is raised, and the query runs through the search
        // click below.
        Panel().m_bSwitching = true;
        if (Panel().cboSJ.Visible()) Panel().cboSJ.SetListIndex(10);  // this year
        Panel().m_bSwitching = false;
        Panel().imgSearch_Click();
        EXPECT_TRUE(Panel().MSChart.Visible());
        EXPECT_GE(Panel().MSChart.DataGrid().ColumnCount(), 1);
    }
    // Any message box raised along the way fails the test with its prompt.
    for (const auto& box : forms::Script().Boxes()) ADD_FAILURE() << box.prompt;
}

TEST_F(OnDemoSet, CustomersComeByAmountReceivedThroughTheComponentsTemporaryTable) {
    Panel().lblWork_Click(1);
    // Here the list change alone, without m_bSwitching, is enough to fill m_asChartNames.
    Panel().cboSJ.SetListIndex(10);
    ASSERT_TRUE(forms::Script().Boxes().empty()) << forms::Script().Boxes()[0].prompt;
    // The component's table is still there for the console's connection.
    auto rs =
        Main().Execute("SELECT FCustName FROM #DATA WHERE FSumSort <> 102 ORDER BY FReceiveAmountFor DESC");
    ASSERT_FALSE(rs->Eof());
    const auto& names = Panel().m_asChartNames;
    ASSERT_FALSE(names.empty());
    // The first charted partner must be the one the component's #DATA ranks highest by amount
    // received, leaving out the FSumSort 102 row.
    EXPECT_EQ(names[0], vb::CStr(rs->Fields()["FCustName"].Value()));
    const auto& grid = Panel().MSChart.DataGrid();
    // Each row's column 2 (received) must be no less than the next row's, so partners descend by
    // amount received.
    for (int32_t r = 2; r <= grid.RowCount(); ++r) EXPECT_GE(*grid.Value(r - 1, 2), *grid.Value(r, 2));
}

TEST_F(OnDemoSet, BoardShowsTheTotalsOfTodaysReports) {
    Panel().RefreshInfoBoard();
    for (const auto& box : forms::Script().Boxes()) ADD_FAILURE() << box.prompt;
    // The purchase orders of today, as the report itself totals them.
    auto filter = zpl::Dictionary::New();
    filter->Put("BDate", "2025-06-18");
    filter->Put("EDate", "2025-06-18");
    filter->Put("OK", true);
    com::Object report = com::CreateObject("QAVPurchaseRpt.Rpt119");
    report.put("RptID", vb::Integer(119));
    report.put("ExtFirter", vb::Integer(119));
    report.putRef("Filter", com::Object(filter));
    report.call("GetReportData");
    auto rs = ado::AsRecordset(report.get("rs"));
    ASSERT_TRUE(rs);
    rs->Filter("Fsumsort=101");
    ASSERT_FALSE(rs->Eof());
    // The board's figure is the report's FOrderQty on its Fsumsort=101 row, passed through
    // BoardFigure, compared as a number with cell (2, 2) of the second grid.
    const double ordered = analysis::BoardFigure(rs->Fields()["FOrderQty"].Value());
    EXPECT_EQ(vb::CDbl(Panel().fpGrid[1].GetText(2, 2)), ordered);
    // Rows 3 and 10 are not checked in these two grids.
    for (int32_t row : {1, 2, 4, 5}) EXPECT_FALSE(Panel().fpGrid[0].GetText(2, row).empty()) << row;
    for (int32_t row : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_FALSE(Panel().fpGrid[2].GetText(3, row).empty()) << row;
}

}  // namespace
}  // namespace analysistest
