// The analysis panel: tabs and their conditions, period choices, the books' start date, running again, zoom.
#include "AnalysisFixture.h"
#include "runtime/Clock.h"
#include "win32/Window.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

// Items copies a combo box's entries in list order, for comparison with the expected captions.
std::vector<std::string> Items(const forms::ComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
}

// The fixture sets the books to start in period 1 of 2020. It makes all four analysis components
// return a null recordset.
class AnalysisPanelTest : public AnalysisTest {
protected:
    // Every analysis component answers with an empty result, so that each tab runs to its end.
    AnalysisPanelTest() {
        StartBooks(2020, 1);
        for (auto* report : {&rpt2167_, &rpt112_, &rpt119_, &rpt138_}) Returns(*report, ado::RecordsetPtr());
    }

    qavtest::FakeComponent rpt2167_{"QAVCaculateRpt.Rpt2167"};
    qavtest::FakeComponent rpt112_{"QAVStockRpt.Rpt112"};
    qavtest::FakeComponent rpt119_{"QAVPurchaseRpt.Rpt119"};
    qavtest::FakeComponent rpt138_{"QAVSaleRpt.Rpt138"};
};

// Each of tabs 0 to 4 shows or hides the period (SJ), DJ and DX lists, sets their items and
// selects the first entry.
TEST_F(AnalysisPanelTest, EachTabShowsItsConditionsWithTheirDefaults) {
    // FCurrencyID 0 is left out by the query's FCurrencyID>0 condition, so the currency list holds
    // only the two others.
    Main().Execute(
        "insert into t_Currency (FCurrencyID, FNumber, FName) values (0, 'ALL', '综合本位币'), (1, 'RMB', "
        "'人民币'), "
        "(2, 'USD', '美元')");
    AnalysisPanel& p = Panel();
    struct Case {
        int16_t tab;
        bool sj, dj, dx;
        std::string djCaption;
        std::vector<std::string> djItems, dxItems;
    };
    const std::vector<Case> cases = {
        {0, true, true, true, "单据", {"出库单", "发票"}, {"物料", "客户", "部门", "业务员"}},
        {1, true, true, true, "币别", {"人民币", "美元"}, {"客户", "供应商"}},
        {2, false, false, false, "", {}, {}},
        {3, true, false, false, "", {}, {}},
        {4, false, false, true, "", {}, {"超储", "短缺"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        p.m_bSwitching = true;  // as during a tab switch: filling the lists runs nothing
        p.SetAnalysisFilters(c.tab);
        EXPECT_EQ(p.lblSJ.Visible(), c.sj);
        EXPECT_EQ(p.cboSJ.Visible(), c.sj);
        EXPECT_EQ(p.lblDJ.Visible(), c.dj);
        EXPECT_EQ(p.cboDJ.Visible(), c.dj);
        EXPECT_EQ(p.lblDX.Visible(), c.dx);
        EXPECT_EQ(p.cboDX.Visible(), c.dx);
        if (c.sj) {
            // The period list always holds the 13 choices of kPeriodChoices, showing "本日" after a
            // reset.
            EXPECT_EQ(p.cboSJ.ListCount(), 13);
            EXPECT_EQ(p.cboSJ.Text(), "本日");
        }
        if (c.dj) {
            EXPECT_EQ(p.lblDJ.Caption(), c.djCaption);
            EXPECT_EQ(Items(p.cboDJ), c.djItems);
            EXPECT_EQ(p.cboDJ.ListIndex(), 0);
        }
        if (c.dx) {
            EXPECT_EQ(Items(p.cboDX), c.dxItems);
            EXPECT_EQ(p.cboDX.ListIndex(), 0);
        }
        // Only tab 3 shows fpSpread. The other tabs, whose components returned nothing, show
        // lblNoData instead.
        EXPECT_EQ(p.fpSpread.Visible(), c.tab == 3);
        EXPECT_EQ(p.lblNoData.Visible(), c.tab != 3);
        // The selected tab's picture turns white and all the others take RGB(228, 242, 255).
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(p.picWork[i].BackColor(),
                      i == c.tab ? win32::RGB(255, 255, 255) : win32::RGB(228, 242, 255));
    }
    // Each currency entry keeps its FCurrencyID as ItemData: the second entry is 2.
    EXPECT_EQ(p.cboDJ.ItemData(1), 2);
    // Only tab 1 reads currencies, so across all five cases exactly one query with this text is
    // sent.
    EXPECT_EQ(host_.queries,
              std::vector<std::string>{" Select FCurrencyID,FName from t_Currency Where FCurrencyID>0 "});
}

// If the currency query throws, the list stays empty with no selection but remains visible. The
// error does not escape SetAnalysisFilters.
TEST_F(AnalysisPanelTest, CurrencyListStaysEmptyWhenTheCurrenciesCannotBeRead) {
    host_.rsBySql = [](std::string_view) -> ado::RecordsetPtr {
        throw vb::Error(5, "QAVMReport.ClsReport:GetRsBySQL");
    };
    Panel().m_bSwitching = true;
    Panel().SetAnalysisFilters(1);
    EXPECT_EQ(Panel().cboDJ.ListCount(), 0);
    EXPECT_EQ(Panel().cboDJ.ListIndex(), -1);
    EXPECT_TRUE(Panel().cboDJ.Visible());
}

// Boundary dates and the first and last day of each period choice for a fixed today.
struct PeriodCase {
    // Shown by SCOPED_TRACE to tell failing cases apart.
    const char* name;
    int y, m, d;
    // Holds 13 begin/end pairs, one per period list index from 0 to 12.
    std::vector<std::pair<std::string, std::string>> ranges;  // by list index
};

// Weeks run Monday to Sunday. For Monday 2026-03-16, index 3 gives the previous week (03-09 to
// 03-15), index 4 runs from this week's Monday to today, and index 5 gives the whole next week.
// Index 11 runs from 1900-06-01 to yesterday, and index 12 from tomorrow to 2099-12-31. On
// Thursday 2026-12-31, the next week is 2027-01-04 to 01-10 and tomorrow crosses into 2027.
TEST_F(AnalysisPanelTest, PeriodChoicesFollowTheCalendar) {
    const std::vector<PeriodCase> cases = {
        {"a Monday",
         2026,
         3,
         16,
         {{"2026-03-15", "2026-03-15"},
          {"2026-03-16", "2026-03-16"},
          {"2026-03-17", "2026-03-17"},
          {"2026-03-09", "2026-03-15"},
          {"2026-03-16", "2026-03-16"},
          {"2026-03-23", "2026-03-29"},
          {"2026-02-01", "2026-02-28"},
          {"2026-03-01", "2026-03-16"},
          {"2026-04-01", "2026-04-30"},
          {"2025-01-01", "2025-12-31"},
          {"2026-01-01", "2026-03-16"},
          {"1900-06-01", "2026-03-15"},
          {"2026-03-17", "2099-12-31"}}},
        {"a Sunday",
         2026,
         3,
         22,
         {{"2026-03-21", "2026-03-21"},
          {"2026-03-22", "2026-03-22"},
          {"2026-03-23", "2026-03-23"},
          {"2026-03-09", "2026-03-15"},
          {"2026-03-16", "2026-03-22"},
          {"2026-03-23", "2026-03-29"},
          {"2026-02-01", "2026-02-28"},
          {"2026-03-01", "2026-03-22"},
          {"2026-04-01", "2026-04-30"},
          {"2025-01-01", "2025-12-31"},
          {"2026-01-01", "2026-03-22"},
          {"1900-06-01", "2026-03-21"},
          {"2026-03-23", "2099-12-31"}}},
        {"January 31 before a leap February",
         2028,
         1,
         31,
         {{"2028-01-30", "2028-01-30"},
          {"2028-01-31", "2028-01-31"},
          {"2028-02-01", "2028-02-01"},
          {"2028-01-24", "2028-01-30"},
          {"2028-01-31", "2028-01-31"},
          {"2028-02-07", "2028-02-13"},
          {"2027-12-01", "2027-12-31"},
          {"2028-01-01", "2028-01-31"},
          {"2028-02-01", "2028-02-29"},
          {"2027-01-01", "2027-12-31"},
          {"2028-01-01", "2028-01-31"},
          {"1900-06-01", "2028-01-30"},
          {"2028-02-01", "2099-12-31"}}},
        {"December 31",
         2026,
         12,
         31,
         {{"2026-12-30", "2026-12-30"},
          {"2026-12-31", "2026-12-31"},
          {"2027-01-01", "2027-01-01"},
          {"2026-12-21", "2026-12-27"},
          {"2026-12-28", "2026-12-31"},
          {"2027-01-04", "2027-01-10"},
          {"2026-11-01", "2026-11-30"},
          {"2026-12-01", "2026-12-31"},
          {"2027-01-01", "2027-01-31"},
          {"2025-01-01", "2025-12-31"},
          {"2026-01-01", "2026-12-31"},
          {"1900-06-01", "2026-12-30"},
          {"2027-01-01", "2099-12-31"}}},
        {"January 1, a Friday",
         2027,
         1,
         1,
         {{"2026-12-31", "2026-12-31"},
          {"2027-01-01", "2027-01-01"},
          {"2027-01-02", "2027-01-02"},
          {"2026-12-21", "2026-12-27"},
          {"2026-12-28", "2027-01-01"},
          {"2027-01-04", "2027-01-10"},
          {"2026-12-01", "2026-12-31"},
          {"2027-01-01", "2027-01-01"},
          {"2027-02-01", "2027-02-28"},
          {"2026-01-01", "2026-12-31"},
          {"2027-01-01", "2027-01-01"},
          {"1900-06-01", "2026-12-31"},
          {"2027-01-02", "2099-12-31"}}},
        {"March 31",
         2026,
         3,
         31,
         {{"2026-03-30", "2026-03-30"},
          {"2026-03-31", "2026-03-31"},
          {"2026-04-01", "2026-04-01"},
          {"2026-03-23", "2026-03-29"},
          {"2026-03-30", "2026-03-31"},
          {"2026-04-06", "2026-04-12"},
          {"2026-02-01", "2026-02-28"},
          {"2026-03-01", "2026-03-31"},
          {"2026-04-01", "2026-04-30"},
          {"2025-01-01", "2025-12-31"},
          {"2026-01-01", "2026-03-31"},
          {"1900-06-01", "2026-03-30"},
          {"2026-04-01", "2099-12-31"}}},
        {"a leap day",
         2028,
         2,
         29,
         {{"2028-02-28", "2028-02-28"},
          {"2028-02-29", "2028-02-29"},
          {"2028-03-01", "2028-03-01"},
          {"2028-02-21", "2028-02-27"},
          {"2028-02-28", "2028-02-29"},
          {"2028-03-06", "2028-03-12"},
          {"2028-01-01", "2028-01-31"},
          {"2028-02-01", "2028-02-29"},
          {"2028-03-01", "2028-03-31"},
          {"2027-01-01", "2027-12-31"},
          {"2028-01-01", "2028-02-29"},
          {"1900-06-01", "2028-02-28"},
          {"2028-03-01", "2099-12-31"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added 0.6 of a day puts the time in the afternoon. The expected ranges are still
        // whole dates, so the time part never shifts a boundary.
        vb::FixedClock clock(vb::Date(vb::DateSerial(c.y, c.m, c.d).serial + 0.6));  // in the afternoon
        // PeriodRange reads dates computed here, so this call must follow the clock change.
        Panel().ComputePeriodDates();
        for (int i = 0; i < 13; ++i) {
            SCOPED_TRACE(analysis::kPeriodChoices[static_cast<size_t>(i)]);
            EXPECT_EQ(Panel().PeriodRange(i), c.ranges[static_cast<size_t>(i)]);
        }
        // Indexes outside 0 to 12 give nullopt.
        EXPECT_EQ(Panel().PeriodRange(-1), std::nullopt);
        EXPECT_EQ(Panel().PeriodRange(13), std::nullopt);
    }
}

// With no t_PeriodDate row for the start period, the start date falls back to today (2026-03-16).
// Once the row exists, its FStartDate (2026-02-01) is used.
TEST_F(AnalysisPanelTest, BooksStartOnTheInventoryStartPeriodOrToday) {
    vb::FixedClock clock(vb::DateSerial(2026, 3, 16));
    StartBooks(2026, 2);
    EXPECT_EQ(Panel().GetSystemStartDate(), "2026-03-16");
    Main().Execute(
        "insert into t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) values "
        "(2026, 1, '2026-01-01', '2026-01-31'), (2026, 2, '2026-02-01', '2026-02-28')");
    EXPECT_EQ(Panel().GetSystemStartDate(), "2026-02-01");
    // The year and period from the profile are written into the SQL text as numbers.
    EXPECT_EQ(appConnectionSql_.back(),
              "select FStartDate,FEndDate from t_PeriodDate where FYear=2026  and FPeriod=2");
    // The start period is read from the profile under kPropsString, section "IC", key
    // "StartPeriod".
    EXPECT_EQ(profile_->CallsTo("GetProfile").front().args,
              (std::vector<vb::Variant>{startuptest::kPropsString, "IC", "StartPeriod"}));
}

// A start period that is not a number raises TypeMismatch before any SQL reaches the connection.
// The text never becomes part of a query.
TEST_F(AnalysisPanelTest, StartPeriodThatIsNoNumberReachesTheCaller) {
    profile_->Runs("GetProfile", [](com::Args&) { return vb::Variant("1; drop table t_PeriodDate"); });
    EXPECT_EQ(qavtest::ErrorOf([&] { Panel().GetSystemStartDate(); }).Number(), vb::ErrNum::TypeMismatch);
    EXPECT_TRUE(appConnectionSql_.empty());
}

// A tab switch fills its lists without triggering runs, then runs the tab's analysis exactly once.
TEST_F(AnalysisPanelTest, TabSwitchRunsItsAnalysisOnceAndResetsTheConditions) {
    AnalysisPanel& p = Panel();
    p.lblWork_Click(4);
    EXPECT_EQ(rpt112_.Created(), 1);  // the grouping list's own change notice did not run it again
    p.cboDX.SetListIndex(1);          // the user's choice runs it at once
    EXPECT_EQ(rpt112_.Created(), 2);
    // The second grouping choice (list index 1) reaches the filter as AType 2.
    EXPECT_EQ(FilterOf(rpt112_)->Get("AType"), vb::Integer(2));
    p.lblWork_Click(4);  // the same tab again: defaults back, run again
    EXPECT_EQ(p.cboDX.ListIndex(), 0);
    EXPECT_EQ(rpt112_.Created(), 3);
    EXPECT_FALSE(p.m_bSwitching);
    EXPECT_EQ(p.lblWork[4].MousePointer(), forms::vbCustom);
    EXPECT_EQ(p.picWork[4].BackColor(), win32::RGB(255, 255, 255));

    // The order tab creates each of the two order reports once, shows fpSpread and hides the
    // chart.
    p.lblWork_Click(3);  // order execution: purchase orders first, then sales orders
    EXPECT_EQ(rpt119_.Created(), 1);
    EXPECT_EQ(rpt138_.Created(), 1);
    EXPECT_EQ(p.m_iCurAnalysis, 3);
    EXPECT_TRUE(p.fpSpread.Visible());
    EXPECT_FALSE(p.MSChart.Visible());
    EXPECT_TRUE(Boxes().empty());
}

// The query button releases the mouse capture once, reruns tab 0 and sets the dashboard's pointer
// back to default.
TEST_F(AnalysisPanelTest, QueryButtonReleasesTheCaptureAndRunsTheSelectedAnalysisAgain) {
    AnalysisPanel& p = Panel();
    p.lblWork_Click(0);
    ASSERT_EQ(rpt2167_.Created(), 1);
    p.imgSearch_Click();
    EXPECT_EQ(host_.released, 1);
    EXPECT_EQ(rpt2167_.Created(), 2);
    EXPECT_EQ(dashboard_->MousePointer(), forms::vbDefault);
}

TEST_F(AnalysisPanelTest, ClickWaitingWhenAnAnalysisStartsIsHandledFirst) {
    AnalysisPanel& p = Panel();
    Returns(rpt2167_, [] {
        return Rows({{"FName", ado::adVarWChar},
                     {"fmodel", ado::adVarWChar},
                     {"FProfit", ado::adDouble},
                     {"FSumSort", ado::adInteger}},
                    {{"螺母", "M8", 70.0, 0}});
    });
    dashboard_->Show();
    p.lblWork_Click(0);
    // The run count after the switch is the baseline for both scenarios below.
    const int grossProfitRuns = rpt2167_.Created();

    // A waiting list choice reruns the same tab first; the pending run then goes on with the lists as they
    // are.
    win32::Windows().Post([&p] { p.cboDX.SetListIndex(2); });
    p.imgSearch_Click();
    // Two more runs: one from the posted list choice and one from the pending query run. The
    // filter shows the later list state, GroupBy 1 for list index 2.
    EXPECT_EQ(rpt2167_.Created(), grossProfitRuns + 2);
    EXPECT_EQ(FilterOf(rpt2167_)->Get("GroupBy"), vb::Integer(1));

    // A waiting click on another tab switches and runs that tab; the pending run of the tab that was left is
    // dropped, so its result never lands in the new tab's chart.
    Returns(rpt112_, [] {
        return Rows({{"FName", ado::adVarWChar},
                     {"fmodel", ado::adVarWChar},
                     {"FBUUnitDiff", ado::adDouble},
                     {"FSumSort", ado::adInteger}},
                    {{"螺丝", "M6", 30.0, 0}});
    });
    // The click on tab 4's label waits in the window's queue until the query run lets events
    // through.
    forms::PostClick(p.lblWork[4]);
    p.imgSearch_Click();
    EXPECT_EQ(rpt112_.Created(), 1);
    EXPECT_EQ(rpt2167_.Created(), grossProfitRuns + 2);
    EXPECT_EQ(p.m_iCurAnalysis, 4);
    // The chart column label joins FName and fmodel with a space, and the value comes from
    // FBUUnitDiff.
    EXPECT_EQ(p.MSChart.DataGrid().ColumnLabel(1), "螺丝 M6");
    EXPECT_EQ(p.MSChart.DataGrid().Value(1, 1), 30.0);
    EXPECT_EQ(dashboard_->MousePointer(), forms::vbDefault);
}

// The list choice made during the switch is taken into its single run. From Monday 2026-03-16,
// "下周" begins on 2026-03-23.
TEST_F(AnalysisPanelTest, ListChoiceDuringATabSwitchStartsNoSecondRun) {
    vb::FixedClock clock(vb::DateSerial(2026, 3, 16));
    dashboard_->Show();
    // Waits until the switch lets the window's events run: the user picks "下周" meanwhile.
    win32::Windows().Post([this] { Panel().cboSJ.SetListIndex(5); });
    Panel().lblWork_Click(3);
    EXPECT_EQ(rpt119_.Created(), 1);
    EXPECT_EQ(rpt138_.Created(), 1);
    EXPECT_EQ(FilterOf(rpt119_)->Get("BDate"), vb::Variant("2026-03-23"));
    EXPECT_FALSE(Panel().m_bSwitching);
}

// The dashboard unloads while queued events run. The run then ends without creating the analysis
// component or showing an error, and the extra reference is released.
TEST_F(AnalysisPanelTest, DashboardUnloadedWhileEventsRunIsKeptAndItsRunEnds) {
    dashboard_->Show();
    long keepers = 0;
    // A re-login among the waiting events unloads the dashboard (and its owner would let it go).
    win32::Windows().Post([&] {
        // Minus one leaves out host_.keeper's own reference, so keepers counts only the other
        // holders during the events.
        keepers = host_.keeper.use_count() - 1;
        dashboard_->Unload();
    });
    Panel().lblWork_Click(4);
    EXPECT_GE(keepers, 1);
    EXPECT_EQ(host_.keeper.use_count(), 1);
    EXPECT_EQ(rpt112_.Created(), 0);
    EXPECT_FALSE(Panel().m_bSwitching);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AnalysisPanelTest, FailingSwitchShowsTheErrorAndLeavesThePanelUsable) {
    // An index beyond the tabs fails on its caption; the switch ends with the error in a box.
    forms::Script().Answer(forms::vbOK);
    // Tabs run from 0 to 4, so index 7 fails. The error shows in a critical box, and m_bSwitching
    // is cleared so the next click works.
    Panel().lblWork_Click(7);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Boxes()[0].title, "翎川提示");
    EXPECT_FALSE(Panel().m_bSwitching);
    Panel().lblWork_Click(4);
    EXPECT_EQ(rpt112_.Created(), 1);
}

// Double-clicking a spread cell zooms picFx to fill picBack's scale area and moves it last in
// picBack's children. Double-clicking picNopic restores it, and double-clicking the chart zooms
// again.
TEST_F(AnalysisPanelTest, DoubleClickZoomsThePanelOverTheDashboardAndBack) {
    AnalysisPanel& p = Panel();
    p.lblWork_Click(3);
    p.fpSpread.DoubleClickCell(1, 1);
    EXPECT_TRUE(p.m_bZoomed);
    EXPECT_EQ(dashboard_->picFx.Left(), 0);
    EXPECT_EQ(dashboard_->picFx.Top(), 0);
    EXPECT_EQ(dashboard_->picFx.Width(), dashboard_->picBack.ScaleWidth());
    EXPECT_EQ(dashboard_->picFx.Height(), dashboard_->picBack.ScaleHeight());
    EXPECT_EQ(dashboard_->picBack.Children().back(), &dashboard_->picFx);
    EXPECT_EQ(p.MSChart.ToolTipText(), "双击缩小");
    p.picNopic.OnDblClick();
    EXPECT_FALSE(p.m_bZoomed);
    // Restoring goes through the host once.
    EXPECT_EQ(host_.restored, 1);
    // The chart tooltip flips between "双击缩小" and "双击放大" with the zoom state.
    EXPECT_EQ(p.MSChart.ToolTipText(), "双击放大");
    p.MSChart.OnDblClick();
    EXPECT_TRUE(p.m_bZoomed);
}

}  // namespace
}  // namespace analysistest
