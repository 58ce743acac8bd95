// The bar chart of the analyses: the first records of a result laid into the chart, coloured and labelled.
#include "analysis/AnalysisPanel.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/modFunction.h"

namespace analysis {

namespace {

// Fill colours of the first five series.
constexpr std::array<win32::COLORREF, 5> kSeriesColours = {win32::RGB(254, 203, 0), win32::RGB(90, 138, 205),
                                                           win32::RGB(3, 37, 105), win32::RGB(208, 0, 0),
                                                           win32::RGB(71, 194, 0)};

// A field as text: Null or empty gives "".
std::string FieldText(ado::Recordset& rs, const char* field) {
    return vb::CStr(modFunction::NzValue(rs.Fields()[field].Value()));
}

// Subtotal markers do not belong in a label.
std::string WithoutSubtotal(std::string text) {
    // Most labels carry no marker at all.
    if (text.find("小计") == std::string::npos) return text;
    text = vb::Replace(text, "(小计)", "");
    return vb::Replace(text, "小计", "");
}

std::string NameAndModel(ado::Recordset& rs) {
    return FieldText(rs, "FName") + " " + FieldText(rs, "fmodel");
}

// The label of the current record in the one-row layouts.
std::string ColumnLabel(ado::Recordset& rs, int16_t analysisIndex, int16_t groupIndex) {
    if (analysisIndex == kInventoryStatus) return WithoutSubtotal(FieldText(rs, "Fstockname"));
    if (analysisIndex == kGrossProfit) {
        switch (groupIndex) {
            case 1:
                return WithoutSubtotal(FieldText(rs, "FProp01Name"));
            case 2:
                return WithoutSubtotal(FieldText(rs, "FProp07Name"));
            case 3:
                return WithoutSubtotal(FieldText(rs, "FProp08Name"));
            default:
                break;
        }
    }
    return WithoutSubtotal(NameAndModel(rs));
}

// The value charted for a record of the one-row layouts.
const char* ValueField(int16_t analysisIndex) {
    switch (analysisIndex) {
        case kGrossProfit:
            return "FProfit";
        case kInventoryStatus:
            return "sumQty";
        default:
            return "FBUUnitDiff";
    }
}

// How many records an analysis charts. The cap comes before the 16-bit count, so that a result of more
// records than that count holds still charts its first few instead of failing.
int16_t ChartedCount(const ado::Recordset& rs, int16_t analysisIndex) {
    const int32_t count = rs.RecordCount();
    switch (analysisIndex) {
        case kGrossProfit:
        case kSlowShortage:
            return vb::CInt(std::min<int32_t>(count, 5));
        case kReceiptPayment:
            return vb::CInt(std::min<int32_t>(count, 3));
        case kInventoryStatus:
            return vb::CInt(std::min<int32_t>(count, 7));
        default:
            return vb::CInt(count);
    }
}

}  // namespace

void AnalysisPanel::FillAnalysisChart(const ado::RecordsetPtr& rs, int16_t analysisIndex,
                                      int16_t groupIndex) {
    if (!rs) return;
    if (rs->Eof()) {
        MSChart.SetVisible(false);
        picNopic.SetVisible(true);
        picNopic.ZOrder(0);
        return;
    }
    const int16_t n = ChartedCount(*rs, analysisIndex);
    const bool arap = analysisIndex == kReceiptPayment;
    const bool customers = groupIndex == -1 || groupIndex == 0;

    // Preparation, with the chart hidden so that it is drawn once at the end.
    MSChart.SetVisible(false);
    MSChart.ShowLegend = true;
    MSChart.chartType = controls::ChartBar2D;
    MSChart.Legend().Location().LocationType = controls::LegendRight;
    MSChart.Backdrop().Frame().FrameColor().Set(43, 45, 1);
    MSChart.Backdrop().Fill().Style = controls::FillBrush;
    auto& plot = MSChart.Plot();
    auto& valueAxis = plot.Axis(controls::AxisValue);
    auto& categoryAxis = plot.Axis(controls::AxisCategory);
    valueAxis.ValueScale().Auto = true;
    valueAxis.AxisGrid().MajorPen().Style = controls::PenDot;
    categoryAxis.AxisGrid().MajorPen().VtColor().Set(192, 200, 202);
    valueAxis.AxisGrid().MajorPen().VtColor().Set(192, 200, 202);
    plot.BarGap = arap ? 0 : 0.5;
    plot.AngleUnit = 0;
    categoryAxis.AxisScale().Hide = false;
    plot.Axis(controls::AxisSecondValue).AxisScale().Hide = true;
    valueAxis.AxisTitle().TextLayout().Orientation = controls::TextHorizontal;
    categoryAxis.AxisTitle().TextLayout().HorzAlignment = controls::AlignRight;
    valueAxis.AxisTitle().VtFont().Size = 9;
    categoryAxis.AxisTitle().VtFont().Size = 9;
    categoryAxis.AxisTitle().Visible = true;
    switch (analysisIndex) {
        case kGrossProfit: {
            valueAxis.AxisTitle().Text = "金额";
            static constexpr std::array<const char*, 4> kGroupings = {"物料", "客户", "部门", "业务员"};
            if (groupIndex >= -1 && groupIndex <= 3)
                categoryAxis.AxisTitle().Text =
                    kGroupings[static_cast<size_t>(std::max<int16_t>(groupIndex, 0))];
            break;
        }
        case kReceiptPayment:
            valueAxis.AxisTitle().Text = "金额";
            break;
        case kInventoryStatus:
            valueAxis.AxisTitle().Text = "数量";
            categoryAxis.AxisTitle().Text = "仓库";
            break;
        case kSlowShortage:
            valueAxis.AxisTitle().Text = "数量";
            categoryAxis.AxisTitle().Text = "物料";
            break;
        default:
            break;
    }

    // From here on a failing step leaves its part of the chart as it was and the fill goes on.
    auto& grid = MSChart.DataGrid();
    vb::Step([&] { rs->MoveFirst(); });
    if (!arap) {
        vb::Step([&] { grid.SetRowCount(1); });
        vb::Step([&] { grid.SetColumnCount(n); });
        vb::Step([&] { grid.SetRowLabel(1, 1, ""); });
        for (int32_t c = 1; c <= grid.ColumnCount(); ++c) {
            vb::Step([&] { grid.SetColumnLabel(c, 1, ColumnLabel(*rs, analysisIndex, groupIndex)); });
            vb::Step([&] { rs->MoveNext(); });
        }
    } else {
        vb::Step([&] { grid.SetRowCount(n); });
        vb::Step([&] { grid.SetColumnCount(2); });
        m_asChartNames.assign(static_cast<size_t>(std::max<int16_t>(n, 0)), std::string());
        categoryAxis.AxisTitle().Text.clear();
        for (int32_t r = 1; r <= grid.RowCount() && r <= n; ++r) {
            vb::Step([&] {
                if (customers)
                    m_asChartNames[static_cast<size_t>(r - 1)] = WithoutSubtotal(FieldText(*rs, "FCustName"));
                if (groupIndex == 1)
                    m_asChartNames[static_cast<size_t>(r - 1)] =
                        WithoutSubtotal(FieldText(*rs, "FSupplyName"));
            });
            vb::Step([&] { rs->MoveNext(); });
        }
        SetChartRowLabels();
        vb::Step([&] {
            if (customers) {
                grid.SetColumnLabel(1, 1, "应收");
                grid.SetColumnLabel(2, 1, "实收");
            } else if (groupIndex == 1) {
                grid.SetColumnLabel(1, 1, "应付");
                grid.SetColumnLabel(2, 1, "实付");
            }
        });
    }

    // The values.
    vb::Step([&] { rs->MoveFirst(); });
    const char* paidField = customers ? "FReceiveAmountFor" : "FPayAmountFor";
    for (int32_t i = 1; i <= n; ++i) {
        if (!arap) {
            vb::Step([&] { MSChart.SetRow(1); });
            vb::Step([&] { MSChart.SetColumn(i); });
            vb::Step([&] { MSChart.SetData(FieldText(*rs, ValueField(analysisIndex))); });
        } else {
            vb::Step([&] { MSChart.SetRow(i); });
            vb::Step([&] { MSChart.SetColumn(1); });
            vb::Step([&] { MSChart.SetData(FieldText(*rs, "FAmountFor")); });
            vb::Step([&] { MSChart.SetColumn(2); });
            vb::Step([&] { MSChart.SetData(FieldText(*rs, paidField)); });
        }
        vb::Step([&] { rs->MoveNext(); });
    }

    // Colours: one per bar in the one-row layouts, due and paid in the receipts and payments chart.
    auto& series = plot.SeriesCollection();
    const int32_t coloured = arap ? 2 : n;
    for (int32_t i = 1; i <= coloured && i <= static_cast<int32_t>(kSeriesColours.size()); ++i)
        vb::Step([&] {
            series.Item(i).DataPoints(-1).Brush().FillColor().Set(kSeriesColours[static_cast<size_t>(i - 1)]);
        });

    // Value labels outside the bars.
    for (int32_t i = 1; i <= series.Count(); ++i)
        vb::Step([&] {
            auto& label = series.Item(i).DataPoints(-1).DataPointLabel();
            label.LocationType = controls::LabelOutside;
            label.Component = controls::LabelValue;
            label.ValueFormat = "#,##0.00";
            label.LineStyle = 0;
            label.VtFont().Size = 9;
            label.VtFont().VtColor().Set(34, 43, 144);
        });

    vb::Step([&] { MSChart.Refresh(); });
    MSChart.SetVisible(true);
}

void AnalysisPanel::SetChartRowLabels() {
    if (m_iCurAnalysis != kReceiptPayment || m_asChartNames.empty()) return;
    for (size_t i = 0; i < m_asChartNames.size(); ++i) {
        const std::string& name = m_asChartNames[i];
        // A row that cannot be reached keeps its label: writing it would land on whatever row is current.
        vb::Step([&] {
            MSChart.SetRow(static_cast<int32_t>(i) + 1);
            MSChart.SetRowLabel(m_bZoomed || vb::Len(name) <= 5 ? name : vb::Left(name, 3) + "..");
        });
    }
}

}  // namespace analysis
