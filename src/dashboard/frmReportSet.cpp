// The report settings dialog: two grids of items not shown and shown, moves between them, save and defaults.
#include "dashboard/frmReportSet.h"

#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/ProcessState.h"
#include "startup/modFunction.h"

namespace {

// Each grid row has five columns. Column 1 is the caption the user sees. Column 2 holds FAppType
// for an entry or FRptID for a report. Columns 3 and 4 hold FQAVSubID and FQAVIndex, which stay
// empty for reports. Column 5 holds the kind marker. InitGrid hides columns 2 to 5.
constexpr int32_t kCols = 5;
// SaveSettings compares column 5 only with the entry marker. A row with "0" is updated in
// ElementPosition on the local connection. A row with any other text is updated in
// t_Rpt_Content_mird on the main connection.
constexpr const char* kKindEntry = "0";
constexpr const char* kKindReport = "1";

// Every grid cell and every key spliced into the reset statements passes through here, so each
// field value goes through NzValue and then CStr.
std::string Text(ado::Recordset& rs, const char* field) {
    return vb::CStr(modFunction::NzValue(rs.Fields()[field].Value()));
}

// Writes one grid row from five texts.
void PutRow(controls::Spread& grid, int32_t row, const std::array<std::string, kCols>& cells) {
    // cells[0] goes to column 1, so the index is the column minus one. Row 0 is the header row, so
    // callers pass rows from 1.
    for (int32_t c = 1; c <= kCols; ++c) grid.SetText(c, row, cells[static_cast<size_t>(c - 1)]);
}

}  // namespace

// The add and remove buttons and the double-clicks all call MoveRow on the active row of the
// source grid. The "all" buttons call MoveAll. Each search box looks only in its own grid.
frmReportSet::frmReportSet() {
    Design();
    OnLoad = [this] { Form_Load(); };
    OnQueryUnload = [this](int& Cancel, int UnloadMode) { Form_QueryUnload(Cancel, UnloadMode); };
    cmdAdd.OnClick = [this] { MoveRow(fpLeft, fpRight, fpLeft.ActiveRow()); };
    cmdDelete.OnClick = [this] { MoveRow(fpRight, fpLeft, fpRight.ActiveRow()); };
    cmdAddAll.OnClick = [this] { MoveAll(fpLeft, fpRight); };
    cmdDeleteAll.OnClick = [this] { MoveAll(fpRight, fpLeft); };
    cmdExit.OnClick = [this] { Unload(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdReset.OnClick = [this] { cmdReset_Click(); };
    fpLeft.DblClick.connect([this](int32_t, int32_t) { MoveRow(fpLeft, fpRight, fpLeft.ActiveRow()); });
    fpRight.DblClick.connect([this](int32_t, int32_t) { MoveRow(fpRight, fpLeft, fpRight.ActiveRow()); });
    // The search runs again on every change of the box, using the trimmed text.
    txtLeft.OnChange = [this] { FindRow(fpLeft, vb::Trim(txtLeft.Text())); };
    txtRight.OnChange = [this] { FindRow(fpRight, vb::Trim(txtRight.Text())); };
}

// The two frames have the same size, at x 120 and x 5040. The four move buttons sit in the 3540
// column between them. Save, exit and reset sit in one row at y 5400, below the frames.
void frmReportSet::Design() {
    SetName("frmReportSet");
    SetCaption("报表设置");
    SetBorderStyle(3);
    Move(0, 0, 8490, 6270);

    fraLeft.SetName("fraLeft");
    fraLeft.SetCaption("未加入报表");
    fraLeft.SetContainer(*this);
    fraLeft.Move(120, 120, 3255, 5115);
    fraRight.SetName("fraRight");
    fraRight.SetCaption("已添加报表");
    fraRight.SetContainer(*this);
    fraRight.Move(5040, 120, 3255, 5115);

    // The label starts at 120 and is 900 wide, so the box starts at 1020, where the label ends.
    // Both frames use this lambda, so both search rows line up.
    const auto placeSearch = [](forms::Label& lbl, forms::TextBox& txt, forms::Frame& fra, const char* name,
                                const char* txtName, const char* caption) {
        lbl.SetName(name);
        lbl.SetCaption(caption);
        lbl.SetBackStyle(forms::vbTransparent);
        lbl.SetContainer(fra);
        lbl.Move(120, 300, 900, 255);
        txt.SetName(txtName);
        txt.SetContainer(fra);
        txt.Move(1020, 255, 2100, 300);
    };
    placeSearch(lblLeft, txtLeft, fraLeft, "lblLeft", "txtLeft", "查找(&V)：");
    placeSearch(lblRight, txtRight, fraRight, "lblRight", "txtRight", "查找(&X)：");

    fpLeft.SetName("fpLeft");
    fpLeft.SetToolTipText("双击添加报表");
    fpLeft.SetContainer(fraLeft);
    fpLeft.Move(120, 675, 3015, 4320);
    fpRight.SetName("fpRight");
    fpRight.SetToolTipText("双击移除报表");
    fpRight.SetContainer(fraRight);
    fpRight.Move(120, 675, 3015, 4320);

    // Every button gets height 375; only the left, top and width differ.
    const auto placeButton = [this](forms::CommandButton& cmd, const char* name, const char* caption,
                                    double left, double top, double width) {
        cmd.SetName(name);
        cmd.SetCaption(caption);
        cmd.SetContainer(*this);
        cmd.Move(left, top, width, 375);
    };
    placeButton(cmdAdd, "cmdAdd", "添加(&A) >", 3540, 1200, 1335);
    placeButton(cmdDelete, "cmdDelete", "< 移除(&D)", 3540, 1800, 1335);
    placeButton(cmdAddAll, "cmdAddAll", "全部添加(&Q)>>", 3540, 2400, 1335);
    placeButton(cmdDeleteAll, "cmdDeleteAll", "<<全部移除(&P)", 3540, 3000, 1335);
    placeButton(cmdReset, "cmdReset", "恢复为默认设置(&L)", 120, 5400, 1935);
    placeButton(cmdOK, "cmdOK", "保存(&S)", 5760, 5400, 1095);
    placeButton(cmdExit, "cmdExit", "退出(&E)", 7080, 5400, 1095);
}

// The three flags are cleared on each load. The left grid is filled from items flagged as not
// shown and the right grid from items flagged as shown.
void frmReportSet::Form_Load() {
    if (auto* main = forms::TheRuntime().MainMDI()) SetIcon(main->Icon());
    m_bDirty = m_bSaved = m_bChanged = false;
    InitGrid(fpLeft);
    InitGrid(fpRight);
    FillGrid(fpLeft, false);
    FillGrid(fpRight, true);
}

// The grid ends with zero data rows and only column 1 visible. cmdReset calls this again to empty
// both grids before refilling them.
void frmReportSet::InitGrid(controls::Spread& grid) {
    modFunction::InitSpreadGrid(grid);
    grid.SetMaxCols(kCols);
    grid.SetMaxRows(0);
    grid.SetText(1, 0, "报表名称");
    grid.SetColWidth(1, 26);
    for (int32_t c = 2; c <= kCols; ++c) grid.SetColHidden(c, true);
}

void frmReportSet::FillGrid(controls::Spread& grid, bool bShown) {
    auto& process = startup::Process();
    // If either connection is missing, the grid stays empty as InitGrid left it, and no message is
    // shown.
    if (!process.g_cnLocal || !process.g_cnMain) return;
    try {
        auto rs = process.g_cnLocal->Execute(
            std::string("Select * from ") + "ElementPosition" +
            (bShown ? " where FAppType=0 and FDetailFuncType=3 and FisShow='1' order by Forder"
                    : " where FAppType=0 and FDetailFuncType=3 and FisShow='0' order by Forder"));
        grid.SetMaxRows(rs->RecordCount());
        int32_t row = 0;
        // Entries arrive in Forder order, so on the right grid the row number follows the saved
        // order. SaveSettings later writes each row number back as Forder.
        for (; !rs->Eof(); rs->MoveNext())
            PutRow(grid, ++row,
                   {Text(*rs, "FQAVCaption"), Text(*rs, "FAppType"), Text(*rs, "FQAVSubID"),
                    Text(*rs, "FQAVIndex"), kKindEntry});

        // Reports are appended after all entries, and the grid grows by one row for each report.
        // SaveSettings stores no order for reports.
        auto reports = process.g_cnMain->Execute(std::string("Select * from  ") + "t_Rpt_Content_mird" +
                                                 (bShown ? " where FRptType = 1 and  FVisibleInList='1'  "
                                                         : " where FRptType = 1 and  FVisibleInList='0'  "));
        for (; !reports->Eof(); reports->MoveNext()) {
            grid.SetMaxRows(grid.MaxRows() + 1);
            PutRow(grid, grid.MaxRows(),
                   {Text(*reports, "FRptName"), Text(*reports, "FRptID"), "", "", kKindReport});
        }
    } catch (const vb::Error& e) {
        // The rows read so far stay; the user learns why the list is short.
        modFunction::ShowMessage(e.Description(), false);
    }
}

// The five cells are copied before DeleteRows, because that call shifts the rows below it up. The
// copy goes to the end of `to`, so a row moved back does not return to its old place. An empty
// grid or a row below 1 changes nothing, and the flags stay as they were.
void frmReportSet::MoveRow(controls::Spread& from, controls::Spread& to, int32_t row) {
    if (from.MaxRows() == 0 || row < 1) return;
    std::array<std::string, kCols> cells;
    for (int32_t c = 1; c <= kCols; ++c) cells[static_cast<size_t>(c - 1)] = from.GetText(c, row);
    from.DeleteRows(row, 1);
    to.SetMaxRows(to.MaxRows() + 1);
    PutRow(to, to.MaxRows(), cells);
    m_bDirty = m_bChanged = true;
}

void frmReportSet::MoveAll(controls::Spread& from, controls::Spread& to) {
    // The loop walks from the last row up, so each deletion leaves the lower indices valid. As a
    // result the rows arrive reversed: left rows A, B, C are appended to the right grid as C, B,
    // A.
    for (int32_t r = from.MaxRows(); r >= 1; --r) MoveRow(from, to, r);
}

// The first row whose caption contains the text, ignoring case, becomes the top, current and
// active row, keeping the current column. Later matches are ignored, and no match leaves the grid
// where it was. Inside vb::Step nothing thrown by the search gets out.
void frmReportSet::FindRow(controls::Spread& grid, const std::string& text) {
    vb::Step([&] {
        for (int32_t r = 1; r <= grid.MaxRows(); ++r) {
            if (vb::InStr(1, grid.GetText(1, r), text, vb::CompareMethod::Text) > 0) {
                grid.SetTopRow(r);
                grid.SetRow(r);
                grid.SetActiveCell(grid.Col(), r);
                return;
            }
        }
    });
}

// The right grid becomes the new shown set. First every entry and every report is hidden. Then
// each right-grid row is shown again, and an entry's Forder becomes its row number. For example,
// an entry in row 5 that comes after two reports gets Forder=5.
bool frmReportSet::SaveSettings() {
    auto& process = startup::Process();
    const ado::ConnectionPtr local = process.g_cnLocal, main = process.g_cnMain;
    if (!local || !main) return false;
    bool localBegun = false, mainBegun = false, localKept = false;
    ado::RecordsetPtr before;
    try {
        // The local file commits first; should the account set then refuse its half, the entries are put back
        // as they were, so that the two databases never disagree about what the list shows.
        before = local->Execute(
            "select FAppType, FQAVSubID, FQAVIndex, FisShow, Forder from ElementPosition where FAppType=0 "
            "and "
            "FDetailFuncType=3");
        // Both transactions begin before the first update. The flags record which ones are open,
        // so the catch rolls back only those.
        local->BeginTrans();
        localBegun = true;
        main->BeginTrans();
        mainBegun = true;
        local->Execute(std::string("update ") + "ElementPosition" +
                       " set FisShow='0' where FAppType=0 and FDetailFuncType=3");
        main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                      " set FVisibleInList='0' where FRptType = 1 ");
        for (int32_t r = 1; r <= fpRight.MaxRows(); ++r) {
            const std::string col2 = fpRight.GetText(2, r), col3 = fpRight.GetText(3, r),
                              col4 = fpRight.GetText(4, r), kind = fpRight.GetText(5, r);
            if (kind == kKindEntry)
                local->Execute(std::string("update ") + "ElementPosition" +
                               " set FisShow='1',Forder=" + std::to_string(r) + " where FAppType=" + col2 +
                               " and FQAVSubID=" + col3 + " and FQAVIndex=" + col4);
            else
                main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                              " set FVisibleInList='1' where FRptType = 1 " + " and FrptID=" + col2);
        }
        local->CommitTrans();
        // localBegun is cleared right after the commit, so the catch does not roll back a
        // committed transaction. localKept then tells the catch to restore the entries by hand.
        localBegun = false;
        localKept = true;
        main->CommitTrans();
        return true;
    } catch (const vb::Error&) {
        // Each rollback runs inside vb::Step, so a failing rollback cannot escape the handler and
        // skip the other rollback or the restore.
        if (localBegun) vb::Step([&] { local->RollbackTrans(); });
        if (mainBegun) vb::Step([&] { main->RollbackTrans(); });
        // The message appears only when the restore also fails. When the restore works, the caller
        // just reports that the save failed.
        if (localKept && !RestoreEntries(*local, *before))
            modFunction::ShowMessage("报表设置只保存到了本机，账套中的报表未能保存，请重新保存。", false);
        return false;
    }
}

// The restore runs in its own transaction, and the values are passed as parameters straight from
// the snapshot. MoveFirst rewinds the recordset whatever its position. Any failure rolls back, so
// no half-restored state is committed.
bool frmReportSet::RestoreEntries(ado::Connection& local, ado::Recordset& before) {
    bool begun = false;
    try {
        local.BeginTrans();
        begun = true;
        for (before.MoveFirst(); !before.Eof(); before.MoveNext()) {
            auto& f = before.Fields();
            local.Execute(
                "update ElementPosition set FisShow=?, Forder=? where FAppType=? and FQAVSubID=? and "
                "FQAVIndex=?",
                {f["FisShow"].Value(), f["Forder"].Value(), f["FAppType"].Value(), f["FQAVSubID"].Value(),
                 f["FQAVIndex"].Value()});
        }
        local.CommitTrans();
        return true;
    } catch (const vb::Error&) {
        if (begun) vb::Step([&] { local.RollbackTrans(); });
        return false;
    }
}

// On success m_bDirty is cleared, so closing does not ask again, and m_bSaved together with
// m_bChanged makes HasSaved true. On failure the flags stay as they were, so closing still asks.
void frmReportSet::cmdOK_Click() {
    if (SaveSettings()) {
        m_bDirty = false;
        m_bSaved = true;
        modFunction::ShowInfo("保存成功!");
    } else {
        modFunction::ShowInfo("保存失败!");
    }
}

// The reset ignores the grids. It hides every entry, shows again the entries flagged as shown in
// ElementPosition_BAK, and hides every report. If the user answers No, nothing changes.
void frmReportSet::cmdReset_Click() {
    if (forms::MsgBox("是否确认恢复为默认设置?", forms::vbQuestion + forms::vbYesNo,
                      modFunction::kPromptTitle) == forms::vbNo)
        return;
    auto& process = startup::Process();
    const ado::ConnectionPtr local = process.g_cnLocal, main = process.g_cnMain;
    if (!local || !main) return;
    bool localBegun = false;
    try {
        local->BeginTrans();
        localBegun = true;
        local->Execute(std::string("update ") + "ElementPosition" +
                       " set FisShow='0' where FAppType=0 and FDetailFuncType=3");
        auto defaults =
            local->Execute(std::string("Select * from ") + "ElementPosition_BAK" +
                           " where FAppType=0 and FDetailFuncType=3 and FisShow='1' order by Forder");
        // The numbering restarts at 1 whatever the backup held. For example, backup Forder values
        // 2, 5 and 9 become 1, 2 and 3.
        int32_t i = 0;
        for (; !defaults->Eof(); defaults->MoveNext())
            local->Execute(std::string("update ") + "ElementPosition" + " set FisShow='1',Forder=" +
                           std::to_string(++i) + " where FAppType=" + Text(*defaults, "FAppType") +
                           " and FQAVSubID=" + Text(*defaults, "FQAVSubID") +
                           " and FQAVIndex=" + Text(*defaults, "FQAVIndex"));
        main->Execute(std::string("update ") + "t_Rpt_Content_mird" +
                      " set FVisibleInList='0' where FRptType = 1 ");
        local->CommitTrans();
    } catch (const vb::Error& e) {
        if (localBegun) vb::Step([&] { local->RollbackTrans(); });
        modFunction::ShowMessage(e.Description(), false);
        return;
    }
    // The grids are rebuilt only after the commit, so a failed reset keeps the user's unsaved
    // moves. m_bDirty keeps its value, so a pending prompt still appears on close.
    InitGrid(fpLeft);
    InitGrid(fpRight);
    FillGrid(fpLeft, false);
    FillGrid(fpRight, true);
    m_bSaved = m_bChanged = true;
}

// Only moves set m_bDirty. Cancel keeps the dialog open. Yes saves and then closes even when the
// save failed. No closes without saving.
void frmReportSet::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
    if (!m_bDirty) return;
    const int answer = forms::MsgBox("数据已改动,是否保存?", forms::vbQuestion + forms::vbYesNoCancel,
                                     modFunction::kPromptTitle);
    if (answer == forms::vbCancel)
        Cancel = 1;
    else if (answer == forms::vbYes)
        cmdOK_Click();
}
