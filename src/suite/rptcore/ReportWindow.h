// The window a report opens in: its rows in a grid, one column per shown field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Recordset.h"
#include "controls/Spread.h"
#include "forms/Form.h"

namespace suite::rpt {

// A field of the report's recordset as the window shows it.
struct ShownColumn {
    std::string field;
    std::string caption;
    double width = 12;  // characters
    bool text = false;  // shown as text (a line number), not as an amount
};

class frmReport final : public forms::Form {
public:
    frmReport(const std::string& title, ado::Recordset& rows, const std::vector<ShownColumn>& columns);

    controls::Spread fpReport;

private:
    void Form_Resize();
};

// Opens a report window modeless and keeps it until it is closed.
std::shared_ptr<frmReport> ShowReportWindow(const std::string& title, ado::Recordset& rows,
                                            const std::vector<ShownColumn>& columns);
// The report windows still open (oldest first).
std::vector<std::shared_ptr<frmReport>> OpenReportWindows();
// Closes every report window (tests, and the end of a session).
void CloseReportWindows();

}  // namespace suite::rpt
