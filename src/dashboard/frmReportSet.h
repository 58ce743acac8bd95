// The report settings dialog: which function entries and reports the dashboard's report list shows, and in
// which order the entries come.
#pragma once

#include <array>
#include <string>

#include "ado/Connection.h"
#include "controls/Spread.h"
#include "forms/Controls.h"
#include "forms/Form.h"

class frmReportSet final : public forms::Form {
public:
    frmReportSet();

    // True when, by the time the dialog closed, a row was moved and a save succeeded, or the defaults were
    // restored: the opener then logs in again so that the dashboard shows the new choice.
    bool HasSaved() const { return m_bChanged && m_bSaved; }

    // Design.
    forms::Frame fraLeft, fraRight;
    controls::Spread fpLeft, fpRight;
    forms::Label lblLeft, lblRight;
    forms::TextBox txtLeft, txtRight;
    forms::CommandButton cmdAdd, cmdDelete, cmdAddAll, cmdDeleteAll, cmdReset, cmdOK, cmdExit;

    // Saves the right grid as the shown choice; true when both databases committed.
    bool SaveSettings();
    // Puts the entries' shown flags and order back as `before` read them; false when that failed too.
    static bool RestoreEntries(ado::Connection& local, ado::Recordset& before);
    // Moves row `row` of `from` to the end of `to`.
    void MoveRow(controls::Spread& from, controls::Spread& to, int32_t row);

private:
    void Design();
    void Form_Load();
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    void InitGrid(controls::Spread& grid);
    // The items not shown (left) or shown (right): the function entries, then the reports.
    void FillGrid(controls::Spread& grid, bool bShown);
    void MoveAll(controls::Spread& from, controls::Spread& to);
    static void FindRow(controls::Spread& grid, const std::string& text);
    void cmdOK_Click();
    void cmdReset_Click();

    // A row was moved since the last successful save; a save succeeded or the defaults were restored; a row
    // was moved or the defaults were restored.
    bool m_bDirty = false;
    bool m_bSaved = false;
    bool m_bChanged = false;
};
