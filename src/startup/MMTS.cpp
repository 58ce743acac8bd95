// Logins and the login context in the suite's shared property store.
#include "startup/MMTS.h"

#include <optional>

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/HVLoginHelper.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "startup/mdlLanguage.h"
#include "suite/common/SessionHook.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace MMTS {
namespace {

// ProgID of the shared property store. Each Store creates a new instance of it.
constexpr const char* kShareProps = "QAVPropsMgr.ShareProps";
// A post of the close message that keeps failing is given up after this many tries.
constexpr int kCloseTries = 10;

// Every property is keyed by this process id, so two console processes keep separate login
// contexts in the same store.
int32_t ProcessId() {
    return static_cast<int32_t>(win32::GetCurrentProcessId());
}

// The shared property store, opened for one use.
class Store {
public:
    // CreateObj raises when the store cannot be created. Callers that must go on without it wrap
    // the construction in vb::Step.
    Store() : store_(MdlMain::CreateObj(kShareProps)) {}
    vb::Variant Get(std::string_view name) const {
        return store_.call("GetProperty", ProcessId(), std::string(name));
    }
    void Put(std::string_view name, const vb::Variant& value) const {
        store_.call("addproperty", ProcessId(), std::string(name), value);
    }

private:
    com::Object store_;
};

}  // namespace

bool DoLogin(bool bLogin, bool bForce) {
    if (!bLogin) return false;
    auto& state = startup::Process();
    // Already started and no forced re-login: this counts as logged in, and no dialog is shown.
    if (state.g_bStarted && !bForce) return true;
    common::SessionHook::Instance()->OnLoginStart();
    com::Object login = MdlMain::CreateObj("QAVMIRDLogin.clsLogin");
    int32_t lAcctID = 0;
    // Pass-through parameters take precedence over the dialog. Setting g_bUlmLogin makes any later
    // LoginFromUlmParams return False at once, so a forced re-login shows the dialog.
    if (MdlMain::LoginFromUlmParams(lAcctID)) {
        state.g_bUlmLogin = true;
        vb::Variant acctID = lAcctID;
        // A failed straight login returns False with nothing published, so there is nothing to
        // restore.
        if (!vb::CBool(login.call("LoginStraight", "super", "主控台", com::ByRef(acctID)))) return false;
        PublishLoginProps(login);
        return true;
    }
    // Taken before the dialog, so that a login which does not succeed can put the previous context
    // back.
    auto snapshot = SnapshotShareProps();
    vb::Variant cancelled = false;
    // Only a result of -1 counts as logged in; any other value restores the snapshot.
    if (vb::CLng(login.call("Login", "super", "主控台", com::ByRef(cancelled))) == -1) {
        PublishLoginProps(login);
        return true;
    }
    // Does nothing when the snapshot is null, that is when fewer than 8 keys could be read.
    RestoreShareProps(snapshot);
    return false;
}

vb::Variant GetShareProp(std::string_view name) {
    return Store().Get(name);
}

std::string GetAcctID() {
    return vb::CStr(GetShareProp("AcctID"));
}

std::string GetLoginUserName() {
    return vb::CStr(GetShareProp("UserName"));
}

std::string GetPropsString() {
    return vb::CStr(GetShareProp("PropsString"));
}

std::string GetAcctName() {
    return vb::CStr(GetShareProp("AcctName"));
}

bool IsLogStatus2() {
    return vb::CompareNumeric(GetShareProp("LogStatus"), 2) == 0;
}

// The first nine writes are not guarded, so their errors reach the caller; UUID, IP and
// MachineName are skipped when they fail. The store key "Setuptype" differs in case from the login
// property "SetupType", and the snapshot and restore use the same "Setuptype".
void PublishLoginProps(const com::Object& login) {
    Store store;
    store.Put("UserName", login.get("UserName"));
    store.Put("PropsString", login.get("PropsString"));
    store.Put("LogStatus", login.get("LogStatus"));
    store.Put("AcctName", login.get("AcctName"));
    store.Put("QAVLogin", com::Object(GetLoginHelper()));
    store.Put("AcctType", login.get("AcctType"));
    store.Put("Setuptype", login.get("SetupType"));
    store.Put("AcctID", login.get("AcctID"));
    store.Put("UsedInMirdRpt", vb::Integer(1));
    vb::Step([&] { store.Put("UUID", login.get("UUID")); });
    vb::Step([&] { store.Put("IP", login.get("IP")); });
    vb::Step([&] { store.Put("MachineName", login.get("MachineName")); });
    // The account id is read again from the login object, not from the store.
    startup::Process().g_lAcctID = vb::CLng(login.get("AcctID"));
}

void PublishPropsFromString(std::string_view propsString, int32_t lAcctID, int32_t lLogStatus,
                            std::string_view acctName, int32_t lAcctClosed) {
    // Values are taken from the ";"-separated PropsString, and a key that is absent gives "". For
    // example, "UserName=ann;SubID=s1" gives UserName "ann" and AcctType "".
    auto dict = zpl::Dictionary::New();
    dict->Put("PropsString", std::string(propsString));
    dict->Put("UserName", GetKeyValue(propsString, "UserName", ";"));
    dict->Put("LogStatus", lLogStatus);
    dict->Put("AcctType", GetKeyValue(propsString, "AcctType", ";"));
    dict->Put("SetupType", GetKeyValue(propsString, "SetupType", ";"));
    dict->Put("AcctID", lAcctID);
    dict->Put("AcctName", std::string(acctName));
    dict->Put("SubID", GetKeyValue(propsString, "SubID", ";"));
    dict->Put("AcctClosed", lAcctClosed);
    dict->Put("UUID", GetKeyValue(propsString, "UUID", ";"));
    PublishPropsFromDict(*dict);
}

void PublishPropsFromDict(const zpl::Dictionary& dict) {
    // Best effort throughout: without a store nothing is published and no error is raised, and a
    // failing put skips only its own key.
    std::optional<Store> store;
    vb::Step([&] { store.emplace(); });
    if (!store) return;
    auto put = [&](const char* key, const vb::Variant& value) { vb::Step([&] { store->Put(key, value); }); };
    put("UserName", dict.GetValue("UserName", ""));
    put("PropsString", dict.GetValue("PropsString", ""));
    put("LogStatus", dict.GetValue("LogStatus", 0));
    put("AcctName", dict.GetValue("AcctName", ""));
    put("QAVLogin", com::Object(GetLoginHelper()));
    put("AcctType", dict.GetValue("AcctType", ""));
    put("Setuptype", dict.GetValue("SetupType", ""));
    // An absent AcctID is published as the text "-1".
    put("AcctID", dict.GetValue("AcctID", "-1"));
    put("SubID", dict.GetValue("SubID", ""));
    put("AcctClosed", dict.GetValue("AcctClosed", 0));
    put("UUID", dict.GetValue("UUID", ""));
}

std::shared_ptr<zpl::Dictionary> SnapshotShareProps() {
    auto snapshot = zpl::Dictionary::New();
    std::optional<Store> store;
    vb::Step([&] { store.emplace(); });
    if (store) {
        for (const char* key : {"UserName", "PropsString", "LogStatus", "AcctName", "AcctType", "Setuptype",
                                "AcctID", "UUID", "IP", "MachineName", "QAVLogin"}) {
            vb::Step([&] { snapshot->Put(key, store->Get(key)); });
        }
    }
    // Eleven keys are tried. A store that fails only on UUID, IP and MachineName still yields 8
    // and so gives a snapshot.
    return snapshot->Count() >= 8 ? snapshot : nullptr;
}

void RestoreShareProps(const std::shared_ptr<zpl::Dictionary>& snapshot) {
    if (!snapshot) return;
    Store store;
    // A key the snapshot could not read was not there before the login either: nothing is invented for it.
    auto restore = [&](const char* key) {
        if (snapshot->Has(key)) store.Put(key, snapshot->Get(key));
    };
    restore("UserName");
    restore("PropsString");
    restore("LogStatus");
    restore("AcctName");
    // QAVLogin is not taken from the snapshot; the current process helper is stored instead.
    store.Put("QAVLogin", com::Object(GetLoginHelper()));
    restore("AcctType");
    restore("Setuptype");
    restore("AcctID");
    restore("UUID");
    restore("IP");
    restore("MachineName");
    startup::Process().g_lAcctID = vb::CLng(snapshot->Get("AcctID"));
}

std::string GetKeyValue(std::string_view text, std::string_view key, std::string_view terminator) {
    try {
        std::string s(text);
        // The terminator is appended so the last item ends too. For example, "a=1;b=2" with key
        // "b" becomes "a=1;b=2;": "b=" is found at 5, the next ";" at 8, start is 7, and Mid gives
        // "2".
        if (vb::Right(s, 1) != terminator) s += terminator;
        // The key is matched case-insensitively, and the first place the text "key=" appears wins.
        int32_t at = vb::InStr(s, std::string(key) + "=", vb::CompareMethod::Text);
        if (at == 0) return "";
        int32_t end = vb::InStr(at, s, terminator);
        if (end == 0) return "";
        int32_t start = at + vb::Len(key) + 1;
        return vb::Mid(s, start, end - start);
    } catch (const vb::Error&) {
        return "";
    }
}

std::shared_ptr<HVLoginHelper> GetLoginHelper() {
    auto& helper = startup::Process().g_LoginHelper;
    // Created on first request and kept in the process state, so every publish stores the same
    // helper.
    if (!helper) helper = com::New<HVLoginHelper>();
    return helper;
}

void CloseOfflineSyncWindow() {
    std::string title = mdlLanguage::LoadText("离线数据自动同步参数设置");
    // Returns as soon as no window has the title or a post succeeds; otherwise it tries up to
    // kCloseTries times.
    for (int attempt = 0; attempt < kCloseTries; ++attempt) {
        win32::HWND h = win32::FindWindow(std::nullopt, title);
        if (!h) return;
        if (win32::PostMessage(h, win32::WM_CLOSE)) return;
    }
}

}  // namespace MMTS
