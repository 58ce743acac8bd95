// The service object: running business components, opening and finding their windows, and the shared
// services the console hands to them.
#include "shell/HVMainService.h"

#include "com/BizInterfaces.h"
#include "com/Interface.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "shell/CallFunc.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "shell/frmSub.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "startup/mdlLanguage.h"
#include "startup/modHVLogMsg.h"
#include "suite/common/MessageService.h"
#include "suite/zpl/Dictionary.h"
#include "win32/Window.h"

namespace {

inline constexpr const char* kTimerServiceProgID = "QAVTimerSrv.TimerSrv";
inline constexpr const char* kNotBizConsole = "组件类型错误,请确认是否支持IBizConsole接口.";

// An argument that was not given reads as empty text.
std::string TextArg(const com::Args& a, size_t i) {
    return a.given(i) ? vb::CStr(a[i]) : std::string();
}

// Throws ObjectNotSet when no main window exists, so callers need not test for null.
MDIMain& MainWindow() {
    MDIMain* main = MDIMain::Current();
    if (!main) throw vb::Error(vb::ErrNum::ObjectNotSet);
    return *main;
}

}  // namespace

// Defaults for arguments not given: ShowForm's bGlobal is false, bRefresh is true and the event
// object is empty; ExistsSubControl activates the window and Refresh re-logs in.
HVMainService::HVMainService() {
    Method("ShowForm", [this](com::Args& a) {
        return vb::Variant(ShowForm(
            vb::CStr(a[0]), vb::CStr(a[1]), TextArg(a, 2), a.given(3) && vb::CBool(a[3]), TextArg(a, 4),
            !a.given(5) || vb::CBool(a[5]), a.given(6) ? com::Object(a[6]) : com::Object()));
    });
    Method("DoCallFunc", [this](com::Args& a) {
        DoCallFunc(vb::CStr(a[0]), com::Object(a[1]));
        return vb::Variant();
    });
    Method("ExistsSubControl", [this](com::Args& a) {
        return vb::Variant(ExistsSubControl(vb::CStr(a[0]), !a.given(1) || vb::CBool(a[1])));
    });
    Method("Refresh", [this](com::Args& a) {
        Refresh(!a.given(0) || vb::CBool(a[0]));
        return vb::Variant();
    });
    Property("Cache", [this](com::Args&) { return vb::Variant(std::shared_ptr<com::Dispatch>(Cache())); });
    Property("TimerService", [this](com::Args&) { return vb::Variant(TimerService()); });
    Property("ActiveBar", [this](com::Args&) { return vb::Variant(ActiveBar()); });
    Property("StatusBar", [this](com::Args&) { return vb::Variant(StatusBar()); });
    Method("EnterHVApp", [this](com::Args& a) {
        EnterHVApp(a.given(0) ? com::Object(a[0]) : com::Object());
        return vb::Variant();
    });
}

com::Object HVMainService::ShowForm(const std::string& SystemName, const std::string& sCtrlProgID,
                                    std::string sFormID, bool bGlobal, const std::string& sTitle,
                                    bool bRefresh, const com::Object& oEvnt) {
    // The form id, which defaults to the component's ProgID, becomes the window's Tag that
    // FindSubForm matches; with bGlobal an open window with that id is activated and its object
    // returned instead of opening another.
    if (sFormID.empty()) sFormID = sCtrlProgID;
    if (bGlobal) {
        com::Object open;
        vb::Step([&] { open = ExistsSubControl(sFormID, true); });
        if (open) return open;
    }
    std::shared_ptr<frmSub> frm;
    vb::Step([&] {
        frm = forms::New<frmSub>();
        shell::KeepForm(frm);
        frm->Load();
    });
    if (!frm) return nullptr;
    vb::Step([&] {
        frm->SetTag(sFormID);
        frm->Hide();
    });
    vb::Step([&] { frm->SystemName = SystemName; });
    bool loaded = false;
    vb::Step([&] { loaded = frm->LoadSubApp(sCtrlProgID, sTitle, bRefresh, oEvnt); });
    com::Object result;
    // The result stays an empty object when the component did not load or has no object.
    if (loaded && frm->SubAppObject) vb::Step([&] { result = frm->SubAppObject->Object(); });
    frm.reset();
    return result;
}

// Order matters: the subsystem is made current before InitSubSys and RunFunc, so the component
// runs under it; the init mark is written only after RunFunc returns, so a failed first run
// initialises again next time.
void HVMainService::DoCallFunc(const std::string& sProgID, const com::Object& dct) {
    int32_t hLog = 0;
    com::Object comp;
    try {
        hLog = modHVLogMsg::LogMsgStart("HvMainNew::HVMainService::DoCallFunc::" +
                                        vb::CStr(dct.item("FFuncName")));
        comp = MdlMain::CreateObj(sProgID);
        auto biz = com::QueryInterface<IBizConsole>(comp);
        if (!biz) throw vb::Error(vb::ErrNum::InvalidProcedureCall, kHVMainServiceSource, kNotBizConsole);
        std::string subSysID;
        // The function id kSuperFuncID always runs under kSuperSubID, whatever subsystem the
        // component reports.
        if (vb::CompareNumeric(dct.item("FUNCID"), kSuperFuncID) == 0) {
            subSysID = kSuperSubID;
        } else {
            subSysID = biz->GetSubSysID();
        }
        CallFunc::ChangeSubID(subSysID);
        bool initialised = false;
        if (!IsSubSysInited(subSysID)) {
            biz->InitSubSys();
            initialised = true;
        }
        biz->RunFunc(dct, com::Object(shared_from_this()));
        if (MDIMain* main = MDIMain::Current()) main->SetStatusBar();
        if (initialised) MarkSubSysInited(subSysID);
        biz.reset();
        comp.reset();
        modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kSuccess);
    } catch (const std::exception& e) {
        comp.reset();
        common::MessageService::Instance()->ReportError(shell::AsError(e));
        modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kFailed);
    }
}

// Returns null when no window has that tag, and an empty object when the window has no loaded
// component.
com::Object HVMainService::ExistsSubControl(const std::string& FormName, bool bActivateForm) {
    frmSub* frm = FindSubForm(FormName);
    if (!frm) return nullptr;
    if (bActivateForm) vb::Step([&] { ActivateForm(*frm); });
    return frm->SubAppObject ? frm->SubAppObject->Object() : com::Object();
}

void HVMainService::Refresh(bool bReLogin) {
    MainWindow().RefreshEnvironment(bReLogin);
}

std::shared_ptr<ClientCacheService::CacheFacade> HVMainService::Cache() {
    return MdlMain::GetCacheFacade(0);
}

// Created and started once per shell state, its timer id kept in g_lTimerID; later calls reuse the
// same object.
com::Object HVMainService::TimerService() {
    auto& state = shell::Shell();
    if (!state.g_TimerService) {
        com::Object timer = MdlMain::CreateObj(kTimerServiceProgID);
        state.g_lTimerID = vb::CLng(timer.call("StartTimer", 1));
        state.g_TimerService = timer;
    }
    return state.g_TimerService;
}

com::Object HVMainService::ActiveBar() {
    return com::Object(MainWindow().Bar);
}

com::Object HVMainService::StatusBar() {
    return com::Object(MainWindow().sb);
}

// The first call starts the program with the login data; later calls only bring the main window
// forward, refusing login data of a different account.
void HVMainService::EnterHVApp(const com::Object& dictLoginInfo) {
    auto& process = startup::Process();
    if (!process.g_bStarted) {
        com::Object dict =
            dictLoginInfo ? com::Object(com::Cast<zpl::Dictionary>(dictLoginInfo)) : com::Object();
        MdlMain::StartUp(dict);
        return;
    }
    // Without login data no account check is made.
    if (dictLoginInfo && vb::CompareNumeric(dictLoginInfo.item("AcctID"), process.g_lAcctID) != 0)
        throw vb::Error(kErrOtherAccountSet, kHVMainServiceSource,
                        mdlLanguage::LoadText("无法进入账套不同的系统中!"));
    MdlMain::ActivateWindow(MainWindow().hWnd());
}

// A minimised window is restored through the window API; otherwise the forms runtime activates it.
void HVMainService::ActivateForm(frmSub& form) {
    if (form.WindowState() == forms::vbMinimized) {
        win32::ShowWindow(form.hWnd(), win32::SW_RESTORE);
    } else {
        forms::TheRuntime().Activate(form);
    }
}

// Returns the first sub-application window whose Tag equals the name exactly, or null.
frmSub* HVMainService::FindSubForm(std::string_view formName) {
    for (forms::Form* f : forms::Forms()) {
        auto* sub = dynamic_cast<frmSub*>(f);
        if (sub && sub->Tag() == formName) return sub;
    }
    return nullptr;
}

// A subsystem that was never marked reads as false, because the default false is passed along with
// no version.
bool HVMainService::IsSubSysInited(const std::string& subSysID) {
    return vb::CBool(MdlMain::GetCacheFacade(0)->GetItem(kSubSysListCategory, subSysID, false, vb::Missing));
}

void HVMainService::MarkSubSysInited(const std::string& subSysID) {
    // Stored without a version, as a plain value.
    MdlMain::GetCacheFacade(0)->Add(kSubSysListCategory, subSysID, true, {});
}
