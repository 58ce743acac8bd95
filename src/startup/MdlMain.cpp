// The process entry and the start-up sequence, with the window and component helpers the shell uses.
#include "startup/MdlMain.h"

#include <exception>

#include "com/Registry.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "runtime/Strings.h"
#include "startup/ProcessState.h"
#include "startup/QAVPublic.h"
#include "startup/mdlLanguage.h"
#include "startup/modFunction.h"
#include "startup/modHVLogMsg.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace MdlMain {

void Main() {
    try {
        // A second instance returns here, before any start-up step.
        if (!modFunction::CheckPrevInstance()) return;
        // Started by a COM client: it enters later through the service object with its own login.
        if (vb::InStr(forms::Command(), "-Embedding", vb::CompareMethod::Text) > 0) return;
        // A null dictionary selects the normal start with the interactive login.
        StartUp(nullptr);
    } catch (const vb::Error& e) {
        // Errors from StartUp end here, including ObjectNotSet when no main window is set.
        ShowErrorBox(e.Description());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void StartUp(const com::Object& dictLoginInfo) {
    auto& state = startup::Process();
    SetOleBusyTexts();
    PreloadComponents();
    vb::Error why;
    // A registry that cannot be written is always logged. Only a normal start stops with the box;
    // a start with a client's dictionary goes on.
    bool canWrite = CanWriteRegistry(&why);
    if (!canWrite) modHVLogMsg::LogFailure("Writing the registry", why.Description());
    if (!canWrite && !dictLoginInfo) {
        forms::MsgBox(RegistryProblemText(why), forms::vbCritical, mdlLanguage::LoadText("翎川提示"));
        return;
    }
    // Cleared before the login so that LoginFromUlmParams reads the command line again.
    state.g_bUlmLogin = false;
    QAVPublic::PublishProcessDictionary();
    if (!dictLoginInfo) {
        InteractiveLogin();
    } else {
        SilentLogin(dictLoginInfo);
        // The normal path opens the local database inside InteractiveLogin; the silent path opens
        // it here and ends the program when that fails.
        if (!modFunction::OpenLocalDatabase()) forms::App().End();
    }
    mdlLanguage::InitLanguage("");
    if (!state.mainWindow) throw vb::Error(vb::ErrNum::ObjectNotSet);
    state.mainWindow->Show();
    // Set only after Show returns, so a Show that throws leaves it False, and a later DoLogin
    // without bForce still logs in.
    state.g_bStarted = true;
}

int ShowErrorBox(std::string_view text) {
    const char* title = win32::GetACP() == 936 ? "翎川提示" : "Halvex Prompt";
    return forms::MsgBox(text, forms::vbOKOnly + forms::vbExclamation, title);
}

void SetOleBusyTexts() {
    forms::Application& app = forms::App();
    app.SetTitle(mdlLanguage::LoadText("QAV米德报表主控台"));
    std::string title = mdlLanguage::LoadText("翎川提示");
    app.OleRequestPendingMsgTitle = title;
    app.OleRequestPendingMsgText = mdlLanguage::LoadText("组件正在调用服务器......");
    app.OleServerBusyMsgTitle = title;
    app.OleServerBusyMsgText = mdlLanguage::LoadText("程序组件正在调用服务器，请稍候......");
    // Both timeouts are in milliseconds: 50 seconds.
    app.OleRequestPendingTimeout = 50000;
    app.OleServerBusyTimeout = 50000;
}

void PreloadComponents() {
    // Each component is created and released at once. A failure raises with its ProgID added and
    // stops start-up.
    for (const char* progId : {"ZPL.Dictionary", "QAVVBF.HVF", "M7ResLoader.Loader"})
        CreateObj(progId).reset();
}

bool CanWriteRegistry(vb::Error* why) {
    try {
        // The write itself is the test; the value has no other use here.
        zpl::ZPLGlobal::Instance()->Registry()->SaveSetting("GRN", "QAVLogin", "RegVoke", "1");
        return true;
    } catch (const vb::Error& e) {
        if (why) *why = e;
    } catch (const std::exception& e) {
        if (why) *why = vb::Error(vb::ErrNum::PathFileAccess, {}, e.what());
    }
    return false;
}

std::string RegistryProblemText(const vb::Error& why) {
    // The store's own errors: 61 for a full disk, 75 with "locked" for a lock another program keeps.
    if (why.Number() == 61)
        return mdlLanguage::LoadText("磁盘空间已满，无法写入注册表，请清理磁盘后再启动。") + "\n" + why.Description();
    // Error 75 without "locked", like any other error, gets the permission text without the
    // store's description.
    if (why.Number() == vb::ErrNum::PathFileAccess && why.Description().find("locked") != std::string::npos)
        return mdlLanguage::LoadText("注册表正被其他程序占用，请稍后再启动。") + "\n" + why.Description();
    return mdlLanguage::LoadText("注册表权限不够，请参考安装目录的帮助文件进行权限配置。");
}

void ActivateWindow(win32::HWND hwnd) {
    // Taken before activation. When there is no popup, GetLastActivePopup returns the window
    // itself and only that window is brought forward.
    win32::HWND popup = win32::GetLastActivePopup(hwnd);
    win32::BringWindowToTop(hwnd);
    win32::SetForegroundWindow(hwnd);
    if (win32::IsIconic(hwnd)) win32::ShowWindow(hwnd, win32::SW_RESTORE);
    if (popup == hwnd) {
        win32::SetForegroundWindow(hwnd);
    } else {
        win32::BringWindowToTop(popup);
        win32::SetForegroundWindow(popup);
    }
}

std::shared_ptr<ClientCacheService::CacheFacade> GetCacheFacade(int32_t level) {
    const auto& factory = startup::Process().cacheFactory;
    // Raises CantCreateObject when no factory is registered in the process state.
    if (!factory) throw vb::Error(vb::ErrNum::CantCreateObject);
    return factory(level);
}

com::Object CreateObj(std::string_view progId, bool bRaise) {
    vb::Error again;
    try {
        return com::CreateObject(progId);
    } catch (const vb::Error& e) {
        again = e;
    } catch (const std::exception& e) {
        // A component that failed in a way of its own still fails as a creation, so that every caller
        // learns which component it was.
        again = vb::Error(vb::ErrNum::CantCreateObject, {}, e.what());
    }
    // With bRaise False every failure gives Nothing and is not reported.
    if (!bRaise) return nullptr;
    // For example, a failure to create "ZPL.Dictionary" ends its description with " -
    // ZPL.Dictionary".
    again.SetDescription(again.Description() + " - " + std::string(progId));
    throw again;
}

}  // namespace MdlMain
