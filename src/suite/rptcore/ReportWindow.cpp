// Report windows.
#include "suite/rptcore/ReportWindow.h"

#include <algorithm>

#include "runtime/Conversion.h"
#include "runtime/Format.h"

namespace suite::rpt {
namespace {

// Kept for the whole process and never destroyed: a window still open when the program ends must not be torn
// down after the forms runtime it belongs to.
std::vector<std::shared_ptr<frmReport>>& Windows() {
    static auto* windows = new std::vector<std::shared_ptr<frmReport>>();
    return *windows;
}

// Windows the user closed are let go when the next one opens (never from inside their own Unload).
void DropClosed() {
    auto& w = Windows();
    w.erase(std::remove_if(w.begin(), w.end(), [](const auto& f) { return !f->IsLoaded(); }), w.end());
}

}  // namespace

frmReport::frmReport(const std::string& title, ado::Recordset& rows,
                     const std::vector<ShownColumn>& columns) {
    SetName("frmReport");
    SetCaption(title);
    Move(0, 0, 9600, 6000);
    fpReport.SetName("fpReport");
    fpReport.SetContainer(*this);
    fpReport.SetNumberFormat("#,##0.00");
    fpReport.SetMaxCols(static_cast<int32_t>(columns.size()));
    fpReport.SetMaxRows(std::max(rows.RecordCount(), 1));
    for (size_t c = 0; c < columns.size(); ++c) {
        auto col = static_cast<int32_t>(c + 1);
        fpReport.SetText(col, 0, columns[c].caption);
        fpReport.SetColWidth(col, columns[c].width);
    }
    int32_t row = 0;
    if (rows.RecordCount() > 0) rows.MoveFirst();
    for (; !rows.Eof(); rows.MoveNext()) {
        ++row;
        for (size_t c = 0; c < columns.size(); ++c) {
            vb::Variant v = rows.Fields()[columns[c].field].Value();
            if (vb::IsNull(v)) continue;
            // Dates and numbered lines read as text; amounts keep the grid's number format.
            if (v.is(vb::Variant::Kind::Date))
                v = vb::Format(v, "yyyy-mm-dd");
            else if (columns[c].text)
                v = vb::CStr(v);
            fpReport.SetText(static_cast<int32_t>(c + 1), row, v);
        }
    }
    if (row == 0) fpReport.SetMaxRows(0);
    OnResize = [this] { Form_Resize(); };
}

void frmReport::Form_Resize() {
    vb::Step([&] { fpReport.Move(0, 0, ScaleWidth(), ScaleHeight()); });
}

std::shared_ptr<frmReport> ShowReportWindow(const std::string& title, ado::Recordset& rows,
                                            const std::vector<ShownColumn>& columns) {
    DropClosed();
    auto window = forms::New<frmReport>(title, rows, columns);
    window->Show(forms::vbModeless);
    Windows().push_back(window);
    return window;
}

std::vector<std::shared_ptr<frmReport>> OpenReportWindows() {
    DropClosed();
    return Windows();
}

void CloseReportWindows() {
    for (auto& w : Windows()) vb::Step([&] { w->Unload(); });
    Windows().clear();
}

}  // namespace suite::rpt
