// The main window: load, status bar, minimum size, closing and shutdown.
#include "shell/MDIMain.h"

#include <utility>

#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "shell/CallFunc.h"
#include "shell/HVMainService.h"
#include "shell/ShellState.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "startup/QAVPublic.h"
#include "startup/mdlLanguage.h"
#include "startup/modDefine.h"
#include "startup/modFunction.h"
#include "startup/modHVLogMsg.h"
#include "suite/common/MessageService.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace {

// ProgID of the ledger data component; SetStatusBar creates a fresh one on each call to read the
// system profile and its periods.
inline constexpr const char* kGLDataProgID = "QAVNQCGLView.GLData";
// The window that Current returns; the constructor sets it, and the destructor clears it only
// while it still points at that window.
MDIMain* g_current = nullptr;

}  // namespace

// Wires the form events and the toolbar and status bar signals to this window's handlers; the
// connections are scoped members, so they end with the window.
MDIMain::MDIMain() {
    g_current = this;
    Design();
    OnLoad = [this] { MDIForm_Load(); };
    OnResize = [this] { MDIForm_Resize(); };
    OnQueryUnload = [this](int& Cancel, int UnloadMode) { MDIForm_QueryUnload(Cancel, UnloadMode); };
    OnUnload = [this](int& Cancel) { MDIForm_Unload(Cancel); };
    OnTerminate = [this] { MDIForm_Terminate(); };
    Picsb.OnResize = [this] { Picsb_Resize(); };
    // The design gave Picsb its size before the handler was wired; the status bar fills it from the start,
    // as a picture box's first display raises its Resize.
    Picsb_Resize();
    clickConnection_ =
        Bar->Click.connect([this](const std::shared_ptr<controls::Tool>& tool) { Bar_Click(tool); });
    bandOpenConnection_ =
        Bar->BandOpen.connect([this](std::shared_ptr<controls::Band>& band) { Bar_BandOpen(band); });
    cancelConnection_ = Bar->CancelAction.connect([this](bool& ret) { Bar_CancelAction(ret); });
    panelConnection_ = sb->PanelClick.connect(
        [this](const std::shared_ptr<controls::Panel>& panel) { sb_PanelClick(panel); });
}

MDIMain::~MDIMain() {
    if (g_current == this) g_current = nullptr;
}

// Null before the first window is built and after the current one is destroyed.
MDIMain* MDIMain::Current() {
    return g_current;
}

// IndexBarTools runs before the dashboard is shown, so the design-time bands and tools are
// recorded before any child can merge its own into Bar.
void MDIMain::MDIForm_Load() {
    SetCaption(modDefine::GetProductTitle());
    com::Object loader;
    mdlLanguage::LoadFormResStrings(*this, loader);
    SetStatusBar();
    IndexBarTools();
    // Every start shows the toolbar captions, whatever was chosen before.
    zpl::ZPLGlobal::Instance()->Registry()->SaveSetting("GRN", "ToolBar", "ViewFlag", "1");
    // Called only for its effect; the returned service is not kept here.
    CallFunc::GetMainService();
    ShowDashboard();
    // Lets pending window messages run before Load returns.
    forms::DoEvents();
}

// Raises ObjectNotSet when no dashboard factory has been set; the dashboard is shown modeless, so
// this returns while it stays open.
void MDIMain::ShowDashboard() {
    auto& state = shell::Shell();
    if (!state.dashboardFactory) throw vb::Error(vb::ErrNum::ObjectNotSet, "HVMain.MDIMain", "No dashboard");
    // Showing it runs its first build, which lets window events run; a re-login among them replaces
    // state.dashboard, so this call holds its own reference until Show has returned.
    std::shared_ptr<shell::DashboardSeam> dashboard = state.dashboardFactory();
    state.dashboard = dashboard;
    dashboard->DashboardForm().Show(forms::vbModeless);
}

// ---- Status bar

void MDIMain::SetStatusBar() {
    // Any failure below is reported through the message service, and the panels keep whatever was
    // set before the failing step.
    try {
        com::Object gl = MdlMain::CreateObj(kGLDataProgID);
        auto& panels = sb->Panels();
        // Panel 3 is cleared first because its text is then built by appending the trimmed account
        // name to it.
        panels.Item(3)->SetText("");
        com::Object profile(gl.get("SystemProfile"));
        panels.Item(2)->SetText(vb::CStr(profile.get("CompanyName")));
        panels.Item(3)->SetText(panels.Item(3)->Text() + vb::Trim(MMTS::GetAcctName()));

        // The level 0 wrapper stores one period text per module code under the period-string
        // category, for other code to read by module.
        auto cache = MdlMain::GetCacheFacade(0);
        auto cachePeriod = [&](const char* module, const std::string& text) {
            cache->Add(kPeriodStringListCategory, module, text, "");
        };
        // The business modules share the period from the IC profile, falling back to "0000" and
        // "0" when none is stored; with year Y and period 3 the text reads "Y年第3期".
        const std::string business = modHVLogMsg::FormatText(
            "%1年第%2期", profile.call("GetSystemProfile", "IC", "CurrentYear", "0000"),
            profile.call("GetSystemProfile", "IC", "CurrentPeriod", "0"));
        cachePeriod("cg", "采购管理：" + business);
        cachePeriod("xs", "销售管理：" + business);
        cachePeriod("cc", "仓存管理：" + business);
        cachePeriod("hs", "存货核算：" + business);
        cachePeriod("arap", "应收应付：" + business);
        const std::string cashier = modHVLogMsg::FormatText(
            "出纳管理：%1年第%2期", profile.call("GetSystemProfile", "CN", "CN_CURRENT_YEAR", "0000"),
            profile.call("GetSystemProfile", "CN", "CN_CURRENT_PERIOD", "0"));
        cachePeriod("cn", cashier);
        // The ledger period comes from glGetCurrentYear and glGetCurrentPeriod, formatted with
        // four digits and one digit.
        const std::string ledger =
            modHVLogMsg::FormatText("%1年第%2期", vb::Format(profile.call("glGetCurrentYear"), "0000"),
                                    vb::Format(profile.call("glGetCurrentPeriod"), "0"));
        // App type 1 stores the business period under "gl"; any other type stores the ledger
        // period.
        cachePeriod("gl", QAVPublic::QAV_GetAppType() == 1 ? "业务：" + business : "账务处理：" + ledger);
        cachePeriod("pa", "工资管理：" + ledger);
        cachePeriod("fa", "固定资产：" + ledger);

        // SetModuleAndPeriod ignores the module and mask, so this only puts the business period
        // into the "period" panel.
        SetModuleAndPeriod("", business, 2);
        // Panel 5 holds the user name; clicking it starts a re-login in sb_PanelClick.
        panels.Item(5)->SetText(MMTS::GetLoginUserName());
    } catch (const std::exception& e) {
        common::MessageService::Instance()->ReportError(shell::AsError(e));
    }
}

// Only the period text is used; module name and mask are ignored.
void MDIMain::SetModuleAndPeriod(const std::string&, const std::string& sPeriod, int32_t) {
    SetPeriodString(sPeriod);
}

std::string MDIMain::PeriodString() const {
    return sb->Panels().Item("period")->Text();
}

void MDIMain::SetPeriodString(const std::string& text) {
    sb->Panels().Item("period")->SetText(text);
}

void MDIMain::SetStatusString(const std::string& strMsg) {
    // Panel 1 carries the message; an empty message shows the localized ready text.
    sb->Panels().Item(1)->SetText(strMsg.empty() ? mdlLanguage::LoadText("就绪") : strMsg);
}

// ---- Size

void MDIMain::MDIForm_Resize() {
    // Each vb::Step runs on its own, so if reading the DPI fails, scale stays 1.0, and if the
    // screen query fails, r stays 15.
    double scale = 1.0;
    vb::Step([&] {
        win32::HDC hdc = win32::GetDC(hWnd());
        scale = QAVPublic::GetDpiScale(hdc, true);
        win32::ReleaseDC(hWnd(), hdc);
    });
    // r is twips per device pixel after DPI scaling: 15 twips per pixel at scale 1.0 gives a
    // minimum of 9000 by 12000 twips, that is 600 by 800 pixels; 10 twips per pixel at scale 1.5
    // gives r of about 6.67.
    double r = 15;
    vb::Step([&] { r = forms::Screen().TwipsPerPixelX() / scale; });
    // Minimized and maximized windows are left as they are; only a normal window is held to the
    // minimum size.
    if (WindowState() != forms::vbNormal) return;
    vb::Step([&] {
        if (Height() < 600 * r) SetHeight(600 * r);
    });
    vb::Step([&] {
        if (Width() < 800 * r) SetWidth(800 * r);
    });
}

// The status bar always fills the picture box's inner area.
void MDIMain::Picsb_Resize() {
    sb->Move(0, 0, Picsb.ScaleWidth(), Picsb.ScaleHeight());
}

// ---- Closing and shutdown

void MDIMain::MDIForm_QueryUnload(int& Cancel, int) {
    // Closing is refused outright until the dashboard has signalled that it is ready.
    if (!startup::Process().g_bDashboardReady) {
        Cancel = 1;
        return;
    }
    const std::string question = "是否确认退出" + modDefine::GetProductTitle() + "？";
    // Answering No keeps the console open.
    if (!common::MessageService::Instance()->AskYesNo(question)) Cancel = 1;
}

void MDIMain::MDIForm_Unload(int&) {
    // Each shutdown step is isolated, so one that fails does not stop the later ones.
    vb::Step([&] { StopTimerService(); });
    vb::Step([&] { ClearCache(); });
    // With the lookups released, a later SetToolBar call removes nothing from Bar.
    m_dictBands.reset();
    m_dictToolIDs.reset();
    vb::Step([&] { modFunction::CloseConnection(startup::Process().g_cnLocal); });
    vb::Step([&] { modFunction::CloseConnection(startup::Process().g_cnMain); });
    vb::Step([&] { MMTS::CloseOfflineSyncWindow(); });
    vb::Step([&] { QAVPublic::KillClientCacheProcesses(); });
}

void MDIMain::MDIForm_Terminate() {
    QAVPublic::ReleaseProcessDictionary();
}

void MDIMain::StopTimerService() {
    auto& state = shell::Shell();
    if (!state.g_TimerService) return;
    // The service is let go even when it fails to stop.
    com::Object timer = std::exchange(state.g_TimerService, {});
    timer.call("StopTimer", state.g_lTimerID);
}

void MDIMain::ClearCache() {
    // The level 1 wrapper is used here; RemoveAll empties the cache before re-login or exit.
    MdlMain::GetCacheFacade(1)->RemoveAll();
}
