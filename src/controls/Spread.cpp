// Cells, sizes, hidden columns, active and top row, row insertion and deletion of the spreadsheet grid.
#include "controls/Spread.h"

#include <algorithm>

#include "forms/TextMetrics.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"

namespace controls {

using com::Args;
using vb::Variant;

namespace {

// Converts points to twips: the default height of 12.75 points × 20 = 255 twips.
constexpr double kTwipsPerPoint = 20;
constexpr double kDefaultRowHeight = 255;     // twips: 12.75 points
constexpr double kDefaultColChars = 9;        // characters of the grid's font
constexpr double kDefaultHeaderColChars = 4;  // the row-number column

// Column comes first, as in every cell call of the grid: Cell(3, 7) gives "cell (3, 7)".
std::string Cell(int32_t col, int32_t row) {
    return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
}

}  // namespace

// Each member is bound to a setter that validates and redraws, not to the raw field. The indexed
// properties (RowHeight, ColWidth, ColHidden) take the row or column as their first argument for
// both read and write.
Spread::Spread() {
    backColor_ = forms::vbWindowBackground;
    Property(
        "MaxRows", [this](Args&) { return Variant(maxRows_); },
        [this](Args&, const Variant& v) { SetMaxRows(vb::CLng(v)); });
    Property(
        "MaxCols", [this](Args&) { return Variant(maxCols_); },
        [this](Args&, const Variant& v) { SetMaxCols(vb::CLng(v)); });
    Property(
        "Row", [this](Args&) { return Variant(row_); },
        [this](Args&, const Variant& v) { SetRow(vb::CLng(v)); });
    Property(
        "Col", [this](Args&) { return Variant(col_); },
        [this](Args&, const Variant& v) { SetCol(vb::CLng(v)); });
    Property(
        "Text", [this](Args&) { return Variant(Text()); }, [this](Args&, const Variant& v) { SetText(v); });
    Method("SetText", [this](Args& a) {
        SetText(vb::CLng(a[0]), vb::CLng(a[1]), a[2]);
        return Variant();
    });
    // GetText(col, row) gives the text; with a third argument it is written there and the call gives True.
    Method("GetText", [this](Args& a) {
        std::string text = GetText(vb::CLng(a[0]), vb::CLng(a[1]));
        if (a.size() < 3) return Variant(text);
        // a.ref(2) writes the text back into the caller's third argument. The call's result is
        // then True instead of the text.
        a.ref(2) = text;
        return Variant(true);
    });
    Property(
        "NumberFormat", [this](Args&) { return Variant(numberFormat_); },
        [this](Args&, const Variant& v) { SetNumberFormat(vb::CStr(v)); });
    Property(
        "UnitType", [this](Args&) { return Variant(unitType_); },
        [this](Args&, const Variant& v) { SetUnitType(vb::CLng(v)); });
    Property(
        "RowHeight", [this](Args& a) { return Variant(RowHeight(vb::CLng(a[0]))); },
        [this](Args& a, const Variant& v) { SetRowHeight(vb::CLng(a[0]), vb::CDbl(v)); });
    Property(
        "ColWidth", [this](Args& a) { return Variant(ColWidth(vb::CLng(a[0]))); },
        [this](Args& a, const Variant& v) { SetColWidth(vb::CLng(a[0]), vb::CDbl(v)); });
    Property(
        "ColHidden", [this](Args& a) { return Variant(ColHidden(vb::CLng(a[0]))); },
        [this](Args& a, const Variant& v) { SetColHidden(vb::CLng(a[0]), vb::CBool(v)); });
    Property(
        "DisplayRowHeaders", [this](Args&) { return Variant(displayRowHeaders_); },
        [this](Args&, const Variant& v) { SetDisplayRowHeaders(vb::CBool(v)); });
    Property(
        "DisplayColHeaders", [this](Args&) { return Variant(displayColHeaders_); },
        [this](Args&, const Variant& v) { SetDisplayColHeaders(vb::CBool(v)); });
    // Read only here: the active cell changes only through SetActiveCell, clicks and row edits.
    Property("ActiveRow", [this](Args&) { return Variant(activeRow_); });
    Property("ActiveCol", [this](Args&) { return Variant(activeCol_); });
    Method("SetActiveCell", [this](Args& a) {
        SetActiveCell(vb::CLng(a[0]), vb::CLng(a[1]));
        return Variant();
    });
    Property(
        "TopRow", [this](Args&) { return Variant(topRow_); },
        [this](Args&, const Variant& v) { SetTopRow(vb::CLng(v)); });
    Method("DeleteRows", [this](Args& a) {
        DeleteRows(vb::CLng(a[0]), vb::CLng(a[1]));
        return Variant();
    });
    Method("InsertRows", [this](Args& a) {
        InsertRows(vb::CLng(a[0]), vb::CLng(a[1]));
        return Variant();
    });
    Field("AllowColMove", AllowColMove);
    Field("Appearance", Appearance);
    Field("EditEnterAction", EditEnterAction);
    Field("EditModeReplace", EditModeReplace);
    Field("ButtonDrawMode", ButtonDrawMode);
    Field("OperationMode", OperationMode);
    ColourField("SelBackColor", SelBackColor);
    ColourField("SelForeColor", SelForeColor);
    ColourField("ShadowColor", ShadowColor);
    ColourField("GridColor", GridColor);
    ColourField("ShadowDark", ShadowDark);
    Field("UserResize", UserResize);
}

// A point outside the cells becomes (-1, -1), so OwnDblClick raises nothing. A header cell is
// stored but never made active. Clicking the row header of row 3 leaves the active cell alone, and
// a double click then raises DblClick(0, 3).
void Spread::OwnMouseDown(int, int, float x, float y) {
    // The user's double click lands on the cell the button went down on.
    pressed_ = CellAt(x, y).value_or(std::pair{-1, -1});
    if (pressed_.first >= 1 && pressed_.second >= 1) SetActiveCell(pressed_.first, pressed_.second);
}

void Spread::OwnDblClick() {
    if (pressed_.first >= 0) DblClick.raise(pressed_.first, pressed_.second);
}

void Spread::SetMaxRows(int32_t rows) {
    if (rows < 0 || rows > kMaxRowsLimit) InvalidValue("MaxRows " + std::to_string(rows));
    maxRows_ = rows;
    // upper_bound drops every row keyed above the new count: MaxRows = 10 erases rows 11 and on.
    // Header row 0 always stays.
    rows_.erase(rows_.upper_bound(rows), rows_.end());
    KeepPositionsInGrid();
    Redraw("MaxRows");
}

void Spread::SetMaxCols(int32_t cols) {
    if (cols < 0 || cols > kMaxColsLimit) InvalidValue("MaxCols " + std::to_string(cols));
    maxCols_ = cols;
    // Runs over every stored row, header row 0 included, so header texts beyond the new last
    // column go too.
    for (auto& [row, data] : rows_) data.cells.erase(data.cells.upper_bound(cols), data.cells.end());
    cols_.erase(cols_.upper_bound(cols), cols_.end());
    KeepPositionsInGrid();
    Redraw("MaxCols");
}

void Spread::SetRow(int32_t row) {
    // The row is checked against the current column, and SetCol checks against the current row.
    CheckCell(col_, row);
    row_ = row;
}

void Spread::SetCol(int32_t col) {
    CheckCell(col, row_);
    col_ = col;
}

void Spread::SetText(int32_t col, int32_t row, const Variant& value) {
    CheckCell(col, row);
    // An Empty value removes the cell, so Value gives null and GetText an empty string. Any other
    // value is stored as given and converted only when read.
    if (vb::IsEmpty(value))
        rows_[row].cells.erase(col);
    else
        rows_[row].cells[col] = value;
    Redraw("Text");
}

std::string Spread::GetText(int32_t col, int32_t row) const {
    CheckCell(col, row);
    const Variant* v = Value(col, row);
    if (!v) return {};
    // Only real numbers go through vb::Format, and only when a pattern is set. Texts, Booleans and
    // numbers without a pattern read as CStr writes them.
    return IsNumber(*v) && !numberFormat_.empty() ? vb::Format(*v, numberFormat_) : vb::CStr(*v);
}

const Variant* Spread::Value(int32_t col, int32_t row) const {
    auto r = rows_.find(row);
    if (r == rows_.end()) return nullptr;
    auto c = r->second.cells.find(col);
    return c == r->second.cells.end() ? nullptr : &c->second;
}

bool Spread::IsNumber(const Variant& value) {
    // Booleans are excluded, so True neither takes the number pattern nor aligns right.
    return value.isNumeric() && !value.is(Variant::Kind::Boolean);
}

void Spread::SetNumberFormat(std::string pattern) {
    numberFormat_ = std::move(pattern);
    Redraw("NumberFormat");
}

// No redraw: sizes stay stored in twips, and the unit only changes how they are read and written.
void Spread::SetUnitType(int32_t unit) {
    if (unit != UnitNormal && unit != UnitTwips) InvalidValue("UnitType " + std::to_string(unit));
    unitType_ = unit;
}

double Spread::RowHeight(int32_t row) const {
    double twips = RowHeightTwips(row);
    // Normal unit: the default 255 twips reads as 255 / 20 = 12.75 points.
    return unitType_ == UnitTwips ? twips : twips / kTwipsPerPoint;
}

void Spread::SetRowHeight(int32_t row, double height) {
    // Column 0 is always in range, so this checks only the row.
    CheckCell(0, row);
    if (height < 0) InvalidValue("a negative row height");
    // Heights are stored in twips whatever the unit: 15 points set in the normal unit store 300.
    rows_[row].height = unitType_ == UnitTwips ? height : height * kTwipsPerPoint;
    Redraw("RowHeight");
}

double Spread::ColWidth(int32_t col) const {
    double twips = ColWidthTwips(col);
    // Normal unit: twips divided by the width of "0" in the current font. After a font change the
    // same stored width reads as a different number of characters.
    return unitType_ == UnitTwips ? twips : twips / CharWidthTwips();
}

void Spread::SetColWidth(int32_t col, double width) {
    CheckCell(col, 0);
    if (width < 0) InvalidValue("a negative column width");
    cols_[col].width = unitType_ == UnitTwips ? width : width * CharWidthTwips();
    Redraw("ColWidth");
}

double Spread::RowHeightTwips(int32_t row) const {
    CheckCell(0, row);
    auto r = rows_.find(row);
    return r != rows_.end() && r->second.height ? *r->second.height : kDefaultRowHeight;
}

double Spread::ColWidthTwips(int32_t col) const {
    CheckCell(col, 0);
    auto c = cols_.find(col);
    if (c != cols_.end() && c->second.width) return *c->second.width;
    // An unset width follows the font: 4 characters for the row-header column, 9 for data columns.
    return (col == 0 ? kDefaultHeaderColChars : kDefaultColChars) * CharWidthTwips();
}

bool Spread::ColHidden(int32_t col) const {
    CheckCell(col, 0);
    auto c = cols_.find(col);
    return c != cols_.end() && c->second.hidden;
}

void Spread::SetColHidden(int32_t col, bool hidden) {
    CheckCell(col, 0);
    cols_[col].hidden = hidden;
    Redraw("ColHidden");
}

void Spread::SetDisplayRowHeaders(bool display) {
    displayRowHeaders_ = display;
    Redraw("DisplayRowHeaders");
}

void Spread::SetDisplayColHeaders(bool display) {
    displayColHeaders_ = display;
    Redraw("DisplayColHeaders");
}

double Spread::ShownColWidth(int32_t col) const {
    // Column 0 shows by DisplayRowHeaders, data columns by their hidden flag. A hidden column
    // keeps its stored width and only takes no room.
    bool shown = col == 0 ? displayRowHeaders_ : !ColHidden(col);
    return shown ? ColWidthTwips(col) : 0;
}

double Spread::ShownRowHeight(int32_t row) const {
    return row == 0 && !displayColHeaders_ ? 0 : RowHeightTwips(row);
}

void Spread::SetActiveCell(int32_t col, int32_t row) {
    // Headers are refused with error 380 before the range check, which gives error 9.
    if (col < 1 || row < 1) InvalidValue("the active " + Cell(col, row) + " is a header");
    CheckCell(col, row);
    activeCol_ = col;
    activeRow_ = row;
    Redraw("ActiveCell");
}

void Spread::SetTopRow(int32_t row) {
    // TopRow counts data rows only, so 0 (the header row) is refused.
    if (row < 1) InvalidValue("TopRow " + std::to_string(row));
    CheckCell(0, row);
    topRow_ = row;
    Redraw("TopRow");
}

void Spread::DeleteRows(int32_t row, int32_t count) {
    // Example: with MaxRows 10, DeleteRows(9, 3) asks for rows 9..11 and fails with error 9. A
    // count of 0 passes.
    CheckDataRows(row, count, maxRows_);
    std::map<int32_t, RowData> kept;
    // Rebuilds the map so that rows past the range shift up. Deleting rows 3..4 keeps 0, 1 and 2,
    // drops 3 and 4, and renumbers 5 as 3.
    for (auto& [r, data] : rows_) {
        if (r < row)
            kept.emplace(r, std::move(data));
        else if (r >= row + count)
            kept.emplace(r - count, std::move(data));
    }
    rows_ = std::move(kept);
    maxRows_ -= count;
    // A position inside the deleted range keeps its number and so lands on the row that moved up
    // into it. Positions now past MaxRows are clamped afterwards.
    if (activeRow_ >= row + count) activeRow_ -= count;
    if (topRow_ >= row + count) topRow_ -= count;
    if (row_ >= row + count) row_ -= count;
    KeepPositionsInGrid();
    Redraw("Rows");
}

void Spread::InsertRows(int32_t row, int32_t count) {
    // The last allowed position is MaxRows + 1, so the rows can be appended. With a count of 0,
    // only the row is checked here.
    CheckDataRows(row, 0, maxRows_ + 1);
    // Written as a subtraction so the sum cannot overflow. It keeps MaxRows within kMaxRowsLimit.
    if (count < 0 || count > kMaxRowsLimit - maxRows_)
        InvalidValue("inserting " + std::to_string(count) + " rows");
    std::map<int32_t, RowData> moved;
    // Rows at or after the insertion point move down by count. Header row 0 is always below row,
    // so it stays.
    for (auto& [r, data] : rows_) moved.emplace(r < row ? r : r + count, std::move(data));
    rows_ = std::move(moved);
    maxRows_ += count;
    if (activeRow_ >= row) activeRow_ += count;
    if (row_ >= row) row_ += count;
    KeepPositionsInGrid();
    Redraw("Rows");
}

std::optional<std::pair<int32_t, int32_t>> Spread::CellAt(double x, double y) const {
    // Columns are found by adding the shown widths left to right, starting after the header. A
    // hidden column adds 0 and so is never hit. Example: header 400 twips and column 1 900 twips
    // puts x = 1000 in column 1 (400..1300). Rows are counted from TopRow, not row 1. A point past
    // the last column or row gives none.
    if (x < 0 || y < 0) return std::nullopt;
    std::optional<int32_t> col, row;
    double edge = ShownColWidth(0);
    if (x < edge) col = 0;
    for (int32_t c = 1; !col && c <= maxCols_; ++c)
        if (x < (edge += ShownColWidth(c))) col = c;
    edge = ShownRowHeight(0);
    if (y < edge) row = 0;
    for (int32_t r = topRow_; !row && r <= maxRows_; ++r)
        if (y < (edge += ShownRowHeight(r))) row = r;
    if (!col || !row) return std::nullopt;
    return std::pair{*col, *row};
}

void Spread::DoubleClickCell(int32_t col, int32_t row) {
    CheckCell(col, row);
    // A header double click raises DblClick without moving the active cell.
    if (col >= 1 && row >= 1) SetActiveCell(col, row);
    DblClick.raise(col, row);
}

void Spread::CheckCell(int32_t col, int32_t row) const {
    // Index 0 is allowed in both directions, so headers pass. Anything past MaxCols or MaxRows is
    // error 9.
    if (col < 0 || row < 0 || col > maxCols_ || row > maxRows_)
        NoSuchItem(Cell(col, row) + " lies outside " + std::to_string(maxCols_) + " columns and " +
                   std::to_string(maxRows_) + " rows");
}

void Spread::CheckDataRows(int32_t row, int32_t count, int32_t last) const {
    // The last parameter lets InsertRows accept MaxRows + 1 while DeleteRows stops at MaxRows. The
    // message always names maxRows_.
    if (row < 1 || count < 0 || row > last || (count > 0 && row + count - 1 > last))
        NoSuchItem("rows " + std::to_string(row) + " to " + std::to_string(row + count - 1) + " of " +
                   std::to_string(maxRows_));
}

void Spread::Redraw(std::string_view what) {
    Changed(what);
    Invalidate();
}

double Spread::CharWidthTwips() const {
    // The grid's character unit: the width of "0" in the current font, in twips.
    return forms::TextSize("0", Font()).first;
}

void Spread::KeepPositionsInGrid() {
    auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); };
    // The active cell stays among data cells, or 0 when there are none. TopRow stays at least 1
    // even with no rows. Row and Col may remain 0, on the headers.
    activeRow_ = maxRows_ == 0 ? 0 : clamp(activeRow_, 1, maxRows_);
    activeCol_ = maxCols_ == 0 ? 0 : clamp(activeCol_, 1, maxCols_);
    topRow_ = clamp(topRow_, 1, std::max(1, maxRows_));
    row_ = clamp(row_, 0, maxRows_);
    col_ = clamp(col_, 0, maxCols_);
}

}  // namespace controls
