// The sales gross-profit analysis: the filter sent to the report, the raise to the books' start, the chart.
#include "AnalysisFixture.h"
#include "runtime/Clock.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

// Fixture whose fake Rpt2167 always returns two item rows and a total row (FSumSort 101), on books
// starting 2026 period 3. That period is given a start date of 2026-03-10 so the date-raising
// rules can be tested.
class GrossProfit : public AnalysisTest {
protected:
    GrossProfit() {
        Returns(rpt_, [] {
            return Rows({{"FName", ado::adVarWChar},
                         {"fmodel", ado::adVarWChar},
                         {"FProfit", ado::adDouble},
                         {"FSumSort", ado::adInteger}},
                        {{"螺丝", "M6", 20.0, 0}, {"合计", "", 900.0, 101}, {"螺母", "M8", 70.0, 0}});
        });
        StartBooks(2026, 3);
        Main().Execute(
            "insert into t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) values "
            "(2026, 3, '2026-03-10', '2026-03-31')");
    }

    // Switches to the tab (its defaults: 本日, 出库单, 物料), then sets the lists and queries.
    std::shared_ptr<zpl::Dictionary> Run(int period, int kind, int group) {
        Panel().lblWork_Click(0);
        Panel().m_bSwitching = true;
        Panel().cboSJ.SetListIndex(period);
        Panel().cboDJ.SetListIndex(kind);
        Panel().cboDX.SetListIndex(group);
        Panel().m_bSwitching = false;
        // The fake's call log is cleared so CalledMembers sees only the calls made by this search.
        rpt_->ClearCalls();
        Panel().imgSearch_Click();
        return FilterOf(rpt_);
    }

    // Today is 2026-03-20, ten days after the books start.
    vb::FixedClock clock_{vb::DateSerial(2026, 3, 20)};
    qavtest::FakeComponent rpt_{"QAVCaculateRpt.Rpt2167"};
};

TEST_F(GrossProfit, FilterHoldsItsKeysInOrderWithTheirKinds) {
    const auto filter = Run(1, 0, 0);
    EXPECT_EQ(filter->Keys(), (std::vector<std::string>{
                                  "OK",          "BeginDate",    "EndDate",     "BYear",       "BPeriod",
                                  "EYear",       "EPeriod",      "BItemNumber", "EItemNumber", "BCustNumber",
                                  "ECustNumber", "GroupBy",      "OnlyShowSum", "BLevel",      "ELevel",
                                  "SumMode",     "FilterOption", "ChkStyle",    "SumField",    "Orderby"}));
    const std::vector<std::pair<const char*, vb::Variant>> values = {
        {"OK", true},
        {"BeginDate", "2026-03-20"},
        {"EndDate", "2026-03-20"},
        {"BYear", vb::Integer(2006)},
        {"BPeriod", vb::Integer(9)},
        {"EYear", vb::Integer(2006)},
        {"EPeriod", vb::Integer(9)},
        {"BItemNumber", ""},
        {"ECustNumber", ""},
        {"GroupBy", vb::Integer(0)},
        {"OnlyShowSum", vb::Integer(0)},
        {"BLevel", vb::Integer(1)},
        {"ELevel", vb::Integer(1)},
        {"SumMode", vb::Integer(7)},
        {"FilterOption", vb::Integer(2)},
        {"ChkStyle", vb::Integer(4)},
        {"Orderby", " FProfit DESC "},
    };
    // BItemNumber and ECustNumber must be empty strings, not absent keys.
    for (const auto& [key, value] : values) EXPECT_EQ(filter->Get(key), value) << key;
    const auto sumField = std::dynamic_pointer_cast<zpl::Dictionary>(filter->Get("SumField").asObject());
    EXPECT_EQ(sumField->Keys(), (std::vector<std::string>{"FPropID", "FSQLColumnName", "FSrcTable",
                                                          "FSrcField", "FDisplayField"}));
    EXPECT_EQ(sumField->Get("FPropID"), vb::Integer(0));
    EXPECT_EQ(sumField->Get("FSQLColumnName"), vb::Variant("FName"));
    // The component is driven in this order: RptID and ExtFirter are set, then Filter, then
    // GetReportData is called and rs read.
    EXPECT_EQ(rpt_->CalledMembers(),
              (std::vector<std::string>{"RptID", "ExtFirter", "Filter", "GetReportData", "rs"}));
    EXPECT_EQ(rpt_->ValueOf("RptID"), vb::Integer(2167));
    EXPECT_EQ(rpt_->ValueOf("ExtFirter"), vb::Integer(2167));
}

// Period 1, kind 1, group 2 turn on grouping and the sum-only flag and change SumMode and
// FilterOption from the defaults.
TEST_F(GrossProfit, GroupingAndDocumentKindShapeTheFilter) {
    const auto filter = Run(1, 1, 2);  // 发票, 部门
    EXPECT_EQ(filter->Get("GroupBy"), vb::Integer(1));
    EXPECT_EQ(filter->Get("OnlyShowSum"), vb::Integer(1));
    EXPECT_EQ(filter->Get("SumMode"), vb::Integer(0));
    EXPECT_EQ(filter->Get("FilterOption"), vb::Integer(1));
    // Key 15 is where SumMode stood in the default order, so the new value overwrites it rather
    // than being appended.
    EXPECT_EQ(filter->Keys()[15], "SumMode");  // replaced where it stood
    const auto sumField = std::dynamic_pointer_cast<zpl::Dictionary>(filter->Get("SumField").asObject());
    EXPECT_EQ(sumField->Keys().front(), "FItemClassID");
    EXPECT_EQ(sumField->Get("FItemClassID"), vb::Integer(7));
    EXPECT_EQ(sumField->Get("FName"), vb::Variant("部门"));
    // The department grouping sends a seven-entry SumField led by FItemClassID 7, unlike the five
    // keys sent for items.
    EXPECT_EQ(sumField->Count(), 7);
}

TEST_F(GrossProfit, PeriodsBeforeTheBooksStartBeginAtTheStart) {
    // Books start 2026-03-10, today is 2026-03-20.
    struct Case {
        int period;
        const char* begin;
        const char* end;
    };
    // Period 7 would begin before 2026-03-10 and so starts there. Period 6 lands on 2026-03-10 at
    // both ends, while periods 11 and 12 keep their wide fixed bounds.
    for (const Case& c : {Case{1, "2026-03-20", "2026-03-20"}, Case{0, "2026-03-19", "2026-03-19"},
                          Case{7, "2026-03-10", "2026-03-20"}, Case{6, "2026-03-10", "2026-03-10"},
                          Case{11, "1900-06-01", "2026-03-19"}, Case{12, "2026-03-21", "2099-12-31"}}) {
        SCOPED_TRACE(analysis::kPeriodChoices[static_cast<size_t>(c.period)]);
        const auto filter = Run(c.period, 0, 0);
        EXPECT_EQ(filter->Get("BeginDate"), vb::Variant(c.begin));
        EXPECT_EQ(filter->Get("EndDate"), vb::Variant(c.end));
    }
    // Books that start after yesterday: yesterday becomes the start on both ends.
    Main().Execute("update t_PeriodDate set FStartDate = '2026-03-25'");
    // Yesterday is 2026-03-19, before the new start 2026-03-25, so both ends become 2026-03-25.
    const auto filter = Run(0, 0, 0);
    EXPECT_EQ(filter->Get("BeginDate"), vb::Variant("2026-03-25"));
    EXPECT_EQ(filter->Get("EndDate"), vb::Variant("2026-03-25"));
    EXPECT_EQ(Run(1, 0, 0)->Get("BeginDate"), vb::Variant("2026-03-20"));  // today is never raised
}

TEST_F(GrossProfit, NoPeriodChosenSendsNoDates) {
    Panel().lblWork_Click(0);
    Panel().m_bSwitching = true;
    // Index -1 on both lists means no period and no grouping is chosen.
    Panel().cboSJ.SetListIndex(-1);
    Panel().cboDX.SetListIndex(-1);
    Panel().m_bSwitching = false;
    Panel().imgSearch_Click();
    const auto filter = FilterOf(rpt_);
    EXPECT_FALSE(filter->Has("BeginDate"));
    EXPECT_FALSE(filter->Has("EndDate"));
    // With no grouping chosen, GroupBy falls back to 0.
    EXPECT_EQ(filter->Get("GroupBy"), vb::Integer(0));
}

// The total row is left out and 70.0 comes before 20.0, so 螺母 M8 takes column 1.
TEST_F(GrossProfit, ChartsTheRowsWithoutTheTotalLargestProfitFirst) {
    Run(1, 0, 0);
    const auto& grid = Panel().MSChart.DataGrid();
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.ColumnLabel(1), "螺母 M8");
    EXPECT_EQ(grid.Value(1, 1), 70.0);
    EXPECT_EQ(grid.ColumnLabel(2), "螺丝 M6");
    EXPECT_TRUE(Panel().MSChart.Visible());
}

TEST_F(GrossProfit, FailuresShowTheirDescriptionAndLeaveTheChart) {
    Run(1, 0, 0);
    rpt_->Raises("GetReportData", vb::Error(5, "Rpt2167", "报表计算失败"));
    // The queued answer closes the message box the failing search raises.
    forms::Script().Answer(forms::vbOK);
    Panel().imgSearch_Click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "报表计算失败");
    EXPECT_EQ(Boxes()[0].icon, forms::vbCritical);
    // After the failure the chart still holds the previous run's data and stays visible.
    EXPECT_EQ(Panel().MSChart.DataGrid().ColumnLabel(1), "螺母 M8");
    EXPECT_TRUE(Panel().MSChart.Visible());

    // When the system-profile component cannot be created, its description is shown as a second
    // box.
    profile_.FailsToCreate(vb::Error(429, "", "无法创建系统参数组件"));
    forms::Script().Answer(forms::vbOK);
    Panel().imgSearch_Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].prompt, "无法创建系统参数组件");
}

}  // namespace
}  // namespace analysistest
