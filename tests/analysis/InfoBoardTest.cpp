// The information board and the order-execution analysis: report filters, total rows, cells and failures.
#include "AnalysisFixture.h"
#include "runtime/Clock.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

ado::RecordsetPtr Totals(std::vector<std::string> fields, std::vector<vb::Variant> total, int32_t marker) {
    std::vector<ado::Column> columns = {{"FSumSort", ado::adInteger}};
    for (auto& f : fields) columns.push_back({f, ado::adDouble});
    ado::Row detail = {vb::Long(0)};
    ado::Row sum = {vb::Long(marker)};
    // total needs at least as many entries as fields, since total[i] is read for each field index.
    for (size_t i = 0; i < fields.size(); ++i) {
        // Every detail value is 1.0, so a board cell showing 1.00 would mean the detail row was
        // read instead of the total row.
        detail.emplace_back(1.0);
        sum.push_back(total[i]);
    }
    return Rows(std::move(columns), {detail, sum});
}

// The fixture stands in for four components. data_ answers the two GetRpt13x calls, and rpt119_,
// rpt138_ and rpt171_ each return a fixed totals recordset. The receivables_ flag decides whether
// GetRpt131Data gives a recordset or a null.
class InfoBoard : public AnalysisTest {
protected:
    InfoBoard() {
        // The lambda reads receivables_ at call time, so a test can clear the flag after
        // construction and the next refresh sees a null result.
        data_->Runs("GetRpt131Data", [this](com::Args&) {
            // The Null total for FRemainAmount checks that a Null figure is written as 0.00 rather
            // than failing.
            return receivables_
                       ? vb::Variant(Totals({"FReceiveAmount", "FRemainAmount"}, {1234.567, vb::Null}, 102))
                       : vb::Variant(nullptr);
        });
        data_->Runs("GetRpt132Data", [](com::Args&) {
            return vb::Variant(Totals({"FPayAmount", "FRemainAmount"}, {80.0, 90.004}, 102));
        });
        // rpt119_ totals 10/4/6 fill rows 2 to 4 of grid 1, and rpt138_ totals 7/7/0 fill rows 7
        // to 9.
        Returns(rpt119_, [] {
            return Totals({"FOrderQty", "FCommitQty", "FUnCommitQty"}, {10.0, 4.0, 6.0}, 101);
        });
        Returns(rpt138_, [] {
            return Totals({"FOrderQty", "FCommitQty", "FUnCommitQty"}, {7.0, 7.0, 0.0}, 101);
        });
        // The eight stock totals map in order onto rows 1 to 4 and 6 to 9 of grid 2, with row 5
        // skipped.
        Returns(rpt171_, [] {
            return Totals(
                {"FCurDayInQtyBuy", "FCurDayInAmountBuy", "FCurDayInQtySum", "FCurDayInAmountSum",
                 "FCurDayOutQtySale", "FCurDayOutAmountSale", "FCurDayOutQtySum", "FCurDayOutAmountSum"},
                {1.0, 2.0, 3.0, 4.0, 6.0, 7.0, 8.0, 9.0}, 101);
        });
    }

    // Figures sit in column 2 of grids 0 and 1 and in column 3 of grid 2.
    std::string Cell(int grid, int32_t col, int32_t row) { return Panel().fpGrid[grid].GetText(col, row); }

    // Today is fixed at 2026-03-20, the date every board filter below is expected to carry.
    vb::FixedClock clock_{vb::DateSerial(2026, 3, 20)};
    // While true, GetRpt131Data returns a recordset; clearing it makes the call return null.
    bool receivables_ = true;
    qavtest::FakeComponent data_{"QAVMYWARAPRpt.Data"};
    qavtest::FakeComponent rpt119_{"QAVPurchaseRpt.Rpt119"};
    qavtest::FakeComponent rpt138_{"QAVSaleRpt.Rpt138"};
    qavtest::FakeComponent rpt171_{"QAVStockRpt.Rpt171"};
};

// One refresh reads all five sources and writes every figure with two decimals.
TEST_F(InfoBoard, TotalsOfTodayFillTheThreeGrids) {
    Panel().RefreshInfoBoard();
    // 1234.567 is rounded to two places and grouped by thousands: "1,234.57".
    EXPECT_EQ(Cell(0, 2, 1), "1,234.57");
    EXPECT_EQ(Cell(0, 2, 2), "0.00");  // Null
    EXPECT_EQ(Cell(0, 2, 3), "");      // the separator row is not written
    EXPECT_EQ(Cell(0, 2, 4), "80.00");
    // 90.004 rounds down to 90.00.
    EXPECT_EQ(Cell(0, 2, 5), "90.00");
    const std::vector<std::pair<int32_t, std::string>> orders = {{2, "10.00"}, {3, "4.00"}, {4, "6.00"},
                                                                 {7, "7.00"},  {8, "7.00"}, {9, "0.00"}};
    for (const auto& [row, text] : orders) EXPECT_EQ(Cell(1, 2, row), text) << row;
    // Row 1 of grid 1 is not written; the purchase figures start at row 2.
    EXPECT_EQ(Cell(1, 2, 1), "");
    const std::vector<std::pair<int32_t, std::string>> stock = {{1, "1.00"}, {2, "2.00"}, {3, "3.00"},
                                                                {4, "4.00"}, {6, "6.00"}, {7, "7.00"},
                                                                {8, "8.00"}, {9, "9.00"}};
    for (const auto& [row, text] : stock) EXPECT_EQ(Cell(2, 3, row), text) << row;
    EXPECT_EQ(Cell(2, 3, 5), "");
    // BoardFigure rounds numerically as well: 1234.567 gives 1234.57.
    EXPECT_EQ(analysis::BoardFigure(1234.567), 1234.57);
    // No message box is shown when every source answers.
    EXPECT_TRUE(Boxes().empty());
}

// The board always asks for today's figures: neither the tab nor the period chosen in the panel
// reaches its filters.
TEST_F(InfoBoard, BoardAsksForTodayWhateverThePanelShows) {
    // With m_bSwitching set, filling the filters and picking a period list index run no analysis.
    Panel().m_bSwitching = true;
    Panel().SetAnalysisFilters(3);
    Panel().cboSJ.SetListIndex(9);  // 上年
    Panel().RefreshInfoBoard();
    for (auto* report : {&rpt119_, &rpt138_, &rpt171_}) {
        const auto filter = FilterOf(*report);
        // The dates travel as yyyy-mm-dd strings, with the begin and end dates both set to today.
        EXPECT_EQ(filter->Get("BDate"), vb::Variant("2026-03-20"));
        EXPECT_EQ(filter->Get("EDate"), vb::Variant("2026-03-20"));
    }
    // GetRpt131Data receives its filter dictionary as the second argument. CurrencyID is the
    // string "0", not a number.
    const auto receivables =
        std::dynamic_pointer_cast<zpl::Dictionary>(data_->CallsTo("GetRpt131Data")[0].args[1].asObject());
    EXPECT_EQ(receivables->Get("CurrencyID"), vb::Variant("0"));
    EXPECT_EQ(receivables->Get("BDate"), vb::Variant("2026-03-20"));
}

// Each report component gets a dictionary whose keys must appear in exactly this order.
TEST_F(InfoBoard, ReportFiltersHoldTheirKeysInOrder) {
    Panel().RefreshInfoBoard();
    EXPECT_EQ(FilterOf(rpt119_)->Keys(), (std::vector<std::string>{"BDate",
                                                                   "EDate",
                                                                   "OK",
                                                                   "Mode",
                                                                   "ItemClassNumber",
                                                                   "ItemClassID",
                                                                   "BEmp",
                                                                   "EEmp",
                                                                   "BItemNumber",
                                                                   "EItemNumber",
                                                                   "BBillNo",
                                                                   "EBillNo",
                                                                   "BDept",
                                                                   "EDept",
                                                                   "BSupplyNumber",
                                                                   "ESupplyNumber",
                                                                   "BBranchNumber",
                                                                   "EBranchNumber",
                                                                   "GroupBy",
                                                                   "OnlyShowSum",
                                                                   "BLevel",
                                                                   "ELevel",
                                                                   "SumMode",
                                                                   "SumField",
                                                                   "CheckState",
                                                                   "CheckClose",
                                                                   "OrderType",
                                                                   "OrderTypeName",
                                                                   "bLongNumber",
                                                                   "DataRightFrom",
                                                                   "DataRightWhere"}));
    // The purchase report gets OrderType -1 as an Integer variant, while the sales report gets
    // 20302.
    EXPECT_EQ(FilterOf(rpt119_)->Get("OrderType"), vb::Integer(-1));
    EXPECT_EQ(FilterOf(rpt138_)->Keys(),
              (std::vector<std::string>{"BDate",          "EDate",       "OK",           "BItemNumber",
                                        "EItemNumber",    "BCustNumber", "ECustNumber",  "BCompanyNumber",
                                        "ECompanyNumber", "BDept",       "EDept",        "BEmp",
                                        "EEmp",           "BBillNo",     "EBillNo",      "GroupBy",
                                        "OnlyShowSum",    "BLevel",      "ELevel",       "SumMode",
                                        "SumName",        "SaleType",    "SaleTypeName", "OrderType",
                                        "OrderTypeName",  "SumField",    "CheckState",   "CloseState"}));
    EXPECT_EQ(FilterOf(rpt138_)->Get("OrderType"), vb::Integer(20302));
    EXPECT_EQ(FilterOf(rpt138_)->Get("SumName"), vb::Variant("物料类别"));
    EXPECT_EQ(FilterOf(rpt171_)->Keys(), (std::vector<std::string>{"OK",
                                                                   "BDate",
                                                                   "EDate",
                                                                   "BItemNumber",
                                                                   "EItemNumber",
                                                                   "BBatchNo",
                                                                   "EBatchNo",
                                                                   "BStockNumber",
                                                                   "EStockNumber",
                                                                   "BSPNumber",
                                                                   "ESPNumber",
                                                                   "SortByLevelNumber",
                                                                   "ShowAdjustBill",
                                                                   "GroupBy",
                                                                   "OnlyShowSum",
                                                                   "BLevel",
                                                                   "ELevel",
                                                                   "SumMode",
                                                                   "Hide",
                                                                   "ShowVirtual",
                                                                   "SumField",
                                                                   "CheckState",
                                                                   "ShowHappened"}));
    // SumField is a nested dictionary with the same five keys, in the same order, for all three
    // reports.
    for (auto* report : {&rpt119_, &rpt138_, &rpt171_}) {
        const auto sumField =
            std::dynamic_pointer_cast<zpl::Dictionary>(FilterOf(*report)->Get("SumField").asObject());
        EXPECT_EQ(sumField->Keys(), (std::vector<std::string>{"FPropID", "FSQLColumnName", "FSrcTable",
                                                              "FSrcField", "FDisplayField"}));
    }
    // The stock report also has its ExtFirter property set to 171.
    EXPECT_EQ(rpt171_->ValueOf("ExtFirter"), vb::Integer(171));
}

// The first refresh fills the board. The second runs against changed sources, so each cell shows
// whether it was rewritten, zeroed or left as it was.
TEST_F(InfoBoard, MissingTotalsWriteZerosAndAFailingReportStopsOnlyItself) {
    Panel().RefreshInfoBoard();
    // GetRpt131Data now returns null, so the receivables row is written as 0.00.
    receivables_ = false;
    // With marker 0 this recordset has no total row.
    Returns(rpt138_, [] { return Totals({"FOrderQty", "FCommitQty", "FUnCommitQty"}, {1.0, 1.0, 1.0}, 0); });
    Returns(rpt171_, ado::RecordsetPtr());
    // Only the purchase report fails. Its error text appears in one box, and the other sources
    // still refresh.
    rpt119_->Raises("GetReportData", vb::Error(5, "Rpt119", "采购订单执行情况表出错"));
    // The queued answer closes the one expected box.
    forms::Script().Answer(forms::vbOK);
    Panel().RefreshInfoBoard();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "采购订单执行情况表出错");
    EXPECT_EQ(Cell(0, 2, 1), "0.00");   // no receivables recordset
    EXPECT_EQ(Cell(0, 2, 4), "80.00");  // the payables still came
    // The failing report leaves its cells with the values from the first refresh instead of
    // zeroing them.
    EXPECT_EQ(Cell(1, 2, 2), "10.00");  // purchase rows as they were
    EXPECT_EQ(Cell(1, 2, 7), "0.00");   // no total row
    EXPECT_EQ(Cell(2, 3, 9), "0.00");   // no recordset
}

// Clicking tab 3 runs the order-execution analysis into fpSpread for the chosen period. The board
// grids stay untouched.
TEST_F(InfoBoard, OrderExecutionAnalysisFillsTheGridForThePeriod) {
    Panel().lblWork_Click(3);
    // Outside a tab switch, a new list index reruns the analysis at once. With today 2026-03-20,
    // index 7 spans 2026-03-01 to 2026-03-20.
    Panel().cboSJ.SetListIndex(7);  // 本月
    EXPECT_EQ(FilterOf(rpt119_)->Get("BDate"), vb::Variant("2026-03-01"));
    EXPECT_EQ(FilterOf(rpt138_)->Get("EDate"), vb::Variant("2026-03-20"));
    // fpSpread columns 1 to 3 take the order, commit and uncommitted quantities. Row 3 holds the
    // purchase totals (10, 4, 6) and row 6 the sales totals (7, 7, 0).
    EXPECT_EQ(Panel().fpSpread.GetText(1, 3), "10.00");
    EXPECT_EQ(Panel().fpSpread.GetText(3, 3), "6.00");
    EXPECT_EQ(Panel().fpSpread.GetText(2, 6), "7.00");
    EXPECT_EQ(Panel().fpSpread.GetText(1, 2), "签订");
    EXPECT_EQ(Cell(1, 2, 2), "");  // the board is left alone

    // Each of the two reports reports its own failure.
    rpt119_->Raises("GetReportData", vb::Error(5, "Rpt119", "采购出错"));
    // Both reports fail. The sales report still runs after the purchase one fails, and each error
    // gets its own box, purchase first.
    rpt138_->Raises("GetReportData", vb::Error(5, "Rpt138", "销售出错"));
    // Two answers are queued, one for each box.
    forms::Script().Answer(forms::vbOK);
    forms::Script().Answer(forms::vbOK);
    // The query button reruns the current analysis, so both failing reports are called.
    Panel().imgSearch_Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].prompt, "采购出错");
    EXPECT_EQ(Boxes()[1].prompt, "销售出错");
}

}  // namespace
}  // namespace analysistest
