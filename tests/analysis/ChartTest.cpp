// The analysis chart: how many records, their labels, values and colours, and the empty-data caption.
#include "AnalysisFixture.h"

namespace analysistest {
namespace {

using analysis::AnalysisPanel;
using controls::chart::DataGrid;

// Fixture for feeding FillAnalysisChart hand-made recordsets and reading back what the chart
// shows: its grid labels, values and series fill colours.
class AnalysisChart : public AnalysisTest {
protected:
    // Records named "<prefix>1".. with the value 100·(count − i), largest first as the callers sort them.
    static ado::RecordsetPtr Ranked(std::vector<std::string> nameFields, const std::string& valueField,
                                    int count, const std::string& prefix = "物料") {
        // Name fields are wide-text columns and the value field is a double, matching the kinds
        // the chart reads for labels and bar heights.
        std::vector<ado::Column> columns;
        for (const auto& f : nameFields) columns.push_back({f, ado::adVarWChar});
        columns.push_back({valueField, ado::adDouble});
        std::vector<ado::Row> rows;
        for (int i = 1; i <= count; ++i) {
            ado::Row row;
            // The first name field gets the prefix with the rank and any later field gets "M" with
            // the rank, so two fields give "物料1" and "M1", which the chart joins as "物料1 M1".
            for (size_t f = 0; f < nameFields.size(); ++f)
                row.emplace_back(f == 0 ? prefix + std::to_string(i) : "M" + std::to_string(i));
            // With count 8, record 1 gets 800.5 and record 5 gets 400.5, the two values the
            // gross-profit test reads back; the .5 shows the chart keeps fractions.
            row.emplace_back(100.0 * (count - i + 1) + 0.5);
            rows.push_back(std::move(row));
        }
        return Rows(std::move(columns), std::move(rows));
    }

    std::vector<std::string> ColumnLabels() {
        std::vector<std::string> labels;
        const DataGrid& grid = Panel().MSChart.DataGrid();
        // Grid columns and rows are numbered from 1, so the loops run up to and including the
        // count.
        for (int32_t c = 1; c <= grid.ColumnCount(); ++c) labels.push_back(grid.ColumnLabel(c));
        return labels;
    }
    std::vector<std::string> RowLabels() {
        std::vector<std::string> labels;
        const DataGrid& grid = Panel().MSChart.DataGrid();
        for (int32_t r = 1; r <= grid.RowCount(); ++r) labels.push_back(grid.RowLabel(r));
        return labels;
    }
    win32::COLORREF SeriesColour(int32_t series) {
        // When the series has no fill colour of its own, this returns 0xFFFFFFFF, which no RGB
        // value can equal; the inventory test relies on that.
        return Panel().MSChart.Plot().SeriesCollection().Item(series).AllPoints().Brush().FillColor().Or(
            0xFFFFFFFFu);
    }
};

TEST_F(AnalysisChart, GrossProfitChartsTheFiveLargestAsColouredBarsOfOneCategory) {
    AnalysisPanel& p = Panel();
    // The chart is hidden first, so the Visible check below proves the fill made it visible again.
    p.MSChart.SetVisible(false);
    // Eight records are passed but only five may be charted: each becomes its own column in a
    // single row, so each gets its own series colour.
    p.FillAnalysisChart(Ranked({"FName", "fmodel"}, "FProfit", 8), 0, 0);
    const DataGrid& grid = p.MSChart.DataGrid();
    EXPECT_TRUE(p.MSChart.Visible());
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.RowLabel(1), "");
    EXPECT_EQ(ColumnLabels(),
              (std::vector<std::string>{"物料1 M1", "物料2 M2", "物料3 M3", "物料4 M4", "物料5 M5"}));
    EXPECT_EQ(grid.Value(1, 1), 800.5);
    EXPECT_EQ(grid.Value(1, 5), 400.5);
    const std::vector<win32::COLORREF> colours = {win32::RGB(254, 203, 0), win32::RGB(90, 138, 205),
                                                  win32::RGB(3, 37, 105), win32::RGB(208, 0, 0),
                                                  win32::RGB(71, 194, 0)};
    // Series s must carry colours[s - 1], the five fixed colours in order.
    for (int32_t s = 1; s <= 5; ++s) EXPECT_EQ(SeriesColour(s), colours[static_cast<size_t>(s - 1)]);
    auto& plot = p.MSChart.Plot();
    EXPECT_EQ(plot.BarGap, 0.5);
    EXPECT_EQ(plot.Axis(controls::AxisValue).AxisTitle().Text, "金额");
    EXPECT_EQ(plot.Axis(controls::AxisCategory).AxisTitle().Text, "物料");
    EXPECT_EQ(plot.Axis(controls::AxisValue).AxisGrid().MajorPen().Style, controls::PenDot);
    EXPECT_TRUE(p.MSChart.ShowLegend);
    // Only series 3 is checked for its label placement, number format and font colour.
    const auto& label = plot.SeriesCollection().Item(3).AllPoints().DataPointLabel();
    EXPECT_EQ(label.LocationType, controls::LabelOutside);
    EXPECT_EQ(label.ValueFormat, "#,##0.00");
    EXPECT_EQ(label.VtFont().VtColor().Or(0), win32::RGB(34, 43, 144));
}

TEST_F(AnalysisChart, LabelsFollowTheGroupingWithoutSubtotalMarkers) {
    struct Case {
        int16_t group;
        const char* field;
        const char* axis;
    };
    // Groups 1 to 3 each name their own label field and category-axis title; each case refills the
    // same panel.
    for (const Case& c :
         {Case{1, "FProp01Name", "客户"}, Case{2, "FProp07Name", "部门"}, Case{3, "FProp08Name", "业务员"}}) {
        SCOPED_TRACE(c.field);
        Panel().FillAnalysisChart(Rows({{c.field, ado::adVarWChar}, {"FProfit", ado::adDouble}},
                                       {{"华东(小计)", 3.0}, {"小计华北", 2.0}, {vb::Null, 1.0}}),
                                  0, c.group);
        EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"华东", "华北", ""}));
        EXPECT_EQ(Panel().MSChart.Plot().Axis(controls::AxisCategory).AxisTitle().Text, c.axis);
    }
}

TEST_F(AnalysisChart, ReceiptsAndPaymentsChartThreePartnersWithDueAndPaidBars) {
    AnalysisPanel& p = Panel();
    // m_iCurAnalysis is set to 1 as well as passing 1 to the fill, matching the
    // receipts-and-payments analysis.
    p.m_iCurAnalysis = 1;
    auto rs = Rows(
        {{"FCustName", ado::adVarWChar}, {"FAmountFor", ado::adDouble}, {"FReceiveAmountFor", ado::adDouble}},
        {{"上海申华机电设备有限公司", 500.0, 400.0},
         {"五个字公司", 300.0, 200.0},
         {"小计", 9.0, 8.0},
         {"甲", 1.0, 1.0},
         {"乙", 1.0, 1.0}});
    // Five records, but only three rows are charted. The bare "小计" name loses its marker and shows
    // as "", while 甲 and 乙 fall outside the chart.
    p.FillAnalysisChart(rs, 1, 0);
    const DataGrid& grid = p.MSChart.DataGrid();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"应收", "实收"}));
    // The twelve-character name is cut to its first three characters plus "..", while the
    // five-character name stays whole.
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"上海申..", "五个字公司", ""}));
    // m_asChartNames keeps the full names, which the double click below switches the row labels
    // to.
    EXPECT_EQ(p.m_asChartNames, (std::vector<std::string>{"上海申华机电设备有限公司", "五个字公司", ""}));
    EXPECT_EQ(grid.Value(1, 1), 500.0);
    EXPECT_EQ(grid.Value(1, 2), 400.0);
    EXPECT_EQ(grid.Value(2, 2), 200.0);
    EXPECT_EQ(p.MSChart.Plot().BarGap, 0);
    EXPECT_EQ(p.MSChart.Plot().Axis(controls::AxisCategory).AxisTitle().Text, "");
    EXPECT_EQ(SeriesColour(1), win32::RGB(254, 203, 0));
    EXPECT_EQ(SeriesColour(2), win32::RGB(90, 138, 205));

    // Each double click toggles between full and shortened row labels, so two clicks return to the
    // start.
    p.MSChart.OnDblClick();  // zoomed: full names
    EXPECT_EQ(RowLabels()[0], "上海申华机电设备有限公司");
    p.MSChart.OnDblClick();
    EXPECT_EQ(RowLabels()[0], "上海申..");

    p.FillAnalysisChart(Rows({{"FSupplyName", ado::adVarWChar},
                              {"FAmountFor", ado::adDouble},
                              {"FPayAmountFor", ado::adDouble}},
                             {{"供应商甲", 70.0, 60.0}}),
                        1, 1);
    EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"应付", "实付"}));
    EXPECT_EQ(RowLabels(), std::vector<std::string>{"供应商甲"});
    // grid is a reference to the panel's own grid, so it shows the refilled data.
    EXPECT_EQ(grid.Value(1, 2), 60.0);
}

TEST_F(AnalysisChart, InventoryChartsSevenWarehousesTheLastTwoInTheChartsOwnColours) {
    // Ten warehouses are passed and seven charted. Per the test name, series 6 and 7 fall back to
    // the chart's own colours, so they have no fill colour set here.
    Panel().FillAnalysisChart(Ranked({"Fstockname"}, "sumQty", 10, "仓"), 2, 0);
    EXPECT_EQ(Panel().MSChart.DataGrid().ColumnCount(), 7);
    EXPECT_EQ(ColumnLabels().back(), "仓7");
    EXPECT_EQ(Panel().MSChart.Plot().Axis(controls::AxisCategory).AxisTitle().Text, "仓库");
    EXPECT_EQ(Panel().MSChart.Plot().Axis(controls::AxisValue).AxisTitle().Text, "数量");
    EXPECT_EQ(SeriesColour(6), 0xFFFFFFFFu);
    EXPECT_EQ(SeriesColour(7), 0xFFFFFFFFu);
}

TEST_F(AnalysisChart, ResultBeyondASixteenBitCountStillChartsItsFirstRecords) {
    // 40000 records exceed 32767, the largest 16-bit signed count; the chart must still show the
    // first seven and raise no message box.
    Panel().FillAnalysisChart(Ranked({"Fstockname"}, "sumQty", 40000, "仓"), 2, 0);
    EXPECT_TRUE(Panel().MSChart.Visible());
    EXPECT_EQ(ColumnLabels(), (std::vector<std::string>{"仓1", "仓2", "仓3", "仓4", "仓5", "仓6", "仓7"}));
    EXPECT_TRUE(forms::Script().Boxes().empty());
}

TEST_F(AnalysisChart, EmptyResultHidesTheChartAndShowsTheCaption) {
    AnalysisPanel& p = Panel();
    // Kind 4 is filled once with two records, so the chart is visible before the empty fill.
    p.FillAnalysisChart(Ranked({"FName", "fmodel"}, "FBUUnitDiff", 2), 4, 0);
    ASSERT_TRUE(p.MSChart.Visible());
    // Zero records hide the chart and show picNopic in its place.
    p.FillAnalysisChart(Ranked({"FName", "fmodel"}, "FBUUnitDiff", 0), 4, 0);
    EXPECT_FALSE(p.MSChart.Visible());
    EXPECT_TRUE(p.picNopic.Visible());
    p.FillAnalysisChart(nullptr, 4, 0);  // no recordset: nothing changes
    EXPECT_FALSE(p.MSChart.Visible());
}

TEST_F(AnalysisChart, UnreadableFieldsLeaveGapsAndTheChartStillShows) {
    // No model column and a Null value: labels and values that cannot be read stay empty.
    Panel().FillAnalysisChart(Rows({{"FName", ado::adVarWChar}, {"FBUUnitDiff", ado::adDouble}},
                                   {{"螺丝", vb::Null}, {"螺母", 12.0}}),
                              4, 1);
    EXPECT_TRUE(Panel().MSChart.Visible());
    EXPECT_EQ(Panel().MSChart.DataGrid().ColumnCount(), 2);
    EXPECT_EQ(Panel().MSChart.DataGrid().Value(1, 1), std::nullopt);
    EXPECT_EQ(Panel().MSChart.DataGrid().Value(1, 2), 12.0);
}

}  // namespace
}  // namespace analysistest
