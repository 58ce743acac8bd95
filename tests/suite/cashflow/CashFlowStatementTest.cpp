// The cash-flow statement runs as a business function and opens its statement window.
#include "suite/cashflow/CashFlowStatement.h"

#include "../rptcore/ReportSession.h"
#include "com/Interface.h"
#include "forms/Runtime.h"
#include "suite/rptcore/ReportWindow.h"
#include "suite/zpl/Dictionary.h"

namespace suite::cashflow {
namespace {

// The statement component is registered after the window session's setup, so registry.Create can
// find it.
class CashFlow : public qavtest::WindowSession {
protected:
    void SetUp() override {
        WindowSession::SetUp();
        Register(registry);
    }
    com::Registry registry;
};

TEST_F(CashFlow, RunFuncOpensTheStatementOfThisMonth) {
    com::Object component = registry.Create("QAVCashFlow.Statement");
    // The component must answer as a business function before RunFunc is called on it by name.
    ASSERT_NE(com::QueryInterface<IBizConsole>(component), nullptr);
    EXPECT_EQ(component.call("GetSubSysID"), vb::Variant("gl"));
    EXPECT_EQ(component.call("GetSubSysPeriod"), vb::Variant("2025年第6期"));

    auto dct = zpl::Dictionary::New();
    dct->Put("FFuncName", "现金流量表");
    dct->Put("FUNCID", "6070305");
    // No service object is passed; the window it opens is then found through OpenReportWindows.
    component.call("RunFunc", com::Object(dct), com::Object());
    auto windows = rpt::OpenReportWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto& grid = windows.front()->fpReport;
    EXPECT_EQ(windows.front()->Caption(), "现金流量表");
    ASSERT_EQ(grid.MaxRows(), 6);
    // Column 2 holds line numbers, so row 6 must read plain "6", not a formatted value.
    EXPECT_EQ(grid.GetText(2, 6), "6");  // line numbers read as such
    auto amount = [&](int row) { return vb::CDbl(vb::Variant(grid.GetText(4, row))); };
    const double received = Number(
        "SELECT SUM(FAmount) FROM t_RP_Bill WHERE FRP = 1 AND FDate BETWEEN '2025-06-01' AND '2025-06-18'");
    EXPECT_NEAR(amount(1), received, 0.005);
    // Row 3 is row 1 less row 2, and row 6 is the sum of rows 4 and 5, each within a cent.
    EXPECT_NEAR(amount(3), amount(1) - amount(2), 0.01);
    EXPECT_NEAR(amount(6), amount(5) + amount(4), 0.01);
}

}  // namespace
}  // namespace suite::cashflow
