// The bar chart: data grid with labels, series colours, axes with scales, grids and titles, legend, value
// labels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ControlBase.h"
#include "win32/Surface.h"

namespace controls {

// Numbers the chart's members take. Axis ids: 0 the category axis (X), 1 the value axis (Y), 2 the second
// value axis (drawn never; its scale stays hidden).
inline constexpr int32_t AxisCategory = 0;
inline constexpr int32_t AxisValue = 1;
inline constexpr int32_t AxisSecondValue = 2;
// chartType: a two-dimensional bar chart is the one kind drawn.
inline constexpr int32_t ChartBar2D = 1;
// Pen styles of the axis grids.
inline constexpr int32_t PenNone = 0;
inline constexpr int32_t PenSolid = 1;
inline constexpr int32_t PenDash = 2;
inline constexpr int32_t PenDot = 3;
// Where the legend stands (Legend.Location.LocationType); it is drawn at the right whatever the number.
inline constexpr int32_t LegendRight = 4;
// Where a value label stands (DataPointLabel.LocationType): nowhere, or outside the bar's end.
inline constexpr int32_t LabelNone = 0;
inline constexpr int32_t LabelOutside = 6;
// What a value label shows (DataPointLabel.Component).
inline constexpr int32_t LabelValue = 1;
// Text layout: Orientation 0 horizontal, 1 vertical (characters stacked); HorzAlignment 0 left, 1 right,
// 2 centre.
inline constexpr int32_t TextHorizontal = 0;
inline constexpr int32_t TextVertical = 1;
inline constexpr int32_t AlignLeft = 0;
inline constexpr int32_t AlignRight = 1;
inline constexpr int32_t AlignCenter = 2;
// Fill and frame styles of the backdrop: none, or a solid brush / a single line.
inline constexpr int32_t FillNone = 0;
inline constexpr int32_t FillBrush = 1;
inline constexpr int32_t FrameNone = 0;
inline constexpr int32_t FrameSingle = 1;

namespace chart {

// A colour of the chart. Automatic until set: the chart then uses its own default for the place.
class Color final : public Object {
public:
    Color();
    std::string ClassName() const override { return "VtColor"; }
    void Set(uint8_t red, uint8_t green, uint8_t blue) { Set(win32::RGB(red, green, blue)); }
    void Set(win32::COLORREF colour);
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool automatic) { automatic_ = automatic; }
    // The colour set, or fallback while automatic.
    win32::COLORREF Or(win32::COLORREF fallback) const { return automatic_ ? fallback : value_; }

private:
    win32::COLORREF value_ = 0;
    bool automatic_ = true;
};

class Font final : public Object {
public:
    Font();
    std::string ClassName() const override { return "VtFont"; }
    chart::Color& VtColor() { return *color_; }
    const chart::Color& VtColor() const { return *color_; }
    std::string Name = "宋体";
    double Size = 9;

private:
    std::shared_ptr<chart::Color> color_;
};

class TextLayout final : public Object {
public:
    TextLayout();
    std::string ClassName() const override { return "TextLayout"; }
    int32_t Orientation = TextHorizontal;
    int32_t HorzAlignment = AlignCenter;
};

class AxisTitle final : public Object {
public:
    AxisTitle();
    std::string ClassName() const override { return "AxisTitle"; }
    chart::TextLayout& TextLayout() { return *layout_; }
    const chart::TextLayout& TextLayout() const { return *layout_; }
    chart::Font& VtFont() { return *font_; }
    const chart::Font& VtFont() const { return *font_; }
    std::string Text;
    bool Visible = true;

private:
    std::shared_ptr<chart::TextLayout> layout_;
    std::shared_ptr<chart::Font> font_;
};

class AxisScale final : public Object {
public:
    AxisScale();
    std::string ClassName() const override { return "AxisScale"; }
    bool Hide = false;
};

class Pen final : public Object {
public:
    Pen();
    std::string ClassName() const override { return "Pen"; }
    chart::Color& VtColor() { return *color_; }
    const chart::Color& VtColor() const { return *color_; }
    int32_t Style = PenNone;

private:
    std::shared_ptr<chart::Color> color_;
};

class AxisGrid final : public Object {
public:
    AxisGrid();
    std::string ClassName() const override { return "AxisGrid"; }
    chart::Pen& MajorPen() { return *major_; }
    const chart::Pen& MajorPen() const { return *major_; }

private:
    std::shared_ptr<chart::Pen> major_;
};

// Auto: the scale follows the data (from 0, to a round number above the largest value); otherwise Minimum
// to Maximum in MajorDivision steps.
class ValueScale final : public Object {
public:
    ValueScale();
    std::string ClassName() const override { return "ValueScale"; }
    bool Auto = true;
    double Minimum = 0;
    double Maximum = 100;
    int32_t MajorDivision = 5;
};

class Axis final : public Object {
public:
    explicit Axis(int32_t id);
    std::string ClassName() const override { return "Axis"; }
    chart::ValueScale& ValueScale() { return *scale_; }
    const chart::ValueScale& ValueScale() const { return *scale_; }
    chart::AxisGrid& AxisGrid() { return *grid_; }
    const chart::AxisGrid& AxisGrid() const { return *grid_; }
    chart::AxisScale& AxisScale() { return *axisScale_; }
    const chart::AxisScale& AxisScale() const { return *axisScale_; }
    chart::AxisTitle& AxisTitle() { return *title_; }
    const chart::AxisTitle& AxisTitle() const { return *title_; }

private:
    std::shared_ptr<chart::ValueScale> scale_;
    std::shared_ptr<chart::AxisGrid> grid_;
    std::shared_ptr<chart::AxisScale> axisScale_;
    std::shared_ptr<chart::AxisTitle> title_;
};

class Brush final : public Object {
public:
    Brush();
    std::string ClassName() const override { return "Brush"; }
    chart::Color& FillColor() { return *fill_; }
    const chart::Color& FillColor() const { return *fill_; }
    int32_t Style = FillBrush;

private:
    std::shared_ptr<chart::Color> fill_;
};

class DataPointLabel final : public Object {
public:
    DataPointLabel();
    std::string ClassName() const override { return "DataPointLabel"; }
    chart::Font& VtFont() { return *font_; }
    const chart::Font& VtFont() const { return *font_; }
    int32_t LocationType = LabelNone;
    int32_t Component = LabelValue;
    std::string ValueFormat;  // vb::Format's pattern; empty writes the value as CStr does
    int32_t LineStyle = 0;

private:
    std::shared_ptr<chart::Font> font_;
};

// The look of the points of a series.
class DataPoint final : public Object {
public:
    DataPoint();
    std::string ClassName() const override { return "DataPoint"; }
    chart::Brush& Brush() { return *brush_; }
    const chart::Brush& Brush() const { return *brush_; }
    chart::DataPointLabel& DataPointLabel() { return *label_; }
    const chart::DataPointLabel& DataPointLabel() const { return *label_; }

private:
    std::shared_ptr<chart::Brush> brush_;
    std::shared_ptr<chart::DataPointLabel> label_;
};

// The bars of one data-grid column. Points are addressed all at once, DataPoints(-1).
class Series final : public Object {
public:
    Series();
    std::string ClassName() const override { return "Series"; }
    // -1 (every point) is the only index taken; any other is error 380.
    chart::DataPoint& DataPoints(int32_t index);
    const chart::DataPoint& AllPoints() const { return *points_; }

private:
    std::shared_ptr<chart::DataPoint> points_;
};

class DataGrid;

// One series per data-grid column, numbered from 1; a series keeps its look while its column stays.
class SeriesCollection final : public Object {
public:
    explicit SeriesCollection(std::shared_ptr<const DataGrid> grid);
    std::string ClassName() const override { return "SeriesCollection"; }
    int32_t Count() const;
    chart::Series& Item(int32_t index);
    const chart::Series& Item(int32_t index) const;

private:
    std::shared_ptr<chart::Series> At(int32_t index) const;
    std::shared_ptr<const DataGrid> grid_;
    mutable std::vector<std::shared_ptr<chart::Series>> series_;
};

class Plot final : public Object {
public:
    explicit Plot(std::shared_ptr<const DataGrid> grid);
    std::string ClassName() const override { return "Plot"; }
    // AxisCategory, AxisValue or AxisSecondValue; any other is error 380.
    chart::Axis& Axis(int32_t id);
    const chart::Axis& Axis(int32_t id) const;
    chart::SeriesCollection& SeriesCollection() { return *series_; }
    const chart::SeriesCollection& SeriesCollection() const { return *series_; }
    // The space between the bars of one category, in bar widths.
    double BarGap = 0.5;
    int32_t AngleUnit = 0;

private:
    std::shared_ptr<chart::Axis> axes_[3];
    std::shared_ptr<chart::SeriesCollection> series_;
};

class Location final : public Object {
public:
    Location();
    std::string ClassName() const override { return "Location"; }
    int32_t LocationType = LegendRight;
    bool Visible = true;
};

class Legend final : public Object {
public:
    Legend();
    std::string ClassName() const override { return "Legend"; }
    chart::Location& Location() { return *location_; }
    const chart::Location& Location() const { return *location_; }

private:
    std::shared_ptr<chart::Location> location_;
};

class Frame final : public Object {
public:
    Frame();
    std::string ClassName() const override { return "Frame"; }
    chart::Color& FrameColor() { return *color_; }
    const chart::Color& FrameColor() const { return *color_; }
    int32_t Style = FrameSingle;

private:
    std::shared_ptr<chart::Color> color_;
};

class Fill final : public Object {
public:
    Fill();
    std::string ClassName() const override { return "Fill"; }
    chart::Brush& Brush() { return *brush_; }
    const chart::Brush& Brush() const { return *brush_; }
    int32_t Style = FillNone;

private:
    std::shared_ptr<chart::Brush> brush_;
};

class Backdrop final : public Object {
public:
    Backdrop();
    std::string ClassName() const override { return "Backdrop"; }
    chart::Frame& Frame() { return *frame_; }
    const chart::Frame& Frame() const { return *frame_; }
    chart::Fill& Fill() { return *fill_; }
    const chart::Fill& Fill() const { return *fill_; }

private:
    std::shared_ptr<chart::Frame> frame_;
    std::shared_ptr<chart::Fill> fill_;
};

// Rows are the categories, columns the series. Labels have one level (label index 1). A value is a number
// or none (no bar).
class DataGrid final : public Object {
public:
    DataGrid();
    std::string ClassName() const override { return "DataGrid"; }

    int32_t RowCount() const { return static_cast<int32_t>(rowLabels_.size()); }
    int32_t ColumnCount() const { return static_cast<int32_t>(columnLabels_.size()); }
    // Values and labels inside the new size stay.
    void SetRowCount(int32_t rows);
    void SetColumnCount(int32_t columns);

    const std::string& RowLabel(int32_t row, int32_t labelIndex = 1) const;
    void SetRowLabel(int32_t row, int32_t labelIndex, std::string label);
    const std::string& ColumnLabel(int32_t column, int32_t labelIndex = 1) const;
    void SetColumnLabel(int32_t column, int32_t labelIndex, std::string label);

    std::optional<double> Value(int32_t row, int32_t column) const;
    void SetValue(int32_t row, int32_t column, std::optional<double> value);

    // Error 380 outside 1..RowCount / 1..ColumnCount or for a label index other than 1.
    void CheckRow(int32_t row) const;
    void CheckColumn(int32_t column) const;

private:
    static constexpr int32_t kMaxCount = 10'000;
    static void CheckLabelIndex(int32_t labelIndex);
    std::vector<std::string> rowLabels_{std::string()};
    std::vector<std::string> columnLabels_{std::string()};
    std::vector<std::vector<std::optional<double>>> values_{{std::nullopt}};  // [row][column]
};

}  // namespace chart

// The chart control. It is drawn once per Refresh (and whenever its window is painted); a fill that sets many
// members while the chart is hidden costs one drawing, and a drawing of the very picture already on its
// surface (an analysis run again on the same data) costs only the layout.
class Chart final : public ControlBase {
public:
    Chart();
    std::string_view TypeName() const override { return "Chart"; }
    std::string ClassName() const override { return "Chart"; }

    chart::Legend& Legend() { return *legend_; }
    chart::Backdrop& Backdrop() { return *backdrop_; }
    chart::Plot& Plot() { return *plot_; }
    chart::DataGrid& DataGrid() { return *grid_; }
    const chart::DataGrid& DataGrid() const { return *grid_; }

    bool ShowLegend = false;
    int32_t chartType = ChartBar2D;

    // The data point that Data and RowLabel address, from 1.
    int32_t Row() const { return row_; }
    void SetRow(int32_t row);
    int32_t Column() const { return column_; }
    void SetColumn(int32_t column);
    // The value at Row, Column as text ("" for none); written as text or number: "" is none, another text
    // that is no number is error 13.
    std::string Data() const;
    void SetData(const vb::Variant& value);
    const std::string& RowLabel() const { return grid_->RowLabel(row_); }
    void SetRowLabel(std::string label) { grid_->SetRowLabel(row_, 1, std::move(label)); }

    // Draws the chart into area of surface: backdrop and frame, the value axis with its scale and grid, the
    // bars of each category with their value labels, the category labels, the axis titles and the legend.
    // When the surface still holds this chart's last drawing, untouched, and the picture would be the same,
    // its pixels are left as they are.
    void Draw(win32::Surface& surface, const win32::RECT& area) const;
    // The colours of series that have none set, by series number from 1.
    static win32::COLORREF DefaultSeriesColor(int32_t series);

protected:
    void Erase() override;

private:
    // The picture as a list of drawing steps (ChartDraw.cpp), the last one drawn and the surface's mark after
    // it.
    struct Picture;
    struct Drawn;
    void Compose(Picture& picture, const win32::RECT& area) const;

    std::shared_ptr<chart::DataGrid> grid_;
    std::shared_ptr<chart::Legend> legend_;
    std::shared_ptr<chart::Backdrop> backdrop_;
    std::shared_ptr<chart::Plot> plot_;
    int32_t row_ = 1;
    int32_t column_ = 1;
    mutable std::shared_ptr<Drawn> drawn_;
};

}  // namespace controls
