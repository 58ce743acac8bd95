// The bar chart: its members by name as the analyses fill it, and the bars it draws, checked by their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "com/Object.h"
#include "controls/Chart.h"
#include "forms/Form.h"
#include "forms/FormsFixture.h"
#include "runtime/Conversion.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Window.h"

namespace controls {
namespace {

using vb::Variant;
using win32::COLORREF;
using win32::RGB;

// Series fill colours in series order, the same channels FillByName passes nowhere else;
// FillByName writes them into the first five series and BarsOf looks for them, so both sides agree
// by sharing this table.
constexpr COLORREF kSeriesColours[] = {RGB(254, 203, 0), RGB(90, 138, 205), RGB(3, 37, 105), RGB(208, 0, 0),
                                       RGB(71, 194, 0)};
// Equals the channels FillByName sets on both axes' major grid pens, so the dotted-grid check can
// find the grid by exact pixel colour.
constexpr COLORREF kGridColour = RGB(192, 200, 202);
// Equals the data point label font colour FillByName sets, which the label check looks for above
// each bar.
constexpr COLORREF kLabelColour = RGB(34, 43, 144);

// Wraps the returned Variant in com::Object so member lookups can be chained, as in Get(Get(chart,
// "Legend"), "Location").
com::Object Get(const com::Object& o, const char* name) {
    return com::Object(o.get(name));
}
template <class... A>
com::Object Call(const com::Object& o, const char* name, A... args) {
    return com::Object(o.call(name, args...));
}

// The analysis chart's preparation and fill, member by member, by name: `rows` categories of `columns`
// series; the receipts-and-payments layout (bar gap 0) when there is more than one row.
void FillByName(const com::Object& chart, const std::vector<std::string>& rowLabels,
                const std::vector<std::string>& columnLabels,
                const std::vector<std::vector<double>>& values) {
    // Sizes become int32_t because the rows and columns are passed as counts and 1-based indexes
    // to members by name.
    const int32_t rows = static_cast<int32_t>(rowLabels.size()),
                  columns = static_cast<int32_t>(columnLabels.size());
    // Hidden while being filled and shown again only after Refresh at the end.
    chart.put("Visible", false);
    chart.put("ShowLegend", true);
    chart.put("chartType", 1);
    Get(Get(chart, "Legend"), "Location").put("LocationType", 4);
    com::Object backdrop = Get(chart, "Backdrop");
    Get(Get(backdrop, "Frame"), "FrameColor").call("Set", 43, 45, 1);
    Get(backdrop, "Fill").put("Style", 1);
    com::Object plot = Get(chart, "Plot");
    com::Object valueAxis = Call(plot, "Axis", 1), categoryAxis = Call(plot, "Axis", 0);
    Get(valueAxis, "ValueScale").put("Auto", true);
    Get(Get(valueAxis, "AxisGrid"), "MajorPen").put("Style", 3);
    for (const auto& axis : {categoryAxis, valueAxis})
        Get(Get(Get(axis, "AxisGrid"), "MajorPen"), "VtColor").call("Set", 192, 200, 202);
    // More than one row is the receipts layout, where each category's bars must touch; one row
    // keeps gap 0.5, which the inventory test reads as half a bar width between neighbours.
    plot.put("BarGap", rows > 1 ? 0.0 : 0.5);
    plot.put("AngleUnit", 0);
    Get(categoryAxis, "AxisScale").put("Hide", false);
    Get(Call(plot, "Axis", 2), "AxisScale").put("Hide", true);
    com::Object valueTitle = Get(valueAxis, "AxisTitle"), categoryTitle = Get(categoryAxis, "AxisTitle");
    Get(valueTitle, "TextLayout").put("Orientation", 0);
    Get(categoryTitle, "TextLayout").put("HorzAlignment", 1);
    Get(valueTitle, "VtFont").put("Size", 9);
    Get(categoryTitle, "VtFont").put("Size", 9);
    categoryTitle.put("Visible", true);
    valueTitle.put("Text", "金额");
    // With several rows the row labels name the categories, so the category title is left empty.
    categoryTitle.put("Text", rows > 1 ? "" : "仓库");

    com::Object grid = Get(chart, "DataGrid");
    grid.put("RowCount", rows);
    grid.put("ColumnCount", columns);
    // RowLabel applies to the current row, so Row is set first for each label; 1-based, so r - 1
    // indexes the vectors.
    for (int32_t r = 1; r <= rows; ++r) {
        chart.put("Row", r);
        chart.put("RowLabel", rowLabels[r - 1]);
    }
    // The trailing 1 is the label level; the MembersByName test shows a level of 2 is refused.
    for (int32_t c = 1; c <= columns; ++c) grid.put("ColumnLabel", c, 1, columnLabels[c - 1]);
    for (int32_t r = 1; r <= rows; ++r) {
        chart.put("Row", r);
        for (int32_t c = 1; c <= columns; ++c) {
            chart.put("Column", c);
            // Data is given as text, which the chart parses as a number; a text that is no number
            // raises TypeMismatch.
            chart.put("Data", vb::CStr(values[r - 1][c - 1]));
        }
    }
    com::Object series = Get(plot, "SeriesCollection");
    // Only five colours are listed, so std::min keeps the index inside kSeriesColours; with seven
    // columns, series 6 and 7 keep their automatic colours, which the inventory test reads from
    // Chart::DefaultSeriesColor.
    for (int32_t i = 1; i <= std::min(columns, 5); ++i)
        Get(Call(com::Object(series.item(i)), "DataPoints", -1), "Brush")
            .put("FillColor", kSeriesColours[i - 1]);
    // Labels go on every series, also those beyond the five coloured ones.
    for (int32_t i = 1; i <= series.get("Count").asLong(); ++i) {
        com::Object label = Get(Call(com::Object(series.item(i)), "DataPoints", -1), "DataPointLabel");
        label.put("LocationType", 6);
        label.put("Component", 1);
        label.put("ValueFormat", "#,##0.00");
        label.put("LineStyle", 0);
        com::Object font = Get(label, "VtFont");
        font.put("Size", 9);
        Get(font, "VtColor").call("Set", 34, 43, 144);
    }
    // Refresh comes before showing, so the window draws the filled data; the ChartInForm test
    // counts the bars on the window right after this call.
    chart.call("Refresh");
    chart.put("Visible", true);
}

// A bar as its pixels show it: the columns where its colour stands taller than a legend swatch.
struct Bar {
    int left, right, top, bottom;  // right and bottom exclusive
    int Height() const { return bottom - top; }
};

// A pixel column counts only when its colour covers more than 10 pixels, which keeps legend
// swatches out; neighbouring counted columns join into one bar. Example: colour tall in x = 40 to
// 59 gives one Bar {40, 60, top, bottom}.
std::vector<Bar> BarsOf(const win32::Surface& s, COLORREF colour) {
    std::vector<Bar> bars;
    for (int x = 0; x < s.Width(); ++x) {
        // top starts at the height so the first match lowers it through std::min; bottom is one
        // past the lowest match.
        int count = 0, top = s.Height(), bottom = 0;
        for (int y = 0; y < s.Height(); ++y)
            if (s.GetPixel(x, y) == colour) {
                ++count;
                top = std::min(top, y);
                bottom = y + 1;
            }
        if (count <= 10) continue;
        // A column right after the last bar widens it; top and bottom stay those of the bar's
        // first column.
        if (!bars.empty() && bars.back().right == x)
            bars.back().right = x + 1;
        else
            bars.push_back({x, x + 1, top, bottom});
    }
    return bars;
}

// Half-open region, x1 and y1 exclusive; true at the first matching pixel.
bool HasPixel(const win32::Surface& s, COLORREF colour, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (s.GetPixel(x, y) == colour) return true;
    return false;
}

// Drawn, written as PNG and read back: what a person looking at the file sees.
win32::Surface RenderThroughPng(const Chart& chart, const qavtest::TempHome& home) {
    // 480 by 320 pixels, the size all pixel positions in the tests assume.
    win32::Surface drawn(480, 320);
    chart.Draw(drawn, {0, 0, 480, 320});
    auto file = home.path() / "chart.png";
    drawn.WritePng(file);
    win32::Surface read = win32::Surface::ReadPng(file);
    // The PNG round trip must be lossless, or exact colour matching on the read surface would
    // fail.
    EXPECT_EQ(read, drawn);
    return read;
}

TEST(Chart, InventoryLayoutDrawsOneBarPerSeriesInOrderWithHeightsByValue) {
    qavtest::TempHome home;
    auto chart = com::New<Chart>();
    const std::vector<double> values = {5000, 4000, 2500, 1200.5, 800, 600, 300};
    FillByName(chart, {""}, {"一号库", "二号库", "三号库", "四号库", "五号库", "六号库", "七号库"}, {values});
    win32::Surface s = RenderThroughPng(*chart, home);

    std::vector<COLORREF> colours(std::begin(kSeriesColours), std::end(kSeriesColours));
    // Series 6 and 7 were given no colour, so they show the defaults; the next assertion makes
    // sure the two can be told apart.
    colours.push_back(Chart::DefaultSeriesColor(6));
    colours.push_back(Chart::DefaultSeriesColor(7));
    ASSERT_NE(colours[5], colours[6]);
    std::vector<Bar> bars;
    for (COLORREF c : colours) {
        auto found = BarsOf(s, c);
        // Exactly one bar per colour: the legend swatches are too short to count as a second one.
        ASSERT_EQ(found.size(), 1u) << std::hex << c;
        bars.push_back(found[0]);
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].bottom, bars[0].bottom);  // one baseline
        EXPECT_NEAR(bars[i].right - bars[i].left, bars[0].right - bars[0].left, 1);
        // Heights scale with value from the first bar: 2500 against 5000 gives half its height,
        // within a pixel.
        EXPECT_NEAR(bars[i].Height(), bars[0].Height() * values[i] / values[0], 1.0);
        if (i > 0) {
            EXPECT_GT(bars[i].left, bars[i - 1].right);  // in series order, apart by half a bar width
            // The gap follows from BarGap 0.5: a bar 20 pixels wide leaves 10 pixels before the
            // next.
            EXPECT_NEAR(bars[i].left - bars[i - 1].right, (bars[0].right - bars[0].left) / 2.0, 1.0);
        }
        // The value label sits just above the bar, in the label colour.
        EXPECT_TRUE(
            HasPixel(s, kLabelColour, bars[i].left - 16, bars[i].top - 14, bars[i].right + 16, bars[i].top))
            << "value label";
    }
    // The legend at the right has a swatch of each colour beyond the last bar.
    for (COLORREF c : colours)
        EXPECT_TRUE(HasPixel(s, c, bars.back().right + 8, 0, 480, 320)) << std::hex << c;

    // The value grid is dotted: its rows hold the grid colour on every other pixel.
    int gridRows = 0;
    // Only columns left of the first bar are searched, where no bar or label covers the grid line.
    for (int y = 0; y < 320; ++y) {
        int first = -1;
        for (int x = 0; x < bars[0].left && first < 0; ++x)
            if (s.GetPixel(x, y) == kGridColour) first = x;
        if (first < 0) continue;
        ++gridRows;
        // Pen style 3 shows as a dot every other pixel: off at first + 1, on again at first + 2.
        EXPECT_NE(s.GetPixel(first + 1, y), kGridColour) << "row " << y;
        EXPECT_EQ(s.GetPixel(first + 2, y), kGridColour) << "row " << y;
    }
    EXPECT_GE(gridRows, 3);
    // The backdrop's frame.
    EXPECT_EQ(s.GetPixel(0, 0), RGB(43, 45, 1));
    EXPECT_EQ(s.GetPixel(479, 319), RGB(43, 45, 1));
}

TEST(Chart, ReceiptsLayoutDrawsTouchingPairsPerCategory) {
    qavtest::TempHome home;
    auto chart = com::New<Chart>();
    // 300 is the largest value, so every height below is scaled from the first receivable bar: 150
    // gives half, 40 gives about an eighth.
    const std::vector<std::vector<double>> values = {{300, 200}, {150, 100}, {80, 40}};
    FillByName(chart, {"客户甲", "客户乙", "客户丙"}, {"应收", "实收"}, values);
    win32::Surface s = RenderThroughPng(*chart, home);

    auto receivable = BarsOf(s, kSeriesColours[0]);
    auto received = BarsOf(s, kSeriesColours[1]);
    ASSERT_EQ(receivable.size(), 3u);
    ASSERT_EQ(received.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // With bar gap 0 the received bar starts at the very pixel column where the receivable bar
        // ends.
        EXPECT_EQ(receivable[r].right, received[r].left);  // bar gap 0: the pair touches
        if (r > 0) {
            // Categories stay apart: each pair begins after the previous pair's received bar.
            EXPECT_GT(receivable[r].left, received[r - 1].right);
        }
        EXPECT_NEAR(receivable[r].Height(), receivable[0].Height() * values[r][0] / 300, 1.0);
        EXPECT_NEAR(received[r].Height(), receivable[0].Height() * values[r][1] / 300, 1.0);
    }
}

TEST(Chart, MembersByNameCheckTheirArguments) {
    auto chart = com::New<Chart>();
    com::Object obj = chart;
    com::Object grid = Get(obj, "DataGrid"), plot = Get(obj, "Plot");
    grid.put("RowCount", 2);
    grid.put("ColumnCount", 3);
    // Each column of the data grid is one series, so ColumnCount 3 gives three.
    EXPECT_EQ(Get(plot, "SeriesCollection").get("Count"), Variant(3));

    obj.put("Row", 2);
    obj.put("Column", 3);
    obj.put("Data", "1234.5");
    EXPECT_EQ(chart->DataGrid().Value(2, 3), 1234.5);
    obj.put("Data", "");
    // An empty text clears the value rather than storing zero.
    EXPECT_FALSE(chart->DataGrid().Value(2, 3));
    obj.put("RowLabel", "客户甲");
    EXPECT_EQ(grid.get("RowLabel", 2, 1), Variant("客户甲"));

    // A series keeps its colour while its column stays, also when columns are added.
    chart->Plot().SeriesCollection().Item(2).DataPoints(-1).Brush().FillColor().Set(1, 2, 3);
    // Growing the grid keeps existing series and their colours; new series start automatic.
    grid.put("ColumnCount", 5);
    EXPECT_EQ(chart->Plot().SeriesCollection().Item(2).AllPoints().Brush().FillColor().Or(0), RGB(1, 2, 3));
    EXPECT_TRUE(chart->Plot().SeriesCollection().Item(5).AllPoints().Brush().FillColor().Automatic());

    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"axis 3", [&] { plot.call("Axis", 3); }, vb::ErrNum::InvalidPropertyValue},
        {"one data point", [&] { Call(com::Object(Get(plot, "SeriesCollection").item(1)), "DataPoints", 1); },
         vb::ErrNum::InvalidPropertyValue},
        {"series 6 of 5", [&] { Get(plot, "SeriesCollection").item(6); }, vb::ErrNum::SubscriptOutOfRange},
        {"row beyond RowCount", [&] { obj.put("Row", 3); }, vb::ErrNum::InvalidPropertyValue},
        {"a text that is no number", [&] { obj.put("Data", "abc"); }, vb::ErrNum::TypeMismatch},
        {"a second label level", [&] { grid.put("RowLabel", 1, 2, "x"); }, vb::ErrNum::InvalidPropertyValue},
        {"negative row count", [&] { grid.put("RowCount", -1); }, vb::ErrNum::InvalidPropertyValue},
        {"colour channel 256",
         [&] { Get(Get(Get(obj, "Backdrop"), "Frame"), "FrameColor").call("Set", 256, 0, 0); },
         vb::ErrNum::InvalidPropertyValue},
    };
    // ErrorOf runs the call and yields the error it raised, whose number must match each case.
    for (const auto& c : cases) EXPECT_EQ(qavtest::ErrorOf(c.call).Number(), c.number) << c.what;
}

class ChartInForm : public forms::test::FormsTest {};

// 4800 twips across become a 320-pixel window, 15 twips a pixel.
TEST_F(ChartInForm, RefreshDrawsOntoItsWindow) {
    forms::Form form;
    auto chart = com::New<Chart>();
    chart->SetContainer(form);
    chart->Move(0, 0, 4800, 3000);
    form.Show();
    FillByName(chart, {""}, {"甲", "乙"}, {{10, 5}});
    win32::Surface* window = win32::Windows().SurfaceOf(chart->hWnd());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Width(), 320);
    // Two columns with one row give one bar in each of the first two series colours.
    EXPECT_EQ(BarsOf(*window, kSeriesColours[0]).size(), 1u);
    EXPECT_EQ(BarsOf(*window, kSeriesColours[1]).size(), 1u);
}

}  // namespace
}  // namespace controls
