// The spreadsheet grid: cells with texts and numbers, headers, hidden columns, sizes, active and top row.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "com/Event.h"
#include "controls/ControlBase.h"
#include "runtime/Variant.h"
#include "win32/Surface.h"

namespace controls {

// The unit of RowHeight and ColWidth. Normal: column widths in characters of the grid's font, row heights in
// points. Twips: both in twips, the unit of the grid's own Width and Height.
inline constexpr int32_t UnitNormal = 0;
inline constexpr int32_t UnitTwips = 1;

// Row 0 holds the column headers and column 0 the row headers; data cells are 1..MaxCols by 1..MaxRows.
// Cells, row heights and hidden columns are kept only where they were set, so a large grid costs nothing.
class Spread final : public ControlBase {
public:
    // Beyond these a grid is refused (error 380).
    static constexpr int32_t kMaxRowsLimit = 1'000'000;
    static constexpr int32_t kMaxColsLimit = 16'384;

    Spread();
    std::string_view TypeName() const override { return "Spread"; }
    std::string ClassName() const override { return "Spread"; }

    int32_t MaxRows() const { return maxRows_; }
    // Fewer rows drop the cells below the new last row.
    void SetMaxRows(int32_t rows);
    int32_t MaxCols() const { return maxCols_; }
    void SetMaxCols(int32_t cols);

    // The cell that Text reads and writes (headers included).
    int32_t Row() const { return row_; }
    void SetRow(int32_t row);
    int32_t Col() const { return col_; }
    void SetCol(int32_t col);
    std::string Text() const { return GetText(col_, row_); }
    void SetText(const vb::Variant& value) { SetText(col_, row_, value); }

    // A number (not a text holding one) shows with NumberFormat when there is one; everything else as CStr
    // writes it. A cell outside the grid is error 9.
    void SetText(int32_t col, int32_t row, const vb::Variant& value);
    std::string GetText(int32_t col, int32_t row) const;
    // The pattern numbers show with, vb::Format's ("#,##0.00"); empty: as CStr writes them.
    const std::string& NumberFormat() const { return numberFormat_; }
    void SetNumberFormat(std::string pattern);

    int32_t UnitType() const { return unitType_; }
    void SetUnitType(int32_t unit);
    // In the grid's unit; set and read back through the same unit.
    double RowHeight(int32_t row) const;
    void SetRowHeight(int32_t row, double height);
    double ColWidth(int32_t col) const;
    void SetColWidth(int32_t col, double width);
    // In twips whatever the unit (for drawing and hit testing).
    double RowHeightTwips(int32_t row) const;
    double ColWidthTwips(int32_t col) const;
    bool ColHidden(int32_t col) const;
    void SetColHidden(int32_t col, bool hidden);

    // Whether the row headers (column 0) and the column headers (row 0) show; hidden ones take no room, on
    // the screen as under the mouse, and keep their sizes and texts.
    bool DisplayRowHeaders() const { return displayRowHeaders_; }
    void SetDisplayRowHeaders(bool display);
    bool DisplayColHeaders() const { return displayColHeaders_; }
    void SetDisplayColHeaders(bool display);

    // The active cell lies among the data cells; 0 where the grid has no rows (or columns).
    int32_t ActiveRow() const { return activeRow_; }
    int32_t ActiveCol() const { return activeCol_; }
    void SetActiveCell(int32_t col, int32_t row);
    // The first data row shown below the headers.
    int32_t TopRow() const { return topRow_; }
    void SetTopRow(int32_t row);

    // Rows row..row+count-1 go and the rows below move up: MaxRows falls by count.
    void DeleteRows(int32_t row, int32_t count);
    // count empty rows come before row (MaxRows + 1 appends): MaxRows grows by count.
    void InsertRows(int32_t row, int32_t count);

    // The cell at a point of the grid's area in twips (headers are row or column 0), or none beyond the
    // cells.
    std::optional<std::pair<int32_t, int32_t>> CellAt(double x, double y) const;
    // A double click of the user on a cell: a data cell becomes the active cell, then DblClick(Col, Row).
    // The grid does this before the element's own events, which stay free for the form (or a control array).
    void DoubleClickCell(int32_t col, int32_t row);
    com::Event<int32_t, int32_t> DblClick;

    // The look, as the standard grid look sets it.
    bool AllowColMove = true;
    int32_t Appearance = 0;
    int32_t EditEnterAction = 0;
    bool EditModeReplace = false;
    int32_t ButtonDrawMode = 0;
    int32_t OperationMode = 0;
    win32::COLORREF SelBackColor = 0x8000000Du;  // the system's highlight colours
    win32::COLORREF SelForeColor = 0x8000000Eu;
    win32::COLORREF ShadowColor = 0x8000000Fu;
    win32::COLORREF GridColor = win32::RGB(192, 192, 192);
    win32::COLORREF ShadowDark = 0x80000010u;
    int32_t UserResize = 3;

    // Draws the grid over the whole surface as the user sees it: the header row and column (where shown and
    // not sized to nothing) in the shadow colour, from the top row down and left to right the shown columns
    // with their widths and heights, grid lines along the cells' right and bottom edges, cell texts in the
    // built-in font (numbers to the right, other texts to the left, headers centred), and in the row modes of
    // OperationMode the active row in the selection colours.
    void Draw(win32::Surface& surface) const;

protected:
    void Erase() override;
    void OwnMouseDown(int Button, int Shift, float X, float Y) override;
    void OwnDblClick() override;

private:
    struct RowData {
        std::map<int32_t, vb::Variant> cells;  // by column
        std::optional<double> height;          // twips
    };
    struct ColData {
        std::optional<double> width;  // twips
        bool hidden = false;
    };

    void CheckCell(int32_t col, int32_t row) const;
    // The cell's value as set; null for an empty cell.
    const vb::Variant* Value(int32_t col, int32_t row) const;
    // A number (not a text holding one, nor a Boolean) shows with NumberFormat and to the right.
    static bool IsNumber(const vb::Variant& value);
    void CheckDataRows(int32_t row, int32_t count, int32_t last) const;
    double CharWidthTwips() const;
    // The room a column or row takes on the screen, in twips: none for hidden columns and headers.
    double ShownColWidth(int32_t col) const;
    double ShownRowHeight(int32_t row) const;
    void KeepPositionsInGrid();
    // Tells observers and paints the grid anew.
    void Redraw(std::string_view what);

    int32_t maxRows_ = 500;
    int32_t maxCols_ = 500;
    int32_t row_ = 1, col_ = 1;
    int32_t activeRow_ = 1, activeCol_ = 1;
    int32_t topRow_ = 1;
    int32_t unitType_ = UnitNormal;
    bool displayRowHeaders_ = true;
    bool displayColHeaders_ = true;
    std::string numberFormat_;
    std::map<int32_t, RowData> rows_;
    std::map<int32_t, ColData> cols_;
    std::pair<int32_t, int32_t> pressed_{0, 0};  // the cell a mouse button last went down on
};

}  // namespace controls
