// Re-login without closing, the refresh of the ledger data and the status bar, and the favourites.
#include <vector>

#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/CallFunc.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "shell/frmSub.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/modFunction.h"
#include "suite/common/MessageService.h"
#include "suite/common/SessionHook.h"

namespace {

inline constexpr const char* kGLDataProgID = "QAVNQCGLView.GLData";
inline constexpr const char* kAppConnectionProgID = "QAVConnection.AppConnection";
inline constexpr const char* kMenuStoreProgID = "QAVMenuStore.MenuStore";

}  // namespace

// Unloads children and the dashboard, clears the cache, logs in again if asked, then refreshes and
// shows a new dashboard; a failed login only notifies the hook, while an exception is reported,
// notifies the hook and closes the main window.
void MDIMain::RefreshEnvironment(bool bReLogin) {
    vb::Step([&] {
        // A copy: unloading changes the forms collection.
        const std::vector<forms::Form*> loaded = forms::Forms();
        for (forms::Form* f : loaded) {
            // The main window and forms that are neither children nor the dashboard stay loaded.
            if (f == this || (!dynamic_cast<frmSub*>(f) && !shell::AsDashboard(f))) continue;
            vb::Step([&] { f->Unload(forms::vbFormCode); });
        }
    });
    shell::ReleaseUnloadedForms();
    try {
        ClearCache();
        if (bReLogin && !MMTS::DoLogin(true, true)) common::SessionHook::Instance()->OnReloginFailed();
        RefreshSystem();
        ShowDashboard();
    } catch (const std::exception& e) {
        common::MessageService::Instance()->ReportError(shell::AsError(e));
        common::SessionHook::Instance()->OnReloginFailed();
        Unload(forms::vbFormCode);
    }
}

void MDIMain::RefreshSystem() {
    com::Object gl = MdlMain::CreateObj(kGLDataProgID);
    vb::Variant all(true);
    // True is passed by reference to the ledger component's Refresh before the status bar is
    // rebuilt.
    gl.call("Refresh", com::ByRef(all));
    SetStatusBar();
}

void MDIMain::sb_PanelClick(const std::shared_ptr<controls::Panel>& Panel) {
    // Only panel 5, the user-name panel, re-logs in; its tooltip is cleared during the re-login
    // and restored afterwards.
    if (!Panel || Panel->Index() != 5) return;
    Panel->SetToolTipText("");
    RefreshEnvironment(true);
    Panel->SetToolTipText("用户名称");
}

void MDIMain::OpenStoredFunction(const std::string& tagText, int32_t tagNumber) {
    {
        com::Object connection = MdlMain::CreateObj(kAppConnectionProgID);
        connection.call("Execute3", "update t_UserMenuStore set FClickCount = FClickCount+1 where FInnerID=" +
                                        std::to_string(tagNumber));
    }
    const vb::Array parts = vb::Split(tagText, ";");
    // The tag needs at least six parts, such as "a;b;c;d;e;f", or SubscriptOutOfRange is raised
    // after the count was already incremented.
    if (parts.items.size() < 6) throw vb::Error(vb::ErrNum::SubscriptOutOfRange);
    auto dct = zpl::Dictionary::New();
    dct->Put("FUNCID", vb::CStr(parts.items[0]));
    dct->Put("FClassName", vb::CStr(parts.items[1]));
    dct->Put("FSubSystemID", vb::CStr(parts.items[2]));
    dct->Put("OTHERPARAM", vb::CStr(parts.items[3]));
    dct->Put("FFuncName", vb::CStr(parts.items[4]));
    dct->Put("FFuncType", vb::CBool(parts.items[5]));
    const std::string className = vb::CStr(parts.items[1]);
    // Class names starting with "other", in any case, are counted but never dispatched.
    if (vb::LCase(vb::Left(className, 5)) != "other") CallFunc::GetMainService()->DoCallFunc(className, dct);
}

void MDIMain::ShowFavouritesSetting() {
    const std::string connect = MMTS::GetKeyValue(MMTS::GetPropsString(), "ConnectString", "};");
    if (connect.empty())
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "HVMain.MDIMain", "No ConnectString");
    auto settings = zpl::Dictionary::New();
    // Mid from 2 drops the first character of the connect string value.
    settings->Put("CnnStr", vb::Mid(connect, 2));
    settings->Put("UserID", MMTS::GetKeyValue(MMTS::GetPropsString(), "UserID", ";"));
    settings->Put("AcctName", MMTS::GetAcctName());
    const std::string catalog = MMTS::GetKeyValue(MMTS::GetPropsString(), "Initial Catalog", ";");
    if (catalog.empty())
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "HVMain.MDIMain", "No Initial Catalog");
    // The last character of the catalog is dropped: for catalog text "ABC1x" the path is the app
    // path followed by "ABC1.dat".
    settings->Put("AcctID", modFunction::GetAppPath() + vb::Left(catalog, vb::Len(catalog) - 1) + ".dat");
    {
        com::Object store = MdlMain::CreateObj(kMenuStoreProgID);
        vb::Variant dict{std::shared_ptr<com::Dispatch>(settings)};
        store.call("ShowSetting", com::ByRef(dict));
    }
    // A setting result of -1 re-logs in, but only while some form is active.
    if (vb::CompareNumeric(settings->Item("isSetting"), -1) == 0 && ActiveForm()) RefreshEnvironment(true);
}
