// The dashboard's links: left-panel links, the report list with its scrolling, the statement links, the two
// roads by which a click opens a function or a report, the report import and the refresh link.
#include "dashboard/dlgDataFlow.h"

#include "forms/App.h"
#include "forms/Picture.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/CallFunc.h"
#include "shell/MDIMain.h"
#include "startup/MMTS.h"
#include "startup/ProcessState.h"
#include "startup/modFunction.h"
#include "suite/zpl/Dictionary.h"
#include "win32/Window.h"

namespace {

// Colour of a hovered link, set by SetLinkHot; kLinkColour is the resting colour, the same value
// the design gives the left and statement links.
constexpr win32::COLORREF kHotColour = win32::RGB(213, 111, 26);
constexpr win32::COLORREF kLinkColour = win32::RGB(19, 35, 122);

// Reads the named field of the current row as text, passing its value through modFunction::NzValue
// before vb::CStr; every caption and tag built here goes through it.
std::string FieldText(ado::Recordset& rs, const char* field) {
    return vb::CStr(modFunction::NzValue(rs.Fields()[field].Value()));
}

// Loaded again for each report-list row and used as that row's custom mouse icon.
forms::Picture HandCursor() {
    return forms::LoadResPicture("Hand", forms::vbResCursor);
}

// The statement places 1 to 3 by company type (2 and 3 are the kinds with their own statements) and account
// type: captions of the places shown, an empty caption for a hidden place.
struct StatementCaptions {
    // Matched against the profile's GL AccountType as decimal text, so "4" matches but "04" or "
    // 4" does not.
    int16_t accountType;
    // Captions for lblBottom places 1 to 3, in that order; place 0, the cash-flow link, is not
    // covered by the table.
    const char* places[3];
};
// Searched from first to last, and the first matching accountType wins; no value appears twice.
constexpr StatementCaptions kStatementTable[] = {
    {3, {"资产负债表", "收入支出总表", ""}},
    {4, {"资产负债表(月报)", "资产负债表(年报)", "收入支出表"}},
    {5, {"资产负债表(一)", "资产负债表(二)", "收入支出表"}},
    {6, {"资产负债表(月报)", "资产负债表(年报)", "收入支出表"}},
    {7, {"资产负债表", "", ""}},
    {8, {"资产负债表", "收入支出总表", ""}},
    {9, {"资产负债表", "收入支出表", ""}},
    {10, {"资金平衡表", "", ""}},
    {11, {"资产负债表", "", ""}},
    {12, {"资产负债表", "收入支出总表", ""}},
    {1, {"资产负债表", "", ""}},
    {2, {"资产负债表", "收入支出总表", ""}},
};

// The cash-flow statement's entry row.
constexpr const char* kCashFlowTag = "0|3|5";

}  // namespace

namespace dashboard {

// Joins the three fields with '|'. For example, 0, 3 and 5 give "0|3|5". OpenLinkEntry splits the
// tag back into the three filter values.
std::string LinkTag(ado::Recordset& rs) {
    return FieldText(rs, "FAppType") + "|" + FieldText(rs, "FQAVSubID") + "|" + FieldText(rs, "FQAVIndex");
}

// Report tags are joined with ';', so they take the report road unless their field text holds
// exactly two '|'.
bool IsLinkTag(std::string_view tag) {
    return vb::Split(tag, "|").items.size() == 3;
}

// Six fields in a fixed order: 0 FDetailFuncID, 1 FClassName, 2 FSubFuncID, 3 FClassParam, 4
// FFuncName, 5 FFuncType. OpenReportEntry reads them back by these positions, so a ';' inside a
// field shifts every later part.
std::string ReportTag(ado::Recordset& rs) {
    return FieldText(rs, "FDetailFuncID") + ";" + FieldText(rs, "FClassName") + ";" +
           FieldText(rs, "FSubFuncID") + ";" + FieldText(rs, "FClassParam") + ";" +
           FieldText(rs, "FFuncName") + ";" + FieldText(rs, "FFuncType");
}

}  // namespace dashboard

// ---- left links

void dlgDataFlow::FillLeftLinks() {
    // Without a recordset the design captions and empty tags stay. The loop starts at the
    // recordset's current row, because there is no MoveFirst here.
    if (!m_rsLeft) return;
    const int32_t count = m_rsLeft->RecordCount();
    for (int32_t i = 0; i < count; ++i) {
        // Only six places exist: a seventh row ends the filling with the missing place's error.
        forms::Label& link = lblLeft[i];
        link.SetCaption(FieldText(*m_rsLeft, "FQAVCaption"));
        // lblLeft_Click requires this three-part tag before it filters m_rsLeft with it.
        link.SetTag(dashboard::LinkTag(*m_rsLeft));
        m_rsLeft->MoveNext();
    }
}

// ---- report list

void dlgDataFlow::InitReportPanel() {
    // Puts the tool icon, row 0 and the highlight band back at their unscrolled places before the
    // rebuild: row 0 at top 215, lblBack at 135 and 315 high, so the band covers the row.
    vb::Step([&] { imgTool.Move(0, 185); });
    vb::Step([&] { lblSub[0].Move(imgTool.Width() + 60, 215); });
    vb::Step([&] { lblBack.Move(60, lblSub[0].Top() - 80, 2600, 315); });
    BuildReportList();
    // The scroll range is measured only after every row has been placed.
    vb::Step([&] { UpdateReportScroll(); });
}

// Row 0 is the design label, and later rows are loaded at run time, each 150 twips below the one
// above. With row 0 at top 215 and 180 high, row 1 lands at 545.
void dlgDataFlow::PlaceListRow(int n, const std::string& caption, const std::string& tag) {
    if (n > 0) {
        vb::Step([&] { lblSub.Load(n); });
        vb::Step([&] {
            forms::Label& above = lblSub[n - 1];
            lblSub[n].Move(above.Left(), above.Top() + above.Height() + 150);
        });
    }
    vb::Step([&] { lblSub[n].SetMouseIcon(HandCursor()); });
    vb::Step([&] { lblSub[n].SetMousePointer(forms::vbCustom); });
    vb::Step([&] { lblSub[n].SetVisible(true); });
    // Brings the row in front of its container's other controls, such as the opaque lblBack that
    // hovering moves under a row.
    vb::Step([&] { lblSub[n].ZOrder(0); });
    vb::Step([&] { lblSub[n].SetCaption(caption); });
    vb::Step([&] { lblSub[n].SetToolTipText(caption); });
    // lblSub_Click uses this tag to choose between the link road and the report road.
    vb::Step([&] { lblSub[n].SetTag(tag); });
}

// Rows from m_rsSub come first and then the reports from GetRptListMird. One running index n spans
// both loops, so the report rows continue the same stack.
void dlgDataFlow::BuildReportList() {
    if (!m_rsSub) return;
    // Run-time rows are dropped first, so the indices loaded again from 1 up do not meet rows from
    // an earlier build.
    UnloadReportLabels();
    vb::Step([&] {
        // MoveFirst only when rows exist; an empty recordset is at Eof and the loop is skipped.
        if (m_rsSub->RecordCount() > 0) m_rsSub->MoveFirst();
    });
    int n = 0;
    for (; !m_rsSub->Eof(); m_rsSub->MoveNext(), ++n) {
        std::string caption, tag;
        vb::Step([&] { caption = FieldText(*m_rsSub, "FQAVCaption"); });
        vb::Step([&] { tag = dashboard::LinkTag(*m_rsSub); });
        PlaceListRow(n, caption, tag);
    }
    ado::RecordsetPtr reports;
    vb::Step([&] { reports = GetRptListMird(); });
    // With no report recordset, the list holds only the m_rsSub rows.
    if (!reports) return;
    for (; !reports->Eof(); reports->MoveNext(), ++n) {
        std::string caption, tag;
        vb::Step([&] { caption = FieldText(*reports, "FFuncName"); });
        vb::Step([&] { tag = dashboard::ReportTag(*reports); });
        PlaceListRow(n, caption, tag);
    }
}

void dlgDataFlow::UnloadReportLabels() {
    lblSub.UnloadRunTime();
}

// Sorts visible rows by whether their bottom passes picContent's height. For example, 20 rows of
// which 14 fit give Max 6 and LargeChange 14, so each step reveals one hidden row.
void dlgDataFlow::UpdateReportScroll() {
    int hidden = 0, fitting = 0;
    lblSub.ForEach([&](int, forms::Label& row) {
        if (!row.Visible()) return;
        if (row.Top() + row.Height() > picContent.Height())
            ++hidden;
        else
            ++fitting;
    });
    if (hidden >= 1) {
        VScrollRpt.SetValue(0);
        VScrollRpt.SetMax(hidden);
        VScrollRpt.SetLargeChange(fitting);
        // Records row 0's unscrolled Top, which GetReportScrollOffset uses to bring the list back
        // when the value returns to 0.
        m_iListTop = vb::CInt(lblSub[0].Top());
        VScrollRpt.SetVisible(true);
    } else {
        VScrollRpt.SetVisible(false);
    }
}

// For value v ≥ 1 it picks the row at LargeChange+v−1 and returns the shift that leaves that row's
// bottom half a row height above the pane's bottom. With LargeChange 14 and v 1, that is row 14,
// the first hidden one. At v 0 the shift is row 0's drift from m_iListTop, and it can be negative,
// moving rows down.
int32_t dlgDataFlow::GetReportScrollOffset() {
    const int v = VScrollRpt.Value();
    if (v >= 1) {
        forms::Label& row = lblSub[VScrollRpt.LargeChange() + v - 1];
        return vb::CLng(row.Height() * 1.5 + row.Top() - picContent.Height());
    }
    return vb::CLng(lblSub[0].Top() - m_iListTop);
}

void dlgDataFlow::VScrollRpt_Change() {
    // The pane is hidden while every row moves and shown once afterwards.
    picContent.SetVisible(false);
    vb::Step([&] {
        const int32_t d = GetReportScrollOffset();
        // The index of the last counted row: 14 + 6 − 1 = 19 for twenty rows.
        const int last = VScrollRpt.LargeChange() + VScrollRpt.Max() - 1;
        for (int i = 0; i <= last; ++i) vb::Step([&] { lblSub[i].SetTop(lblSub[i].Top() - d); });
        // The band and tool icon shift by the same amount, so they stay on the row they were
        // placed over.
        lblBack.SetTop(lblBack.Top() - d);
        imgTool.SetTop(imgTool.Top() - d);
    });
    picContent.SetVisible(true);
}

// ---- the two roads

void dlgDataFlow::CallEntryFunction(ado::Recordset& rs, forms::Label& label, bool bReportList) {
    // The row's fields are copied into a dictionary, and three of them are repeated under other
    // keys. Report-list calls also add FNoFilter false. If no dictionary is returned, the call
    // ends without changing the pointer.
    auto dct = modFunction::RecordToDictionary(rs);
    if (!dct) return;
    dct->Put("FUNCID", dct->Item("FDetailFuncID"));
    dct->Put("OTHERPARAM", dct->Item("FClassParam"));
    dct->Put("FSubSystemID", dct->Item("FSubFuncID"));
    if (bReportList) dct->Put("FNoFilter", false);
    // Read before window events run: a second click may filter the same recordset meanwhile.
    const std::string progId = vb::CStr(rs.Fields()["FClassName"].Value());
    // The hourglass stays through DoEvents and the call. self holds the dashboard across both,
    // since an unload can run meanwhile, as the IsLoaded check afterwards allows.
    label.SetMousePointer(forms::vbHourglass);
    const auto self = KeepAlive();
    forms::DoEvents();
    CallFunc::GetMainService()->DoCallFunc(progId, com::Object(dct));
    // A re-login meanwhile unloaded this dashboard and with it the list's run-time rows.
    if (IsLoaded()) label.SetMousePointer(forms::vbCustom);
}

void dlgDataFlow::OpenLinkEntry(ado::RecordsetPtr rs, const std::string& tag, forms::Label& label,
                                bool bReportList) {
    // rs is held here: the dashboard's unload, which may come while the road lets events run, lets go of its
    // own copy.
    const auto self = KeepAlive();
    // The tag "0|3|5" becomes the filter "FAppType=0 and FQAVSubID=3 and FQAVIndex=5". The
    // function is called only when exactly one row matches; zero or several matches do nothing.
    // The filter is cleared again afterwards.
    try {
        const vb::Array parts = vb::Split(tag, "|");
        rs->Filter("FAppType=" + vb::CStr(parts.at(0)) + " and FQAVSubID=" + vb::CStr(parts.at(1)) +
                   " and FQAVIndex=" + vb::CStr(parts.at(2)));
        if (rs->RecordCount() == 1) CallEntryFunction(*rs, label, bReportList);
        rs->Filter("");
    } catch (const vb::Error& e) {
        // The pointer is restored only while the dashboard is loaded, because the label may be
        // gone. Clearing the filter is its own step, and the message always follows.
        if (IsLoaded()) vb::Step([&] { label.SetMousePointer(forms::vbCustom); });
        vb::Step([&] { rs->Filter(""); });
        modFunction::ShowMessage(e.Description(), false);
    }
}

// Builds the parameters from the six tag parts, creates the COM object named by part 1, marks it
// UsedInMirdRpt and passes the dictionary by reference to loadAPPfunc. FFuncType is part 5
// converted with CBool, and both keys OTHERPARAM and FClassParam get part 3.
void dlgDataFlow::OpenReportEntry(const std::string& tag, forms::Label& label) {
    try {
        const vb::Array parts = vb::Split(tag, ";");
        auto part = [&](int i) { return vb::CStr(parts.at(i)); };
        auto dict = zpl::Dictionary::New();
        dict->Put("ClassObject", part(1));
        dict->Put("LoginType", "-Straight");
        dict->Put("FUNCID", part(0));
        dict->Put("OTHERPARAM", part(3));
        dict->Put("FFuncName", part(4));
        dict->Put("FClassParam", part(3));
        dict->Put("FClassName", part(1));
        dict->Put("AcctID", MMTS::GetAcctID());
        dict->Put("UserName", MMTS::GetLoginUserName());
        dict->Put("FFuncType", vb::CBool(part(5)));
        label.SetMousePointer(forms::vbHourglass);
        com::Object report = com::CreateObject(part(1));
        report.put("UsedInMirdRpt", true);
        vb::Variant parameters = com::Object(dict);
        report.call("loadAPPfunc", com::ByRef(parameters));
        // Restored only on success; the catch below restores it on failure.
        label.SetMousePointer(forms::vbCustom);
    } catch (const vb::Error& e) {
        vb::Step([&] { label.SetMousePointer(forms::vbCustom); });
        modFunction::ShowMessage(e.Description(), false);
    }
}

// ---- clicks

void dlgDataFlow::lblSub_Click(int Index) {
    forms::Label& row = lblSub[Index];
    // An empty or blank tag, such as a row that was never filled, ignores the click.
    const std::string tag = vb::Trim(row.Tag());
    if (tag.empty()) return;
    if (dashboard::IsLinkTag(tag)) {
        if (m_rsSub) OpenLinkEntry(m_rsSub, tag, row, true);
    } else {
        OpenReportEntry(tag, row);
    }
}

void dlgDataFlow::lblLeft_Click(int Index) {
    forms::Label& link = lblLeft[Index];
    // Left links take only the link road; a link whose tag was not filled with three parts does
    // nothing.
    if (m_rsLeft && dashboard::IsLinkTag(link.Tag())) OpenLinkEntry(m_rsLeft, link.Tag(), link, false);
}

void dlgDataFlow::lblRefresh_Click() {
    const auto self = KeepAlive();
    m_panel->RefreshInfoBoard();
    forms::DoEvents();
}

void dlgDataFlow::imgImport_Click() {
    // Releases the picture-button capture before the import object takes over.
    ReleasePictureButtonCapture();
    try {
        com::Object import = com::CreateObject("QavBXReportInOrOut.clsMain");
        import.put("Version", 3);
        import.call("Import", MMTS::GetPropsString(), modFunction::GetAppPath());
        // HasChanged is read before the object is released. The environment is refreshed only when
        // something changed and a main window exists.
        const bool changed = vb::CBool(import.get("HasChanged"));
        import.reset();
        if (changed)
            if (auto* main = MDIMain::Current()) main->RefreshEnvironment(true);
    } catch (const vb::Error& e) {
        modFunction::ShowMessage(e.Description(), false);
    }
}

// ---- hover

void dlgDataFlow::SetLinkHot(forms::ControlArray<forms::Label>& links, int Index, bool hot) {
    // A negative index leaves every link as it is.
    if (Index < 0) return;
    forms::Label& link = links[Index];
    link.SetFontUnderline(hot);
    link.SetForeColor(hot ? kHotColour : kLinkColour);
}

void dlgDataFlow::lblLeft_MouseMove(int Index, int, int, float, float) {
    // The hovered left link turns hot and every other link in both arrays turns cold, so at most
    // one link is hot.
    lblLeft.ForEach([&](int i, forms::Label&) { vb::Step([&] { SetLinkHot(lblLeft, i, i == Index); }); });
    lblBottom.ForEach([&](int i, forms::Label&) { vb::Step([&] { SetLinkHot(lblBottom, i, false); }); });
}

void dlgDataFlow::lblBottom_MouseMove(int Index, int, int, float, float) {
    lblBottom.ForEach([&](int i, forms::Label&) { vb::Step([&] { SetLinkHot(lblBottom, i, i == Index); }); });
    lblLeft.ForEach([&](int i, forms::Label&) { vb::Step([&] { SetLinkHot(lblLeft, i, false); }); });
}

// ---- statement links

void dlgDataFlow::ShowStatementLinks() {
    // Places 1 to 3 are hidden first; place 0, the cash-flow link, is never touched here. An
    // account type missing from the table leaves all three hidden.
    for (int i = 1; i <= 3; ++i) lblBottom[i].SetVisible(false);
    for (int i = 1; i <= 3; ++i) imgBottom[i].SetVisible(false);
    const std::string companyType = vb::CStr(GetProfileValue("General", "CompanyType"));
    const std::string accountType = vb::CStr(GetProfileValue("GL", "AccountType"));
    auto show = [&](int place, const char* caption) {
        if (*caption == '\0') return;
        lblBottom[place].SetCaption(caption);
        lblBottom[place].SetVisible(true);
        imgBottom[place].SetVisible(true);
    };
    // Company types other than 2 and 3 always show two fixed places and skip the table.
    if (companyType != "2" && companyType != "3") {
        show(1, "资产负债表");
        show(2, "利润表");
        return;
    }
    for (const auto& row : kStatementTable) {
        if (accountType != std::to_string(row.accountType)) continue;
        for (int place = 1; place <= 3; ++place) show(place, row.places[place - 1]);
        return;
    }
}

// Each report whose FFuncName equals a place's caption, ignoring case, gives that place its report
// tag. Only the first matching place is tagged per report, and a later report with the same name
// overwrites it. Places without a match keep whatever tag they had.
void dlgDataFlow::BindStatementLinks() {
    ado::RecordsetPtr rs = GetRptList();
    if (!rs) return;
    for (; !rs->Eof(); rs->MoveNext()) {
        const std::string name = FieldText(*rs, "FFuncName");
        for (int place = 1; place <= 3; ++place) {
            if (vb::StrComp(name, lblBottom[place].Caption(), vb::CompareMethod::Text) == 0) {
                lblBottom[place].SetTag(dashboard::ReportTag(*rs));
                break;
            }
        }
    }
    // Place 0 gets the fixed link tag, which lblBottom_Click uses only as a non-empty marker.
    lblBottom[0].SetTag(kCashFlowTag);
}

void dlgDataFlow::lblBottom_Click(int Index) {
    forms::Label& link = lblBottom[Index];
    // An empty tag means no report in the list matched this caption.
    if (link.Tag().empty()) {
        modFunction::ShowMessage("所登录账套中不存在" + link.Caption() + "或者用户没有权限！", true);
        return;
    }
    if (Index != 0) {
        OpenReportEntry(link.Tag(), link);
        return;
    }
    // The cash-flow entry is looked up on the local connection with the same three values as
    // kCashFlowTag, and it must return exactly one row.
    const auto self = KeepAlive();
    try {
        const ado::ConnectionPtr& local = startup::Process().g_cnLocal;
        // A missing connection is raised as an error so the catch shows its description.
        if (!local) throw vb::Error(vb::ErrNum::ObjectNotSet);
        ado::RecordsetPtr rs =
            local->Execute("Select * from ElementPosition where FAppType=0 and FQAVSubID=3 and FQAVIndex=5 ");
        if (!rs || rs->State() != ado::adStateOpen || rs->RecordCount() != 1) return;
        CallEntryFunction(*rs, link, false);
    } catch (const vb::Error& e) {
        vb::Step([&] { link.SetMousePointer(forms::vbCustom); });
        modFunction::ShowMessage(e.Description(), false);
    }
}
