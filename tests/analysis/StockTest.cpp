// The stock analyses: stock per warehouse from the account set, and slow-moving or short materials.
#include "AnalysisFixture.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;

// Stock analyses read their chart through the panel's data grid; the fake Rpt112 stands in for the
// report component.
class StockAnalyses : public AnalysisTest {
protected:
    std::vector<std::string> ColumnLabels() {
        std::vector<std::string> labels;
        const auto& grid = Panel().MSChart.DataGrid();
        // Grid columns are numbered from 1, up to and including ColumnCount.
        for (int32_t c = 1; c <= grid.ColumnCount(); ++c) labels.push_back(grid.ColumnLabel(c));
        return labels;
    }

    qavtest::FakeComponent rpt112_{"QAVStockRpt.Rpt112"};
};

TEST_F(StockAnalyses, InventoryStatusChartsStockPerWarehouseLargestFirst) {
    // Item 2 is deleted, so its 999 never counts. Warehouse 1 holds 10 plus an empty row in
    // ICInventory and 35 in POInventory, which makes 45. Warehouse 2 holds 40 and the type-503
    // hall holds 20, so the order 45, 40, 20 is expected.
    Main().Execute(
        "insert into t_MeasureUnit (FMeasureUnitID, FNumber, FName, FCoefficient) values (1, 'pcs', '个', 1);"
        "insert into t_ICItem (FItemID, FNumber, FName, FUnitID, FStoreUnitID, FSecUnitID, FDeleted) values "
        "(1, '01.001', '螺丝', 1, 1, 0, 0), (2, '01.002', '旧件', 1, 1, 0, 1);"
        "insert into t_Stock (FItemID, FNumber, FName, FTypeID) values (1, 'CK01', '原料仓', 500), "
        "(2, 'CK02', '成品仓', 500), (3, 'VS01', '展厅', 503);"
        "insert into ICInventory (FItemID, FStockID, FQty, FKFDate, FKFPeriod, FAuxPropID, FSecQty) values "
        "(1, 1, 10, '', 0, 0, 0), (1, 2, 40, '', 0, 0, 0), (2, 1, 999, '', 0, 0, 0), (1, 1, 0, '', 0, 0, 0);"
        "insert into POInventory (FItemID, FStockID, FQty, FStockTypeID) values (1, 3, 20, 503), (1, 1, 35, "
        "500)");
    Panel().lblWork_Click(2);
    EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"原料仓", "成品仓", "展厅"}));
    EXPECT_EQ(Panel().MSChart.DataGrid().Value(1, 1), 45.0);
    EXPECT_TRUE(Panel().MSChart.Visible());
    // This analysis has no period, so its period combo is hidden.
    EXPECT_FALSE(Panel().cboSJ.Visible());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StockAnalyses, InventoryStatusFailureIsShownInABox) {
    // Without the main connection the query fails, and the failure is shown as a critical box with
    // that title.
    startup::Process().g_cnMain.reset();
    forms::Script().Answer(forms::vbOK);
    Panel().lblWork_Click(2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Boxes()[0].title, "翎川提示");
}

TEST_F(StockAnalyses, OverstockAndShortageAskTheReportInTheirOrder) {
    // The FSumSort 101 subtotal must be skipped. Each label joins name and model with a space.
    Returns(rpt112_, [] {
        return Rows({{"FName", ado::adVarWChar},
                     {"fmodel", ado::adVarWChar},
                     {"FBUUnitDiff", ado::adDouble},
                     {"FSumSort", ado::adInteger}},
                    {{"螺丝", "M6", 30.0, 0}, {"小计", "", 50.0, 101}, {"螺母", "M8", 20.0, 0}});
    });
    Panel().lblWork_Click(4);
    auto filter = FilterOf(rpt112_);
    EXPECT_EQ(filter->Keys(), (std::vector<std::string>{"OK", "BItemNumber", "EItemNumber", "BStockNumber",
                                                        "EStockNumber", "AType", "ShowDisableItem", "Orderby",
                                                        "DataRightFrom", "DataRightWhere", "ItemFrom",
                                                        "ItemWhere", "LongNumber", "ShowVirtual"}));
    // Overstock asks for AType 1, largest difference first.
    EXPECT_EQ(filter->Get("AType"), vb::Integer(1));
    EXPECT_EQ(filter->Get("Orderby"), vb::Variant(" FBUUnitDiff DESC "));
    EXPECT_EQ(filter->Get("ShowDisableItem"), vb::Integer(0));
    EXPECT_EQ(filter->Get("LongNumber"), vb::Variant(true));
    EXPECT_EQ(filter->Get("ShowVirtual"), vb::Integer(1));
    EXPECT_EQ(rpt112_->ValueOf("RptID"), vb::Integer(112));
    EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"螺丝 M6", "螺母 M8"}));
    EXPECT_EQ(Panel().MSChart.Plot().Axis(controls::AxisCategory).AxisTitle().Text, "物料");

    // Changing the grouping without m_bSwitching queries again: shortage asks for AType 2 in
    // ascending order.
    Panel().cboDX.SetListIndex(1);
    filter = FilterOf(rpt112_);
    EXPECT_EQ(filter->Get("AType"), vb::Integer(2));
    EXPECT_EQ(filter->Get("Orderby"), vb::Variant(" FBUUnitDiff ASC "));
}

TEST_F(StockAnalyses, NoRecordsetKeepsTheChart) {
    Returns(rpt112_, [] {
        return Rows({{"FName", ado::adVarWChar},
                     {"fmodel", ado::adVarWChar},
                     {"FBUUnitDiff", ado::adDouble},
                     {"FSumSort", ado::adInteger}},
                    {{"螺丝", "", 3.0, 0}});
    });
    Panel().lblWork_Click(4);
    // A null recordset leaves the earlier chart, including the trailing space left by the empty
    // model.
    Returns(rpt112_, ado::RecordsetPtr());
    Panel().imgSearch_Click();
    EXPECT_EQ(ColumnLabels(), std::vector<std::string>{"螺丝 "});
    // A creation failure shows its description in a box, and the chart stays visible.
    rpt112_.FailsToCreate(vb::Error(429, "", "ActiveX 部件不能创建对象"));
    forms::Script().Answer(forms::vbOK);
    Panel().imgSearch_Click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "ActiveX 部件不能创建对象");
    EXPECT_TRUE(Panel().MSChart.Visible());
}

}  // namespace
}  // namespace analysistest
