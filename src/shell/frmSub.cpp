// The child window that hosts one sub-application control: loading it, mirroring its proxy into the main
// window, and telling it of activation, deactivation and closing.
#include "shell/frmSub.h"

#include <array>
#include <utility>

#include "com/Interface.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/CallFunc.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "startup/MMTS.h"
#include "startup/QAVPublic.h"
#include "startup/WaitCursor.h"
#include "startup/mdlLanguage.h"
#include "startup/modFunction.h"
#include "startup/modHVLogMsg.h"
#include "suite/common/MessageService.h"
#include "suite/common/ObjectFactory.h"
#include "win32/System.h"

namespace {

// Created at the start of LoadSubApp to write operation log entries.
inline constexpr const char* kLogServerProgID = "QAVNQSBase.LogServer";
// Key codes compared with KeyCode in the key handlers. kShiftAlt is the exact Shift value that
// lets a key-up through.
inline constexpr int kKeyF1 = 112;
inline constexpr int kKeyAdd = 107;
inline constexpr int kKeyF12 = 123;
inline constexpr int kKeyF10 = 121;
inline constexpr int kShiftAlt = 4;

struct LoggedTitle {
    const char* title;
    const char* code;
};
// Captions whose loading is written to the operation log, each with its code. OperationLogCode
// matches them without regard to case.
constexpr std::array<LoggedTitle, 7> kLoggedTitles{{{"科目", "H810008"},
                                                    {"币别", "H810009"},
                                                    {"凭证字", "H820007"},
                                                    {"计量单位", "H810007"},
                                                    {"结算方式", "H820008"},
                                                    {"全部核算项目", "H820009"},
                                                    {"辅助资料", "H810011"}}};

// A text comparison through StrComp, so letter case is ignored.
bool SameText(std::string_view a, std::string_view b) {
    return vb::StrComp(a, b, vb::CompareMethod::Text) == 0;
}

// Only these two ProgIDs get the Add key turned into F12 in Form_KeyDown.
bool IsVoucherEditor(std::string_view progId) {
    return SameText(progId, "VoucherEditLib.VoucherEdit") || SameText(progId, "VchCheck.VoucherEdit");
}

}  // namespace

// A maximized MDI child. KeyPreview lets the form's key handlers see keys before the hosted
// control does, and each window event is routed to its Form_ handler.
frmSub::frmSub() {
    SetName("frmSub");
    SetMDIChild(true);
    SetKeyPreview(true);
    SetWindowState(forms::vbMaximized);
    Move(0, 0, 9600, 7200);
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    OnKeyDown = [this](int& KeyCode, int& Shift) { Form_KeyDown(KeyCode, Shift); };
    OnKeyUp = [this](int& KeyCode, int& Shift) { Form_KeyUp(KeyCode, Shift); };
    OnQueryUnload = [this](int& Cancel, int UnloadMode) { Form_QueryUnload(Cancel, UnloadMode); };
    OnResize = [this] { Form_Resize(); };
    OnUnload = [this](int& Cancel) { Form_Unload(Cancel); };
}

frmSub::~frmSub() = default;

// Returns the paired code, or "" when the caption is not listed. For example, the first entry's
// title gives "H810008".
std::string frmSub::OperationLogCode(const std::string& title) {
    for (const auto& t : kLoggedTitles)
        if (SameText(title, t.title)) return t.code;
    return {};
}

// The connections are kept as members so Form_Unload can drop them before it releases the proxy.
void frmSub::ConnectProxy() {
    propertyConnection_ = ThisForm->PropertyChanged.connect(
        [this](const std::string& name) { ThisForm_PropertyChanged(name); });
    toolClickConnection_ = ThisForm->ToolBarClick.connect(
        [this](std::shared_ptr<controls::Tool>& tool, bool& bUse) { ThisForm_ToolBarClick(tool, bUse); });
}

// The proxy is made and connected first, so property changes from the control always reach this
// window. The custom icon is set only for an OEM edition whose HangYeType is 0. SystemName is
// restored through CallFunc::ChangeSubID on each activation.
void frmSub::Form_Load() {
    ThisForm = com::New<SubFormProxy>();
    ConnectProxy();
    com::Object loader;
    mdlLanguage::LoadFormResStrings(*this, loader);
    QAVPublic::EditionInfo edition = QAVPublic::GetEditionInfo();
    if (edition.OEM && QAVPublic::QAV_HangYeType() == 0) SetIcon(forms::LoadPicture(edition.IconPath));
    SystemName = CallFunc::GetSubID();
}

bool frmSub::LoadSubApp(const std::string& sProgID, std::string Caption, bool bRefresh,
                        const com::Object& oEventListener) {
    // Flow: log entry 1, caption and status text, then the control, the listener's approval, the
    // control's Show and the listener's second check. Last come log entry 3 and showing the
    // window.
    const int32_t hLog = modHVLogMsg::LogMsgStart("HvMainNew.frmSub.LoadSubApp");
    // The control and its caller run pending window events, so the window may have been closed meanwhile
    // (the main window closing, a re-login); it is then not shown again.
    auto closed = [&] { return !IsLoaded() || !SubAppObject; };
    // Every refusal and every failure unloads the window and reports False.
    auto refuse = [&] {
        vb::Step([&] { Unload(); });
        modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kFailed);
        return false;
    };
    try {
        com::Object logServer = common::ObjectFactory::Instance()->CreateByProgID(kLogServerProgID);
        const std::string code = OperationLogCode(Caption);
        // Kept so that both WriteLog calls carry the caption as passed, even if Caption is later
        // replaced by the ProgID.
        const std::string originalTitle = Caption;
        if (!code.empty())
            logServer.call("WriteLog", MMTS::GetPropsString(), code, 1, mdlLanguage::LoadText(Caption),
                           GetLocalMachineName(), getLocalIPAddress());
        // The wait cursor stays up until the try block is left, on success, refusal or exception.
        WaitCursor wait;
        SubAppObjectName = sProgID;
        if (Caption.empty()) Caption = sProgID;
        SetCaption(Caption);
        if (MDIMain* main = MDIMain::Current())
            main->SetStatusString(mdlLanguage::LoadText("正在装载 ") + Caption + "...");

        // Added under the key "Control", the same key Form_Unload removes. It is sized to fill the
        // client area.
        SubAppObject = Controls().Add(sProgID, "Control", this);
        SubAppObject->Move(0, 0, ScaleWidth(), ScaleHeight());

        // A listener that supports _ShowByCaller shows the control itself, so Show is not called
        // and shown stays True.
        bool showByCaller = false;
        if (oEventListener) {
            showByCaller = com::QueryInterface<_ShowByCaller>(oEventListener) != nullptr;
            auto caller = com::Cast<_DoCallFunc>(oEventListener);
            // A False from OnControlAdded, or the window closing during the call, refuses the
            // load.
            if (!caller->OnControlAdded(com::Object(SubAppObject), com::Object(ThisForm)) || closed())
                return refuse();
            // Stored only after approval. CheckCallFunc and later calls use it.
            m_oCaller = oEventListener;
        }
        // Makes the next Form_Activate send FirstShow once.
        m_bFirstShow = true;

        bool shown = true;
        if (!showByCaller) {
            const com::Object control = SubAppObject->Object();
            vb::Variant result;
            // Show's arguments depend on the case. A Tag of REPORTMIR adds the connection's
            // property string, bRefresh passes the proxy alone, and otherwise False is passed as a
            // second argument.
            if (SameText(Tag(), "REPORTMIR")) {
                result = control.call("Show", com::Object(ThisForm), MMTS::GetPropsString());
            } else if (bRefresh) {
                result = control.call("Show", com::Object(ThisForm));
            } else {
                result = control.call("Show", com::Object(ThisForm), false);
            }
            shown = vb::CBool(result);
        }
        if (!shown || closed()) return refuse();
        if (!CheckCallFunc() || closed()) return refuse();

        // Reads the window's current caption, which the control may already have changed through
        // the proxy.
        if (SameText(this->Caption(), "价格方案")) SetCaption("销售价格资料");
        if (!code.empty())
            logServer.call("WriteLog", MMTS::GetPropsString(), code, 3, mdlLanguage::LoadText(originalTitle),
                           GetLocalMachineName(), getLocalIPAddress());
        Show();
        modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kSuccess);
        return true;
    } catch (const std::exception& e) {
        // Any exception is reported through the message service, then handled like a refusal.
        common::MessageService::Instance()->ReportError(shell::AsError(e));
        return refuse();
    }
}

// True when no listener is kept. A listener that throws counts as a refusal.
bool frmSub::CheckCallFunc() {
    if (!m_oCaller) return true;
    try {
        auto caller = com::Cast<_DoCallFunc>(m_oCaller);
        return caller->OnControlShown();
    } catch (const std::exception&) {
        return false;
    }
}

void frmSub::Form_Activate() {
    const int32_t hLog = modHVLogMsg::LogMsgStart("HvMainNew.frmSub.Form_Activate");
    MDIMain* main = MDIMain::Current();
    // Acts only when this window is the main window's active child. The steps run in order: notify
    // the main window, restore the sub ID, handle the first show, then focus.
    if (main && main->ActiveForm() == this) {
        vb::Step([&] { main->NotifyActiveForm(this); });
        if (!SubAppObject) {
            modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kSuccess);
            return;
        }
        vb::Step([&] { CallFunc::ChangeSubID(SystemName); });
        if (m_bFirstShow) {
            m_bFirstShow = false;
            vb::Step([&] {
                // The control is made visible before it hears FirstShow.
                if (!SubAppObject->Visible()) SubAppObject->SetVisible(true);
            });
            vb::Step([&] { SubAppObject->Object().call("NotifyMessage", "FirstShow"); });
        }
        // A minimized window gets neither focus nor the Activate message.
        if (WindowState() == forms::vbMinimized) {
            modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kSuccess);
            return;
        }
        vb::Step([&] { SubAppObject->SetFocus(); });
        vb::Step([&] { SubAppObject->Object().call("NotifyMessage", "Activate"); });
    }
    modHVLogMsg::LogMsgEnd(hLog, modHVLogMsg::kSuccess);
}

void frmSub::Form_Deactivate() {
    if (SubAppObject) vb::Step([&] { SubAppObject->Object().call("NotifyMessage", "Deactivate"); });
}

void frmSub::Form_KeyDown(int& KeyCode, int& Shift) {
    // F1 opens the main window's help, and the key is zeroed so nothing else handles it.
    if (KeyCode == kKeyF1) {
        vb::Step([&] {
            if (MDIMain* main = MDIMain::Current()) main->TipHelp();
        });
        KeyCode = 0;
        Shift = 0;
        return;
    }
    // For voucher editors, Add is passed on as F12 before the toolbar sees it.
    if (IsVoucherEditor(SubAppObjectName) && KeyCode == kKeyAdd) KeyCode = kKeyF12;
    vb::Step([&] {
        MDIMain* main = MDIMain::Current();
        if (!main) return;
        vb::Variant key(KeyCode), shift(Shift);
        // The main toolbar's key-down handler may change the key and shift by reference. A True
        // result consumes the key by zeroing both.
        const bool taken = vb::CBool(
            com::Object(main->Bar).callById(controls::DispIdKeyDown, com::ByRef(key), com::ByRef(shift)));
        KeyCode = vb::CInt(key);
        Shift = vb::CInt(shift);
        if (taken) {
            KeyCode = 0;
            Shift = 0;
        }
    });
}

void frmSub::Form_KeyUp(int& KeyCode, int& Shift) {
    // Only a key-up with Shift exactly kShiftAlt, or F10, reaches the toolbar. The toolbar's
    // result is not used.
    if (Shift != kShiftAlt && KeyCode != kKeyF10) return;
    vb::Step([&] {
        MDIMain* main = MDIMain::Current();
        if (!main) return;
        vb::Variant key(KeyCode), shift(Shift);
        com::Object(main->Bar).callById(controls::DispIdKeyUp, com::ByRef(key), com::ByRef(shift));
        KeyCode = vb::CInt(key);
        Shift = vb::CInt(shift);
    });
}

void frmSub::Form_QueryUnload(int& Cancel, int UnloadMode) {
    if (!SubAppObject) return;
    vb::Step([&] {
        // Cancel is passed to the control as a 16-bit value by reference; a nonzero value left by
        // the control keeps the window open. The unload mode is only reported.
        vb::Variant cancel(static_cast<int16_t>(Cancel)), mode(static_cast<int16_t>(UnloadMode));
        SubAppObject->Object().call("NotifyMessage", "QueryUnload", com::ByRef(cancel), com::ByRef(mode));
        Cancel = vb::CInt(cancel);
    });
}

void frmSub::Form_Resize() {
    // While minimized the control keeps its last size.
    if (!SubAppObject || WindowState() == forms::vbMinimized) return;
    vb::Step([&] { SubAppObject->Move(0, 0, ScaleWidth(), ScaleHeight()); });
}

// Runs in order: hide, clear the status text, release the control, clear the proxy's toolbar and
// icon, disconnect, drop the proxy and the listener, then remove the control.
void frmSub::Form_Unload(int&) {
    vb::Step([&] { Hide(); });
    vb::Step([&] {
        if (MDIMain* main = MDIMain::Current()) main->SetStatusString("");
    });
    SubAppObject.reset();
    vb::Step([&] {
        if (!ThisForm) return;
        // These changes still reach ThisForm_PropertyChanged. The toolbar's change sets the main
        // window's toolbar to null when this window is active.
        ThisForm->SetToolBar(nullptr);
        ThisForm->SetIcon(nullptr);
    });
    // Disconnecting before releasing the proxy keeps handlers from running on a proxy this window
    // no longer holds.
    propertyConnection_ = {};
    toolClickConnection_ = {};
    ThisForm.reset();
    m_oCaller.reset();
    vb::Step([&] { Controls().Remove("Control"); });
    SubAppObjectName.clear();
}

void frmSub::ThisForm_PropertyChanged(const std::string& PropName) {
    MDIMain* main = MDIMain::Current();
    // Computed once. Caption and icon are always applied to this window, while status text and
    // toolbar go to the main window only when this window is active.
    const bool active = main && main->ActiveForm() == this;
    vb::Step([&] {
        if (SameText(PropName, "Caption")) {
            SetCaption(ThisForm->Caption());
        } else if (SameText(PropName, "Icon")) {
            // Only a StdPicture changes the icon; any other object leaves it as it was.
            if (auto picture = std::dynamic_pointer_cast<StdPicture>(ThisForm->Icon().ptr()))
                SetIcon(picture->picture);
        } else if (SameText(PropName, "StatusString")) {
            if (active) main->SetStatusString(ThisForm->StatusString());
        } else if (SameText(PropName, "ToolBar")) {
            controls::ActiveBar* tb = ThisForm->ToolBarControl();
            if (tb) {
                // Every menu-bar band of the control's toolbar is hidden and renamed "Menu", and
                // the layout is recalculated after each one.
                for (const auto& band : tb->Bands()) {
                    if (band->Type != controls::BandMenuBar) continue;
                    // The main window shows the menu bar merged into its own; it stays out of this window.
                    band->Visible = false;
                    band->Name = "Menu";
                    tb->RecalcLayout();
                }
            }
            if (active) main->SetToolBar(tb);
        } else {
            // Any other property name is shown as a message.
            modFunction::ShowMessage("Unknown PropName : " + PropName, false);
        }
    });
}

// Runs after the control's sink has heard the click. A tool named "close", in any case, unloads
// the window, and bUse is not read.
void frmSub::ThisForm_ToolBarClick(std::shared_ptr<controls::Tool>& Tool, bool&) {
    vb::Step([&] {
        if (Tool && vb::LCase(Tool->Name) == "close") Unload();
    });
}

std::string frmSub::GetLocalMachineName() {
    std::string name = win32::GetComputerName();
    // The name is cut at the first NUL and returned in upper case.
    if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    return vb::UCase(name);
}

std::string frmSub::getLocalIPAddress() {
    std::string address = win32::GetLocalAddress();
    // Cut at the first NUL, with case left as it is.
    if (auto nul = address.find('\0'); nul != std::string::npos) address.resize(nul);
    return address;
}
