// The account context of a pass-through login in the registry, and the names of this machine and station.
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/MCrypt.h"
#include "startup/MdlMain.h"
#include "suite/common/MessageService.h"
#include "suite/common/ObjectFactory.h"
#include "suite/common/Session.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace MdlMain {
namespace {

// The account-context key of a station: HVReg\<station>\ or, without a station, HVReg itself; then tail.
std::string HVRegKey(const std::string& station, std::string_view tail) {
    // For example, station "S1" with tail "12\" gives ...HVReg\S1\12\, and no station with tail
    // "\12" gives ...HVReg\12.
    if (station.empty()) return "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg" + std::string(tail);
    return "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\" + station + "\\" + std::string(tail);
}

zpl::ZPLRegistry& Registry() {
    return *zpl::ZPLGlobal::Instance()->Registry();
}

}  // namespace

void SaveAccountContext(std::string_view strUser, std::string_view strAcctID, std::string_view strPassword) {
    std::string acctName;
    // Best effort: the account name stays "" when the component cannot be created or the call
    // fails.
    vb::Step([&] {
        com::Object act = common::ObjectFactory::Instance()->CreateByProgID("QAVSvrmgr.clsAct");
        acctName = vb::CStr(act.call("GetAccountName", std::string(strAcctID)));
    });
    std::string station = GetStationName();
    std::string id(strAcctID);
    // With a station the account id becomes a subkey of the station key; without one it hangs
    // directly under HVReg.
    std::string key = HVRegKey(station, station.empty() ? "\\" + id : id + "\\");
    // The context's values reach the store together, in one replacement of its file: the session starts
    // sooner, and a crash leaves all of them or none.
    win32::RegistryWriteGroup group(win32::ProcessRegistry());
    // Each value is written in its own step, so a failing value is skipped and the rest are still
    // written.
    auto write = [&](const char* name, const std::string& value) {
        vb::Step([&] { Registry().SetValue(key, name, value); });
    };
    write("AcctTypeID", "-1");
    write("cAcctName", acctName);
    write("SubID", "super");
    write("cDatabaseName", id);
    write("optLog", "False");
    write("cWorkStation", GetMachineName());
    std::string server;
    vb::Step([&] { server = GetServerName("QAVSvrmgr.clsAct"); });
    write("MServer", server);
    write("UserName", std::string(strUser));
    // The password is stored scrambled by MCrypt; an empty password is stored as "".
    write("Password", MCrypt::EncryptString(strPassword));
    write("LogStatus", "2");
    write("AcctClosed", "1");
    // A commit that fails is absorbed by the step and does not reach the caller.
    vb::Step([&] { group.Commit(); });
}

std::string GetMachineName() {
    return common::MachineName();
}

bool IsRemoteSession() {
    return win32::GetSystemMetrics(win32::SM_REMOTESESSION) != 0;
}

int32_t GetSessionId() {
    return static_cast<int32_t>(win32::GetCurrentSessionId());
}

std::string GetStationName() {
    return common::StationName();
}

std::string GetServerName(std::string_view progId) {
    std::string result;
    std::string clsid;
    // The CLSID is used as the AppID key. A RemoteServerName is taken in upper case, unless the
    // CLSID's LocalServer32 path passes CheckPath, in which case this machine serves it. A CLSID
    // without a RemoteServerName also means this machine.
    if (Registry().GetValue("HKEY_CLASSES_ROOT\\" + std::string(progId) + "\\Clsid", "", clsid)) {
        std::string server;
        if (Registry().GetValue("HKEY_CLASSES_ROOT\\AppID\\" + clsid, "RemoteServerName", server)) {
            result = vb::UCase(server);
            std::string localServer;
            if (Registry().GetValue("HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\LocalServer32", "",
                                    localServer) &&
                common::MessageService::CheckPath(localServer)) {
                result = GetMachineName();
            }
        } else {
            result = GetMachineName();
        }
    }
    // A ProgID without a CLSID entry falls back to the station's MServer value, when that is not
    // blank.
    if (result.empty()) {
        std::string mserver;
        if (Registry().GetValue(HVRegKey(GetStationName(), ""), "MServer", mserver) &&
            !vb::Trim(mserver).empty())
            result = mserver;
    }
    // The last fallback is this machine's name.
    if (result.empty()) result = GetMachineName();
    return result;
}

}  // namespace MdlMain
