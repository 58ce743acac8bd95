// The dashboard's life cycle: load, first build, activation, keys, closing and unload; its public members.
#include "dashboard/dlgDataFlow.h"

#include "dashboard/ReportTables.h"
#include "dashboard/frmReportSet.h"
#include "forms/App.h"
#include "forms/Picture.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "shell/MDIMain.h"
#include "startup/MMTS.h"
#include "startup/ProcessState.h"
#include "startup/QAVPublic.h"
#include "startup/mdlLanguage.h"
#include "startup/modDefine.h"
#include "startup/modFunction.h"
#include "suite/common/ObjectFactory.h"
#include "win32/Window.h"

namespace {

// The period list opens this many pixels tall.
constexpr int32_t kPeriodListHeight = 330;

}  // namespace

// Order matters here. The main connection must be open before SyncMirdReportTable uses g_cnMain.
// An error from the sync leaves Form_Load, so nothing below it runs.
void dlgDataFlow::Form_Load() {
    auto& process = startup::Process();
    if (!modFunction::OpenMainConnection()) {
        modFunction::ShowMessage("创建QAV数据库连接对象失败!", false);
        forms::App().End();
    }
    // The content is not built yet, so the first maximised activation will run BuildContent. The
    // ready flag and the back picture stay off until that build completes.
    m_bFirstActivate = true;
    process.g_bDashboardReady = false;
    m_panel->m_bZoomed = false;
    picBack.SetVisible(false);
    dashboard::SyncMirdReportTable(*process.g_cnMain);
    dashboard::OpenElementRecordsets(process.g_cnLocal, m_rsSub, m_rsLeft);
    m_panel->LoadRefreshSetting();
    // This must come before any layout: it sets m_dblScale and m_dblGrid1Height, which
    // ArrangeBanner and ArrangeInfoBoard read.
    SetInfoGridHeights();
    InitDecorations();
}

void dlgDataFlow::InitDecorations() {
    lblRefresh.SetMouseIcon(forms::LoadResPicture("Hand", forms::vbResCursor));
    lblRefresh.SetMousePointer(forms::vbCustom);
    // The analysis panel's layout places the period list; here it only gets the height of its open list.
    m_panel->cboSJ.SetDropDownHeight(kPeriodListHeight);
    // Inside Step, a failure in the industry lookup or the picture load skips only the logo. An
    // industry ID of 0 keeps the designed logo; ID 3 loads bmp/main_mird_3.bmp from the common
    // directory.
    vb::Step([&] {
        int16_t industryID = 0, demo = 0;
        std::string industryName;
        QAVPublic::QAV_industryType(industryID, industryName, demo);
        if (industryID != 0)
            imgLogo.SetPicture(forms::LoadPicture(QAVPublic::GetCommonDir() + "bmp/main_mird_" +
                                                  std::to_string(industryID) + ".bmp"));
    });
}

void dlgDataFlow::Form_Activate() {
    startup::Process().g_bDashboardActive = true;
    // The toolbar and caption switch to the dashboard only when the main window's active form is
    // this one.
    if (auto* main = MDIMain::Current(); main && main->ActiveForm() == this) {
        main->SetToolBar(Bar.get());
        main->SetCaption(mdlLanguage::LoadText(modDefine::GetProductTitle()));
    }
    // Builds once, only while maximised, and never during a build already in progress.
    // m_bFirstActivate clears only at the end of a complete build, so an activation that is not
    // maximised tries again next time.
    if (m_bFirstActivate && !m_bBuilding && WindowState() == forms::vbMaximized) BuildContent();
}

void dlgDataFlow::BuildContent() {
    // Declared first so that it goes last, after the guard below has cleared the flag.
    const auto self = KeepAlive();
    // Building sets m_bBuilding for this scope and clears it on every exit, including an exception
    // or the early return below.
    struct Building {
        bool& flag;
        explicit Building(bool& f) : flag(f) { flag = true; }
        ~Building() { flag = false; }
    } building(m_bBuilding);
    ShowStatementLinks();
    ArrangeLeftPanel();
    InitReportPanel();
    ResetSearchButton();
    m_panel->RefreshInfoBoard();
    m_panel->lblWork_Click(0);
    // The first analysis lets window events run; a re-login among them replaced this dashboard, and the
    // ready flag now belongs to the new one.
    if (!IsLoaded()) return;
    lblSub_MouseMove(0, forms::vbLeftButton, forms::vbShiftMask, 0, 0);
    startup::Process().g_bDashboardReady = true;
    picBack.SetVisible(true);
    // Reached only after the whole build has run. The early return above leaves this flag set.
    m_bFirstActivate = false;
}

std::shared_ptr<void> dlgDataFlow::KeepAlive() {
    // weak_from_this is empty when no shared_ptr owns the form, so lock() then returns an empty
    // pointer.
    return weak_from_this().lock();
}

void dlgDataFlow::Form_Deactivate() {
    startup::Process().g_bDashboardActive = false;
}

// F1 shows help and zeroes both arguments so the key goes no further. F10 alone, or Alt alone
// (KeyCode 0) or with a letter, is handed to the main window's bar, when it has one.
void dlgDataFlow::Form_KeyDown(int& KeyCode, int& Shift) {
    auto* main = MDIMain::Current();
    if (!main) return;
    if (KeyCode == forms::vbKeyF1) {
        main->ShowHelp();
        KeyCode = 0;
        Shift = 0;
    } else if ((KeyCode == forms::vbKeyF10 && Shift == 0) ||
               (Shift == forms::vbAltMask &&
                (KeyCode == 0 || (KeyCode >= forms::vbKeyA && KeyCode <= forms::vbKeyZ)))) {
        if (main->Bar) main->Bar->KeyDown(KeyCode, Shift);
    }
}

void dlgDataFlow::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The dashboard goes only with the main window or a re-login, never by its own close box.
    if (UnloadMode == forms::vbFormControlMenu) Cancel = 1;
}

// Cancel is not read, so an unload that gets this far always completes. The recordsets and report
// labels are let go before the main connection closes.
void dlgDataFlow::Form_Unload(int& /*Cancel*/) {
    m_rsLeft.reset();
    m_rsSub.reset();
    UnloadReportLabels();
    modFunction::CloseConnection(startup::Process().g_cnMain);
}

// ---- public members

ado::RecordsetPtr dlgDataFlow::GetRptList() {
    // The service is made through the object factory here, but by ProgID directly in
    // GetRptListMird. Both let the service object go before converting the result they got.
    com::Object catalogue = common::ObjectFactory::Instance()->CreateByProgID("QAVRptSrvDv.SrvRptRetrieve");
    const vb::Variant rs = catalogue.call("GetRptRS", MMTS::GetPropsString());
    catalogue.reset();
    return ado::AsRecordset(rs);
}

ado::RecordsetPtr dlgDataFlow::GetRptListMird() {
    com::Object catalogue = com::CreateObject("QAVRptSrvDv.SrvRptRetrieve");
    const vb::Variant rs = catalogue.call("GetRptRS_Mird", MMTS::GetPropsString());
    catalogue.reset();
    return ado::AsRecordset(rs);
}

int16_t dlgDataFlow::GetProfileValue(std::string_view sFCategory, std::string_view sKey) {
    return dashboard::GetProfileValue(sFCategory, sKey);
}

// HasSaved is read before the dialog is released. The environment refresh runs only when it saved
// and a main window exists.
void dlgDataFlow::SetReport() {
    auto dlg = forms::New<frmReportSet>();
    dlg->Show(forms::vbModal);
    const bool saved = dlg->HasSaved();
    dlg.reset();
    if (saved)
        if (auto* main = MDIMain::Current()) main->RefreshEnvironment(true);
}

void dlgDataFlow::imgSet_Click() {
    // Any mouse capture the picture buttons hold is dropped before the modal dialog opens.
    ReleasePictureButtonCapture();
    SetReport();
}

int32_t dlgDataFlow::RefreshTime() const {
    return m_panel->RefreshTime;
}
void dlgDataFlow::SetRefreshTime(int32_t seconds) {
    m_panel->RefreshTime = seconds;
}
int32_t dlgDataFlow::RefreshTimeIncreament() const {
    return m_panel->RefreshTimeIncreament;
}
void dlgDataFlow::SetRefreshTimeIncreament(int32_t seconds) {
    m_panel->RefreshTimeIncreament = seconds;
}

void dlgDataFlow::ReleasePictureButtonCapture() {
    // m_bCaptured guards the release, so calling this again without a new capture does nothing.
    if (!m_bCaptured) return;
    win32::ReleaseCapture();
    m_bCaptured = false;
}

ado::RecordsetPtr dlgDataFlow::GetRsBySQL(std::string_view sql) {
    try {
        com::Object report = common::ObjectFactory::Instance()->CreateByProgID("QAVMReport.ClsReport");
        const vb::Variant rs = report.call("GetRsBySQL", MMTS::GetPropsString(), std::string(sql));
        report.reset();
        return ado::AsRecordset(rs);
    } catch (const vb::Error& e) {
        // Keeps the error number and description but names the service method as the source. Other
        // exception types pass through unchanged.
        throw vb::Error(e.Number(), "QAVMReport.ClsReport:GetRsBySQL", e.Description());
    }
}

namespace dashboard {

void Register() {
    // Every dashboard the main window makes comes from forms::New, which is what lets KeepAlive
    // give a non-empty pointer.
    shell::SetDashboardFactory([] { return forms::New<dlgDataFlow>(); });
}

}  // namespace dashboard
