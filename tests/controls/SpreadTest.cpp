// The spreadsheet grid: cell texts and number display, units, hidden columns, rows moving, active cell,
// clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Object.h"
#include "controls/Spread.h"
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

}  // namespace
}  // namespace controls
