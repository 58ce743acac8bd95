// The chart's members by name and its data grid.
#include "controls/Chart.h"

#include "runtime/Conversion.h"
#include "win32/Window.h"

namespace controls {

using com::Args;
using vb::Variant;

namespace chart {

namespace {

std::string Number(int32_t n) {
    return std::to_string(n);
}

// Converts with CLng and sends any value outside 0..255 to InvalidValue, so a channel of 300 is
// reported rather than cut down to a byte; 0 and 255 pass unchanged.
uint8_t Channel(const Variant& v) {
    int32_t n = vb::CLng(v);
    if (n < 0 || n > 255) InvalidValue("colour channel " + Number(n));
    return static_cast<uint8_t>(n);
}

}  // namespace

// Each channel's setter rebuilds the whole colour from the new channel and the two current ones,
// so setting Green to 10 on RGB(254, 203, 0) gives RGB(254, 10, 0). The Set method takes its three
// arguments in red, green, blue order, each checked by Channel.
Color::Color() {
    Method("Set", [this](Args& a) {
        Set(Channel(a[0]), Channel(a[1]), Channel(a[2]));
        return Variant();
    });
    Property(
        "Red", [this](Args&) { return Variant(win32::GetRValue(value_)); },
        [this](Args&, const Variant& v) {
            Set(Channel(v), win32::GetGValue(value_), win32::GetBValue(value_));
        });
    Property(
        "Green", [this](Args&) { return Variant(win32::GetGValue(value_)); },
        [this](Args&, const Variant& v) {
            Set(win32::GetRValue(value_), Channel(v), win32::GetBValue(value_));
        });
    Property(
        "Blue", [this](Args&) { return Variant(win32::GetBValue(value_)); },
        [this](Args&, const Variant& v) {
            Set(win32::GetRValue(value_), win32::GetGValue(value_), Channel(v));
        });
    // Automatic is read and written directly as automatic_; only the one-argument Set below is
    // seen to clear it.
    Field("Automatic", automatic_);
}

// Keeps only the low 24 bits, the three colour bytes, so a value with a high byte set, such as
// 0x01FECB00, is stored as 0xFECB00. It also clears automatic_, so a colour given explicitly takes
// the place of the automatic one.
void Color::Set(win32::COLORREF colour) {
    value_ = colour & 0xFFFFFFu;
    automatic_ = false;
}

namespace {
// A colour part also takes a colour value straight: Brush.FillColor = RGB(254, 203, 0).
std::function<void(const Variant&)> SetsColour(const std::shared_ptr<Color>& colour) {
    // The lambda holds a raw pointer, so it relies on the owning part keeping its shared colour
    // alive as long as the setter is registered. CLng's result becomes an unsigned COLORREF, so -1
    // becomes 0xFFFFFFFF and then 0xFFFFFF after Set's mask.
    return [c = colour.get()](const Variant& v) { c->Set(static_cast<win32::COLORREF>(vb::CLng(v))); };
}
}  // namespace

// VtColor is registered with a setter, so a script can assign a plain colour number to it as well
// as reach its Red, Green and Blue.
Font::Font() : color_(std::make_shared<chart::Color>()) {
    Field("Name", Name);
    Field("Size", Size);
    Part("VtColor", color_, SetsColour(color_));
}

TextLayout::TextLayout() {
    Field("Orientation", Orientation);
    Field("HorzAlignment", HorzAlignment);
}

AxisTitle::AxisTitle()
    : layout_(std::make_shared<chart::TextLayout>()), font_(std::make_shared<chart::Font>()) {
    Field("Text", Text);
    Field("Visible", Visible);
    Part("TextLayout", layout_);
    Part("VtFont", font_);
}

AxisScale::AxisScale() {
    Field("Hide", Hide);
}

Pen::Pen() : color_(std::make_shared<chart::Color>()) {
    Field("Style", Style);
    Part("VtColor", color_, SetsColour(color_));
}

AxisGrid::AxisGrid() : major_(std::make_shared<chart::Pen>()) {
    Part("MajorPen", major_);
}

ValueScale::ValueScale() {
    Field("Auto", Auto);
    Field("Minimum", Minimum);
    Field("Maximum", Maximum);
    Field("MajorDivision", MajorDivision);
}

Axis::Axis(int32_t id)
    : scale_(std::make_shared<chart::ValueScale>()),
      grid_(std::make_shared<chart::AxisGrid>()),
      axisScale_(std::make_shared<chart::AxisScale>()),
      title_(std::make_shared<chart::AxisTitle>()) {
    // The value axis shows its grid until told otherwise; the second value axis is never drawn.
    if (id == AxisValue) grid_->MajorPen().Style = PenSolid;
    if (id == AxisSecondValue) axisScale_->Hide = true;
    Part("ValueScale", scale_);
    Part("AxisGrid", grid_);
    Part("AxisScale", axisScale_);
    Part("AxisTitle", title_);
}

Brush::Brush() : fill_(std::make_shared<chart::Color>()) {
    Field("Style", Style);
    Part("FillColor", fill_, SetsColour(fill_));
}

DataPointLabel::DataPointLabel() : font_(std::make_shared<chart::Font>()) {
    Field("LocationType", LocationType);
    Field("Component", Component);
    Field("ValueFormat", ValueFormat);
    Field("LineStyle", LineStyle);
    Part("VtFont", font_);
}

DataPoint::DataPoint()
    : brush_(std::make_shared<chart::Brush>()), label_(std::make_shared<chart::DataPointLabel>()) {
    Part("Brush", brush_);
    Part("DataPointLabel", label_);
}

// A series keeps one DataPoint that stands for all of its points, created with the series.
Series::Series() : points_(std::make_shared<chart::DataPoint>()) {
    // DataPoints is called first only to check the index; the shared points object is returned
    // whatever it checks.
    Method("DataPoints", [this](Args& a) {
        DataPoints(vb::CLng(a[0]));
        return Variant(points_);
    });
}

DataPoint& Series::DataPoints(int32_t index) {
    // Only -1 (every point) is accepted, because the series keeps a single DataPoint.
    if (index != -1) InvalidValue("data point " + Number(index) + " (only -1, every point, is kept)");
    return *points_;
}

// The collection keeps no count of its own; the number of series is always the grid's current
// column count.
SeriesCollection::SeriesCollection(std::shared_ptr<const DataGrid> grid) : grid_(std::move(grid)) {
    Property("Count", [this](Args&) { return Variant(Count()); });
    Method("Item", [this](Args& a) { return Variant(At(vb::CLng(a[0]))); });
    DefaultMember("Item");
}

int32_t SeriesCollection::Count() const {
    return grid_->ColumnCount();
}

Series& SeriesCollection::Item(int32_t index) {
    return *At(index);
}

const Series& SeriesCollection::Item(int32_t index) const {
    return *At(index);
}

// Indexes are 1-based. On each call the series vector is resized to the current column count. For
// example, with series for columns 1 to 3, after ColumnCount drops to 2, At(1) discards series 3;
// if ColumnCount later rises to 4, series 3 and 4 are created afresh with the default look. Series
// are created only when first asked for.
std::shared_ptr<Series> SeriesCollection::At(int32_t index) const {
    if (index < 1 || index > Count()) NoSuchItem("no series " + Number(index) + " of " + Number(Count()));
    // Series of columns that went are forgotten; new columns get series of the default look.
    series_.resize(static_cast<size_t>(Count()));
    auto& s = series_[static_cast<size_t>(index - 1)];
    if (!s) s = std::make_shared<Series>();
    return s;
}

// The plot shares the chart's grid through its series collection, and builds axes for ids 0, 1 and
// 2, each with its id-specific defaults.
Plot::Plot(std::shared_ptr<const DataGrid> grid)
    : series_(std::make_shared<chart::SeriesCollection>(std::move(grid))) {
    for (int32_t id = 0; id < 3; ++id) axes_[id] = std::make_shared<chart::Axis>(id);
    // Plot::Axis checks the id before axes_ is indexed with it, so an id such as 3 is reported
    // instead of read out of range.
    Method("Axis", [this](Args& a) {
        Axis(vb::CLng(a[0]));
        return Variant(axes_[vb::CLng(a[0])]);
    });
    Part("SeriesCollection", series_);
    Field("BarGap", BarGap);
    Field("AngleUnit", AngleUnit);
}

Axis& Plot::Axis(int32_t id) {
    if (id < 0 || id > 2) InvalidValue("axis " + Number(id));
    return *axes_[id];
}

// The const overload reuses the checking overload; that overload only reads, so casting away const
// changes nothing.
const Axis& Plot::Axis(int32_t id) const {
    return const_cast<Plot*>(this)->Axis(id);
}

Location::Location() {
    Field("LocationType", LocationType);
    Field("Visible", Visible);
}

Legend::Legend() : location_(std::make_shared<chart::Location>()) {
    Part("Location", location_);
}

Frame::Frame() : color_(std::make_shared<chart::Color>()) {
    Field("Style", Style);
    Part("FrameColor", color_, SetsColour(color_));
}

Fill::Fill() : brush_(std::make_shared<chart::Brush>()) {
    Field("Style", Style);
    Part("Brush", brush_);
}

Backdrop::Backdrop() : frame_(std::make_shared<chart::Frame>()), fill_(std::make_shared<chart::Fill>()) {
    Part("Frame", frame_);
    Part("Fill", fill_);
}

// RowLabel and ColumnLabel take the row or column (1-based) and then a label level, which must be
// 1.
DataGrid::DataGrid() {
    Property(
        "RowCount", [this](Args&) { return Variant(RowCount()); },
        [this](Args&, const Variant& v) { SetRowCount(vb::CLng(v)); });
    Property(
        "ColumnCount", [this](Args&) { return Variant(ColumnCount()); },
        [this](Args&, const Variant& v) { SetColumnCount(vb::CLng(v)); });
    Property(
        "RowLabel", [this](Args& a) { return Variant(RowLabel(vb::CLng(a[0]), vb::CLng(a[1]))); },
        [this](Args& a, const Variant& v) { SetRowLabel(vb::CLng(a[0]), vb::CLng(a[1]), vb::CStr(v)); });
    Property(
        "ColumnLabel", [this](Args& a) { return Variant(ColumnLabel(vb::CLng(a[0]), vb::CLng(a[1]))); },
        [this](Args& a, const Variant& v) { SetColumnLabel(vb::CLng(a[0]), vb::CLng(a[1]), vb::CStr(v)); });
}

// New rows get one empty cell for each existing column. For example, with 2 columns, going from 0
// to 3 rows adds 3 rows of 2 empty values each. Shrinking drops the trailing rows together with
// their labels.
void DataGrid::SetRowCount(int32_t rows) {
    if (rows < 0 || rows > kMaxCount) InvalidValue("RowCount " + Number(rows));
    rowLabels_.resize(static_cast<size_t>(rows));
    values_.resize(static_cast<size_t>(rows), std::vector<std::optional<double>>(columnLabels_.size()));
}

// Every row is resized, so new columns start as empty cells and removed columns lose their values
// and labels.
void DataGrid::SetColumnCount(int32_t columns) {
    if (columns < 0 || columns > kMaxCount) InvalidValue("ColumnCount " + Number(columns));
    columnLabels_.resize(static_cast<size_t>(columns));
    for (auto& row : values_) row.resize(static_cast<size_t>(columns));
}

const std::string& DataGrid::RowLabel(int32_t row, int32_t labelIndex) const {
    CheckRow(row);
    CheckLabelIndex(labelIndex);
    return rowLabels_[static_cast<size_t>(row - 1)];
}

void DataGrid::SetRowLabel(int32_t row, int32_t labelIndex, std::string label) {
    CheckRow(row);
    CheckLabelIndex(labelIndex);
    rowLabels_[static_cast<size_t>(row - 1)] = std::move(label);
}

const std::string& DataGrid::ColumnLabel(int32_t column, int32_t labelIndex) const {
    CheckColumn(column);
    CheckLabelIndex(labelIndex);
    return columnLabels_[static_cast<size_t>(column - 1)];
}

void DataGrid::SetColumnLabel(int32_t column, int32_t labelIndex, std::string label) {
    CheckColumn(column);
    CheckLabelIndex(labelIndex);
    columnLabels_[static_cast<size_t>(column - 1)] = std::move(label);
}

// A cell that was never set, or was cleared, reads as an empty optional rather than 0.
std::optional<double> DataGrid::Value(int32_t row, int32_t column) const {
    CheckRow(row);
    CheckColumn(column);
    return values_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void DataGrid::SetValue(int32_t row, int32_t column, std::optional<double> value) {
    CheckRow(row);
    CheckColumn(column);
    values_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = value;
}

void DataGrid::CheckRow(int32_t row) const {
    if (row < 1 || row > RowCount()) InvalidValue("row " + Number(row) + " of " + Number(RowCount()));
}

void DataGrid::CheckColumn(int32_t column) const {
    if (column < 1 || column > ColumnCount())
        InvalidValue("column " + Number(column) + " of " + Number(ColumnCount()));
}

// Static and independent of grid size: labels have only level 1.
void DataGrid::CheckLabelIndex(int32_t labelIndex) {
    if (labelIndex != 1) InvalidValue("label index " + Number(labelIndex) + " (labels have one level)");
}

}  // namespace chart

// plot_ receives grid_, so grid_ must be declared before plot_ in order to be built when it is
// passed. Sharing the grid makes the series count follow DataGrid.ColumnCount.
Chart::Chart()
    : grid_(std::make_shared<chart::DataGrid>()),
      legend_(std::make_shared<chart::Legend>()),
      backdrop_(std::make_shared<chart::Backdrop>()),
      plot_(std::make_shared<chart::Plot>(grid_)) {
    // The default background is the window background colour rather than the base control's.
    backColor_ = forms::vbWindowBackground;
    Field("ShowLegend", ShowLegend);
    Field("chartType", chartType);
    Part("Legend", legend_);
    Part("Backdrop", backdrop_);
    Part("Plot", plot_);
    Part("DataGrid", grid_);
    Property(
        "Row", [this](Args&) { return Variant(row_); },
        [this](Args&, const Variant& v) { SetRow(vb::CLng(v)); });
    Property(
        "Column", [this](Args&) { return Variant(column_); },
        [this](Args&, const Variant& v) { SetColumn(vb::CLng(v)); });
    Property(
        "Data", [this](Args&) { return Variant(Data()); }, [this](Args&, const Variant& v) { SetData(v); });
    Property(
        "RowLabel", [this](Args&) { return Variant(RowLabel()); },
        [this](Args&, const Variant& v) { SetRowLabel(vb::CStr(v)); });
}

// Row and Column pick the cell that Data reads and writes; each is checked against the grid's
// current size when set.
void Chart::SetRow(int32_t row) {
    grid_->CheckRow(row);
    row_ = row;
}

void Chart::SetColumn(int32_t column) {
    grid_->CheckColumn(column);
    column_ = column;
}

// An empty cell reads as an empty string; any other value is converted to text with CStr.
std::string Chart::Data() const {
    auto value = grid_->Value(row_, column_);
    return value ? vb::CStr(*value) : std::string();
}

void Chart::SetData(const Variant& value) {
    // Empty, Null or an empty string clear the cell; anything else goes through CDbl, so the
    // number 4 is stored as 4.0.
    bool none = vb::IsEmpty(value) || vb::IsNull(value) ||
                (value.is(Variant::Kind::String) && value.asString().empty());
    grid_->SetValue(row_, column_, none ? std::nullopt : std::optional(vb::CDbl(value)));
}

// Nothing is drawn when the window has no surface; otherwise the chart fills the whole surface
// from (0, 0).
void Chart::Erase() {
    win32::Surface* surface = win32::Windows().SurfaceOf(hWnd());
    if (!surface) return;
    Draw(*surface, {0, 0, surface->Width(), surface->Height()});
}

}  // namespace controls
