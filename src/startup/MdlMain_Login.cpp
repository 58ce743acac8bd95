// The start-up logins: interactive, silent with a client's dictionary, and from pass-through parameters.
#include <optional>

#include "forms/App.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "startup/mdlLanguage.h"
#include "startup/modFunction.h"
#include "startup/modHVLogMsg.h"
#include "suite/common/ObjectCreator.h"
#include "suite/zpl/ZPLGlobal.h"

namespace MdlMain {
namespace {

// The value behind marker (exact case) up to the next ";" or the end; nothing when the marker is absent.
std::optional<std::string> ValueAfter(std::string_view text, std::string_view marker) {
    int32_t at = vb::InStr(text, marker);
    if (at == 0) return std::nullopt;
    std::string rest = vb::Mid(text, at + vb::Len(marker));
    int32_t end = vb::InStr(rest, ";");
    return end == 0 ? rest : vb::Left(rest, end - 1);
}

// A number when the text is one that fits, else 0.
int32_t NumberOr0(const std::string& text) {
    if (!vb::IsNumeric(text)) return 0;
    try {
        return vb::CLng(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

}  // namespace

void InteractiveLogin() {
    if (!MMTS::DoLogin(true, false)) forms::App().End();
    if (!modFunction::OpenLocalDatabase()) forms::App().End();
    zpl::ZPLGlobal::Instance()->Registry()->SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvex\\GRN\\HVESC",
                                                     "Setup", "0");
}

void SilentLogin(const com::Object& dictLoginInfo) {
    com::Object login = common::ObjectCreator::Instance()->CreateInstance("QAVLogin.NoUILogin", "", -1);
    vb::Variant acctID = dictLoginInfo.item("AcctID");
    std::string userName = vb::CStr(dictLoginInfo.call("GetValue", "Username", ""));
    std::string password = vb::CStr(dictLoginInfo.call("GetValue", "Password", ""));
    int32_t logStatus = vb::CLng(login.call("Login", "super", "", acctID, userName, password));
    std::string acctName = vb::CStr(login.get("AcctName"));
    std::string propsString = vb::CStr(login.get("PropsString"));
    int32_t acctClosed = vb::CLng(login.get("AcctClosed"));
    MMTS::PublishPropsFromString(propsString, vb::CLng(acctID), logStatus, acctName, acctClosed);
    login.reset();
    startup::Process().g_lAcctID = vb::CLng(acctID);
}

bool LoginFromUlmParams(int32_t& lAcctID) {
    if (startup::Process().g_bUlmLogin) return false;
    // The parameters may hold a password: nothing here is ever written to a log.
    std::string command = forms::Command();
    if (vb::Left(command, 1) == "\"") command = vb::Mid(command, 2);
    if (vb::Right(command, 1) == "\"") command = vb::Left(command, vb::Len(command) - 1);

    auto paramText = ValueAfter(command, "ULMParams=");
    if (!paramText || paramText->empty()) return false;
    auto algText = ValueAfter(command, "AlgID=");
    if (!algText) return false;
    int32_t algorithm = NumberOr0(*algText);

    com::Object decoder;
    try {
        decoder = CreateObj("HvUlmMgr.ParamDecoder");
    } catch (const vb::Error&) {
        modFunction::ShowMessage(mdlLanguage::LoadText("ParamDecoder组件没有注册!"), false);
        return false;
    }
    // Why the parameters were not used goes to the log and the terminal, never a parameter or a decoded value:
    // the user otherwise only sees the login dialog come up.
    auto refused = [](std::string_view why) {
        modHVLogMsg::LogFailure("Pass-through login parameters not used", why);
        return false;
    };
    std::string decoded;
    bool told = false;
    try {
        decoded = vb::CStr(decoder.call("GetPlainParamList", *paramText, algorithm));
    } catch (const vb::Error& e) {
        // The decoder's descriptions never quote the parameters.
        told = !refused(e.Description() + " (error " + std::to_string(e.Number()) + ")");
    } catch (const std::exception&) {
        told = !refused("the decoder failed");
    }
    decoder.reset();
    if (decoded.empty()) return told ? false : refused("they hold nothing");

    auto userName = ValueAfter(decoded, "Username=");
    if (!userName || userName->empty()) return refused("they name no user");
    auto acctID = ValueAfter(decoded, "AcctID=");
    if (!acctID) return refused("they name no account set");
    lAcctID = NumberOr0(*acctID);
    std::string password = ValueAfter(decoded, "Passwd=").value_or("");
    vb::Step([&] { SaveAccountContext(*userName, vb::CStr(lAcctID), password); });
    return true;
}

}  // namespace MdlMain
