// The spreadsheet grid: cell texts and number display, units, hidden columns, rows moving, active cell,
// clicks, and how it looks in a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "com/Object.h"
#include "controls/Spread.h"
#include "forms/Composition.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/FormsFixture.h"
#include "forms/Runtime.h"
#include "support/ErrorOf.h"

namespace controls {
namespace {

using vb::Variant;

class SpreadGrid : public forms::test::FormsTest {};

std::vector<std::string> Column(const Spread& grid, int32_t col) {
    std::vector<std::string> texts;
    for (int32_t r = 1; r <= grid.MaxRows(); ++r) texts.push_back(grid.GetText(col, r));
    return texts;
}

TEST_F(SpreadGrid, CellsShowNumbersWithTheGridsFormat) {
    Spread grid;
    grid.SetMaxRows(9);
    grid.SetMaxCols(3);
    grid.SetText(1, 1, "实收金额");
    grid.SetText(2, 1, 1234.57);
    grid.SetText(2, 2, 0.0);
    grid.SetText(2, 3, "1234.5");  // a text stays as it was written
    grid.SetText(2, 4, true);
    grid.SetText(0, 0, "序号");  // the corner and the headers are cells too
    grid.SetText(1, 0, "报表名称");

    EXPECT_EQ(grid.GetText(2, 1), "1234.57");
    grid.SetNumberFormat("#,##0.00");
    EXPECT_EQ(grid.GetText(2, 1), "1,234.57");
    EXPECT_EQ(grid.GetText(2, 2), "0.00");
    EXPECT_EQ(grid.GetText(2, 3), "1234.5");
    EXPECT_EQ(grid.GetText(2, 4), "True");
    EXPECT_EQ(grid.GetText(1, 1), "实收金额");
    EXPECT_EQ(grid.GetText(0, 0), "序号");
    EXPECT_EQ(grid.GetText(3, 9), "");

    // By member name: Row and Col address Text; GetText also answers through a third argument.
    com::Object obj(std::shared_ptr<Spread>(std::shared_ptr<Spread>(), &grid));
    obj.put("Row", 5);
    obj.put("Col", 3);
    obj.put("Text", -42.5);
    EXPECT_EQ(grid.GetText(3, 5), "-42.50");
    EXPECT_EQ(obj.get("Text"), Variant("-42.50"));
    Variant out;
    EXPECT_EQ(obj.call("GetText", 1, 0, com::ByRef(out)), Variant(true));
    EXPECT_EQ(out, Variant("报表名称"));
    obj.call("SetText", 1, 0, Variant());  // Empty clears the cell
    EXPECT_EQ(obj.call("GetText", 1, 0), Variant(""));
}

TEST_F(SpreadGrid, RefusesCellsAndSizesOutsideTheGrid) {
    Spread grid;
    grid.SetMaxRows(5);
    grid.SetMaxCols(5);
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"column beyond MaxCols", [&] { grid.SetText(6, 1, "x"); }, vb::ErrNum::SubscriptOutOfRange},
        {"row beyond MaxRows", [&] { grid.GetText(1, 6); }, vb::ErrNum::SubscriptOutOfRange},
        {"negative row", [&] { grid.SetRowHeight(-1, 10); }, vb::ErrNum::SubscriptOutOfRange},
        {"Row beyond MaxRows", [&] { grid.SetRow(6); }, vb::ErrNum::SubscriptOutOfRange},
        {"negative MaxRows", [&] { grid.SetMaxRows(-1); }, vb::ErrNum::InvalidPropertyValue},
        {"too many columns", [&] { grid.SetMaxCols(Spread::kMaxColsLimit + 1); },
         vb::ErrNum::InvalidPropertyValue},
        {"negative width", [&] { grid.SetColWidth(1, -1); }, vb::ErrNum::InvalidPropertyValue},
        {"header as active cell", [&] { grid.SetActiveCell(0, 1); }, vb::ErrNum::InvalidPropertyValue},
        {"unknown unit", [&] { grid.SetUnitType(2); }, vb::ErrNum::InvalidPropertyValue},
        {"delete past the end", [&] { grid.DeleteRows(5, 2); }, vb::ErrNum::SubscriptOutOfRange},
        {"insert past the end", [&] { grid.InsertRows(7, 1); }, vb::ErrNum::SubscriptOutOfRange},
    };
    for (const auto& c : cases) EXPECT_EQ(qavtest::ErrorOf(c.call).Number(), c.number) << c.what;
    EXPECT_EQ(grid.MaxRows(), 5);
}

TEST_F(SpreadGrid, SizesReadBackInTheGridsUnit) {
    Spread grid;
    // Normal units: widths in characters of the grid's font (6 pixels at 9 points, so 90 twips at 96 dpi),
    // row heights in points.
    grid.SetColWidth(1, 26);
    grid.SetRowHeight(0, 22);
    EXPECT_DOUBLE_EQ(grid.ColWidth(1), 26);
    EXPECT_DOUBLE_EQ(grid.ColWidthTwips(1), 26 * 90);
    EXPECT_DOUBLE_EQ(grid.RowHeightTwips(0), 440);

    grid.SetUnitType(UnitTwips);
    EXPECT_DOUBLE_EQ(grid.ColWidth(1), 2340);
    EXPECT_DOUBLE_EQ(grid.RowHeight(0), 440);
    grid.SetRowHeight(3, 45 * 0.8);  // a thin separator row at 120 dpi
    grid.SetColWidth(2, 1985);
    EXPECT_DOUBLE_EQ(grid.RowHeight(3), 36);
    EXPECT_DOUBLE_EQ(grid.ColWidth(2), 1985);
    EXPECT_DOUBLE_EQ(grid.RowHeight(4), 255);  // never set

    com::Object obj(std::shared_ptr<Spread>(std::shared_ptr<Spread>(), &grid));
    obj.put("RowHeight", 1, 270);
    EXPECT_EQ(obj.get("RowHeight", 1), Variant(270.0));
    obj.put("ColHidden", 3, true);
    EXPECT_TRUE(grid.ColHidden(3));
    EXPECT_FALSE(grid.ColHidden(4));
}

TEST_F(SpreadGrid, DeleteAndInsertRowsMoveCellsAndHeights) {
    Spread grid;
    grid.SetUnitType(UnitTwips);
    grid.SetMaxRows(5);
    grid.SetMaxCols(2);
    for (int32_t r = 1; r <= 5; ++r) {
        grid.SetText(1, r, std::string(1, static_cast<char>('A' + r - 1)));
        grid.SetRowHeight(r, 100 * r);
    }
    grid.SetActiveCell(1, 4);

    grid.DeleteRows(2, 1);
    EXPECT_EQ(grid.MaxRows(), 4);
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_DOUBLE_EQ(grid.RowHeight(2), 300);
    EXPECT_EQ(grid.ActiveRow(), 3);  // still on "D"

    grid.InsertRows(1, 2);
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"", "", "A", "C", "D", "E"}));
    EXPECT_EQ(grid.ActiveRow(), 5);
    grid.InsertRows(7, 1);  // after the last row: appends
    EXPECT_EQ(grid.MaxRows(), 7);

    // Deleting every row leaves an empty grid without an active row.
    grid.DeleteRows(1, 7);
    EXPECT_EQ(grid.MaxRows(), 0);
    EXPECT_EQ(grid.ActiveRow(), 0);
    grid.SetMaxRows(1);
    EXPECT_EQ(grid.GetText(1, 1), "");
    EXPECT_EQ(grid.ActiveRow(), 1);

    // A smaller grid drops what lies beyond it.
    grid.SetText(2, 1, "x");
    grid.SetMaxCols(1);
    grid.SetMaxCols(2);
    EXPECT_EQ(grid.GetText(2, 1), "");
}

TEST_F(SpreadGrid, DoubleClickMakesTheCellActiveThenRaisesDblClick) {
    forms::Form form;
    Spread grid;
    grid.SetContainer(form);
    grid.SetUnitType(UnitTwips);
    grid.SetMaxRows(20);
    grid.SetMaxCols(5);
    grid.SetColWidth(0, 300);
    grid.SetRowHeight(0, 300);
    for (int32_t c = 1; c <= 5; ++c) grid.SetColWidth(c, 1500);
    for (int32_t c = 2; c <= 5; ++c) grid.SetColHidden(c, true);
    grid.Move(0, 0, 6000, 3000);
    grid.SetTopRow(10);

    std::vector<std::pair<int32_t, int32_t>> clicks;
    grid.DblClick.connect([&](int32_t Col, int32_t Row) { clicks.emplace_back(Col, Row); });
    form.Show();
    // The middle of the grid (3000, 1500) lies beyond the row headers and column 1 while the columns after
    // it are hidden; once column 3 shows it lands there, in the fifth row shown from the top row.
    forms::PostDblClick(grid);
    forms::DoEvents();
    ASSERT_EQ(clicks.size(), 0u) << "the point lies beyond the only shown column";

    grid.SetColHidden(3, false);
    forms::PostDblClick(grid);
    forms::DoEvents();
    ASSERT_EQ(clicks, (std::vector<std::pair<int32_t, int32_t>>{{3, 14}}));
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 14);

    grid.DoubleClickCell(1, 2);
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_EQ(clicks.back(), (std::pair<int32_t, int32_t>{1, 2}));
}

// Columns 0 to 3 are 300, 1500, 1500 (hidden) and 900 twips wide, rows 300 high: at 15 twips a pixel the
// header column is 20 pixels, column 1 100, column 3 60; every row 20.
void SmallBoard(Spread& grid) {
    grid.SetUnitType(UnitTwips);
    grid.SetMaxCols(3);
    grid.SetMaxRows(4);
    grid.SetColWidth(0, 300);
    grid.SetRowHeight(0, 300);
    for (int32_t c = 1; c <= 3; ++c) grid.SetColWidth(c, c == 3 ? 900 : 1500);
    for (int32_t r = 1; r <= 4; ++r) grid.SetRowHeight(r, 300);
    grid.SetColHidden(2, true);
}

TEST_F(SpreadGrid, DoubleClickReachesTheGridAndTheFormsHandlersAlike) {
    // The grid finds the cell under the mouse itself, whatever the form wires to the element's events: its
    // own handlers on a single grid, or a control array's handlers by index.
    forms::Form form;
    Spread single;
    forms::ControlArray<Spread> fpGrid("fpGrid");
    struct Case {
        const char* what;
        std::function<Spread&()> make;
    };
    std::vector<std::string> heard;
    auto hear = [&heard](std::string what) { heard.push_back(std::move(what)); };
    const Case cases[] = {
        {"a single grid with the form's handlers",
         [&]() -> Spread& {
             single.OnMouseDown = [&](int, int, float, float) { hear("MouseDown"); };
             single.OnDblClick = [&] { hear("DblClick"); };
             return single;
         }},
        {"an element of a control array",
         [&]() -> Spread& {
             fpGrid.OnMouseDown = [&](int i, int, int, float, float) {
                 hear("MouseDown(" + std::to_string(i) + ")");
             };
             fpGrid.OnDblClick = [&](int i) { hear("DblClick(" + std::to_string(i) + ")"); };
             return fpGrid.Design(1);
         }},
    };
    for (const auto& c : cases) {
        Spread& grid = c.make();
        grid.SetContainer(form);
        SmallBoard(grid);
        grid.SetColHidden(2, false);
        // The middle (2000, 750) lies in column 2 (1800 to 3300) and row 2 (600 to 900) ...
        grid.Move(0, 0, 4000, 1500);
        std::vector<std::pair<int32_t, int32_t>> cells;
        grid.DblClick.connect([&](int32_t Col, int32_t Row) { cells.emplace_back(Col, Row); });
        form.Show();
        grid.ZOrder(0);
        heard.clear();
        forms::PostDblClick(grid);
        forms::DoEvents();
        EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{2, 2}})) << c.what;
        EXPECT_EQ(grid.ActiveCol(), 2) << c.what;
        EXPECT_EQ(grid.ActiveRow(), 2) << c.what;
        const std::string index = grid.Index() < 0 ? "" : "(" + std::to_string(grid.Index()) + ")";
        EXPECT_EQ(heard, (std::vector<std::string>{"MouseDown" + index, "DblClick" + index})) << c.what;
        // ... and in row 4 once the top row is 3.
        grid.SetTopRow(3);
        forms::PostDblClick(grid);
        forms::DoEvents();
        EXPECT_EQ(cells.back(), (std::pair<int32_t, int32_t>{2, 4})) << c.what;
        grid.SetVisible(false);
    }
}

// The pixels of one colour inside a region, as the smallest rectangle around them (empty when none).
win32::RECT Extent(const win32::Surface& s, const win32::RECT& region, win32::COLORREF colour) {
    win32::RECT box{region.right, region.bottom, region.left, region.top};
    for (int32_t y = region.top; y < region.bottom; ++y)
        for (int32_t x = region.left; x < region.right; ++x)
            if (s.GetPixel(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

class SpreadPicture : public forms::test::FormsTest {
protected:
    static constexpr win32::COLORREF kInk = win32::RGB(0, 0, 0);
    static constexpr win32::COLORREF kLines = win32::RGB(200, 0, 0);
    static constexpr win32::COLORREF kHeaderLines = win32::RGB(0, 0, 200);
    static constexpr win32::COLORREF kHeader = win32::RGB(174, 198, 250);

    void SetUp() override {
        FormsTest::SetUp();
        grid.SetContainer(form);
        SmallBoard(grid);
        grid.GridColor = kLines;
        grid.ShadowDark = kHeaderLines;
        grid.ShadowColor = kHeader;
        grid.SetNumberFormat("#,##0.00");
        grid.Move(0, 0, 4500, 1800);  // 300 x 120 pixels
        form.Show();
    }

    forms::Form form;
    Spread grid;
};

TEST_F(SpreadPicture, TextsLandInTheirCellsAligned) {
    // Set after the grid is shown: the screenshot shows them all the same.
    grid.SetText(1, 1, "ABC");
    grid.SetText(3, 2, 1234.5);
    grid.SetText(3, 0, "Qty");
    grid.SetRowHeight(3, 600);
    const win32::Surface shot = forms::Compose(form);
    enum Align { Left, Right, Centre };
    struct Case {
        const char* what;
        win32::RECT cell;  // pixels, grid lines included
        int32_t width;     // of the text
        Align align;
    };
    const Case cases[] = {
        {"a text to the left", {20, 20, 120, 40}, win32::Surface::TextWidth("ABC"), Left},
        // Column 3 follows column 1: the hidden column takes no room.
        {"a number to the right, formatted",
         {120, 40, 180, 60},
         win32::Surface::TextWidth("1,234.50"),
         Right},
        {"a header text centred", {120, 0, 180, 20}, win32::Surface::TextWidth("Qty"), Centre},
        {"the column letter where no header is set",
         {20, 0, 120, 20},
         win32::Surface::TextWidth("A"),
         Centre},
        {"the row number in a row twice as high", {0, 60, 20, 100}, win32::Surface::TextWidth("3"), Centre},
    };
    for (const auto& c : cases) {
        win32::RECT ink = Extent(shot, c.cell, kInk);
        ASSERT_LT(ink.left, ink.right) << c.what << ": no text";
        EXPECT_GE(ink.left, c.cell.left + 2) << c.what;
        EXPECT_LE(ink.right, c.cell.right - 3) << c.what;
        EXPECT_LE(ink.right - ink.left, c.width) << c.what;
        EXPECT_GE(ink.right - ink.left, c.width - 2) << c.what;
        // Glyphs stand in the middle third of the row's height.
        const int32_t middle = (c.cell.top + c.cell.bottom) / 2;
        EXPECT_LT(ink.top, middle) << c.what;
        EXPECT_GT(ink.bottom, middle) << c.what;
        const int32_t inkCentre = (ink.left + ink.right) / 2,
                      cellCentre = (c.cell.left + c.cell.right - 1) / 2;
        switch (c.align) {
            case Left:
                EXPECT_LE(ink.left, c.cell.left + 4) << c.what;
                break;
            case Right:
                EXPECT_GE(ink.right, c.cell.right - 6) << c.what;
                break;
            case Centre:
                EXPECT_LE(std::abs(inkCentre - cellCentre), 3) << c.what;
                break;
        }
    }
}

TEST_F(SpreadPicture, GridLinesRunAlongTheShownColumnsAndRows) {
    grid.SetRowHeight(3, 600);
    win32::Surface shot = forms::Compose(form);
    // Right edges of the header column and of columns 1 and 3; column 2 is hidden, so nothing at 219.
    for (int32_t y : {30, 50, 90}) {
        EXPECT_EQ(shot.GetPixel(19, y), kHeaderLines) << y;
        EXPECT_EQ(shot.GetPixel(119, y), kLines) << y;
        EXPECT_EQ(shot.GetPixel(179, y), kLines) << y;
        EXPECT_NE(shot.GetPixel(150, y), kLines) << y;
        EXPECT_NE(shot.GetPixel(219, y), kLines) << y << ": the hidden column took room";
    }
    EXPECT_EQ(shot.GetPixel(60, 19), kHeaderLines) << "below the header row";
    EXPECT_EQ(shot.GetPixel(60, 10), kHeader);
    EXPECT_EQ(shot.GetPixel(10, 30), kHeader) << "the header column";
    // Rows 1 and 2 are 20 pixels high, row 3 40.
    EXPECT_EQ(shot.GetPixel(60, 39), kLines);
    EXPECT_EQ(shot.GetPixel(60, 59), kLines);
    EXPECT_NE(shot.GetPixel(60, 79), kLines);
    EXPECT_EQ(shot.GetPixel(60, 99), kLines);
    EXPECT_EQ(shot.GetPixel(60, 70), win32::RGB(255, 255, 255)) << "a data cell in the back colour";

    // Showing column 2 moves column 3 along by its width; a header sized to nothing takes no room.
    grid.SetColHidden(2, false);
    grid.SetColWidth(0, 0);
    shot = forms::Compose(form);
    EXPECT_EQ(shot.GetPixel(99, 30), kLines);
    EXPECT_EQ(shot.GetPixel(199, 30), kLines);
    EXPECT_EQ(shot.GetPixel(259, 30), kLines);
    EXPECT_NE(shot.GetPixel(19, 30), kHeaderLines);

    // Headers switched off take no room, on the screen or under the mouse, and keep their sizes.
    grid.SetColWidth(0, 300);
    com::Args none;
    grid.Put("DisplayColHeaders", none, false);
    grid.SetDisplayRowHeaders(false);
    shot = forms::Compose(form);
    EXPECT_EQ(shot.GetPixel(99, 10), kLines) << "column 1 from the left edge";
    EXPECT_EQ(shot.GetPixel(60, 19), kLines) << "row 1 from the top";
    EXPECT_NE(shot.GetPixel(10, 10), kHeader);
    EXPECT_EQ(grid.CellAt(0, 0), (std::pair<int32_t, int32_t>{1, 1}));
    EXPECT_EQ(grid.ColWidth(0), 300);
    EXPECT_EQ(grid.Get("DisplayColHeaders", none), Variant(false));
}

TEST_F(SpreadPicture, RowModesShowTheActiveRowInTheSelectionColours) {
    const win32::COLORREF selBack = win32::RGB(234, 235, 255), selFore = win32::RGB(33, 123, 233);
    grid.SelBackColor = selBack;
    grid.SelForeColor = selFore;
    grid.SetText(1, 2, "x");
    grid.SetActiveCell(1, 2);
    EXPECT_EQ(forms::Compose(form).GetPixel(60, 45), win32::RGB(255, 255, 255))
        << "normal mode: no row selected";
    grid.OperationMode = 3;
    grid.Refresh();
    const win32::Surface shot = forms::Compose(form);
    EXPECT_EQ(shot.GetPixel(60, 45), selBack);
    EXPECT_EQ(shot.GetPixel(150, 45), selBack) << "the whole row";
    EXPECT_EQ(shot.GetPixel(60, 25), win32::RGB(255, 255, 255)) << "other rows";
    EXPECT_LT(Extent(shot, {20, 40, 120, 60}, selFore).left, 120) << "its text in the selection's colour";
}

}  // namespace
}  // namespace controls
