// The console's state in plain text, read from the same controls a person would look at.
#include "app/SessionReport.h"

#include <optional>
#include <string>

#include "analysis/AnalysisPanel.h"
#include "dashboard/dlgDataFlow.h"
#include "runtime/Format.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "win32/Window.h"

namespace app {
namespace {

void WriteGrid(std::ostream& out, const controls::Spread& grid) {
    // Row 0 is never written; columns start at 0, and hidden columns and empty cells are skipped,
    // with the remaining cells joined by two spaces.
    for (int32_t row = 1; row <= grid.MaxRows(); ++row) {
        std::string line;
        for (int32_t col = 0; col <= grid.MaxCols(); ++col) {
            std::string cell = grid.GetText(col, row);
            if (grid.ColHidden(col) || cell.empty()) continue;
            line += (line.empty() ? "" : "  ") + cell;
        }
        // A row left with no visible text writes no line at all.
        if (!line.empty()) out << "    " << line << "\n";
    }
}

// One line per bar: the series (column) label and its value in each category (row).
void WriteChart(std::ostream& out, controls::Chart& chart) {
    auto& grid = chart.DataGrid();
    for (int32_t col = 1; col <= grid.ColumnCount(); ++col) {
        out << "    " << grid.ColumnLabel(col, 1);
        for (int32_t row = 1; row <= grid.RowCount(); ++row) {
            std::optional<double> v = grid.Value(row, col);
            // A category with no value prints "-", and others get thousands separators and two
            // decimals, for example 1234.5 becomes "1,234.50".
            out << "  " << (v ? vb::Format(*v, "#,##0.00") : std::string("-"));
        }
        out << "\n";
    }
}

}  // namespace

void WriteSessionReport(std::ostream& out) {
    MDIMain* main = MDIMain::Current();
    // Without a main window nothing is written, and without a dlgDataFlow dashboard only the title
    // and status lines are written.
    if (!main) return;
    out << win32::GetWindowText(main->hWnd()) << "\n";
    std::string status;
    for (const auto& panel : main->sb->Panels()) {
        if (panel->Text().empty()) continue;
        // Empty panels are skipped, so the status line is the non-empty panel texts joined by " |
        // ".
        if (!status.empty()) status += " | ";
        status += panel->Text();
    }
    out << "  " << status << "\n";

    auto dashboard = shell::Shell().dashboard;
    auto* board = dashboard ? dynamic_cast<dlgDataFlow*>(&dashboard->DashboardForm()) : nullptr;
    if (!board) return;
    analysis::AnalysisPanel& panel = board->Panel();
    // Label i heads grid i, one pair for each index up to the grid array's upper bound.
    for (int16_t i = 0; i <= panel.fpGrid.UBound(); ++i) {
        out << "  " << panel.lblTx[i].Caption() << "\n";
        WriteGrid(out, panel.fpGrid[i]);
    }
    // Only the current analysis is written: its tab caption, the combo's text in parentheses, and
    // then its chart.
    out << "  " << panel.lblWork[panel.m_iCurAnalysis].Caption() << " (" << panel.cboSJ.Text() << ")\n";
    WriteChart(out, panel.MSChart);
}

}  // namespace app
