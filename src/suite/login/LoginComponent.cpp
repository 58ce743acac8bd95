// The login properties shared by the login components.
#include "suite/login/LoginComponent.h"

#include <functional>

#include "runtime/Conversion.h"

namespace suite::login {

LoginComponent::LoginComponent() {
    using Reader = std::function<vb::Variant(const LoginSession&)>;
    // Registers a text property that reads the current session through the given reader and gives
    // "" when there is no session. That makes every text property read empty before a login and
    // after a failed one.
    auto text = [this](const char* name, Reader read) {
        Property(name, [this, read](com::Args&) { return session_ ? read(*session_) : vb::Variant(""); });
    };
    text("UserName", [](const LoginSession& s) { return vb::Variant(s.userName); });
    text("PropsString", [](const LoginSession& s) { return vb::Variant(s.PropsString()); });
    text("AcctName", [](const LoginSession& s) { return vb::Variant(s.set.name); });
    text("AcctNumber", [](const LoginSession& s) { return vb::Variant(s.set.number); });
    text("AcctType", [](const LoginSession& s) { return vb::Variant(s.acctType); });
    text("SetupType", [](const LoginSession& s) { return vb::Variant(s.setupType); });
    text("CompanyName", [](const LoginSession& s) { return vb::Variant(s.companyName); });
    text("UUID", [](const LoginSession& s) { return vb::Variant(s.uuid); });
    text("IP", [](const LoginSession& s) { return vb::Variant(s.ip); });
    text("MachineName", [](const LoginSession& s) { return vb::Variant(s.machineName); });
    // The numeric properties fall back to 0 without a session. LogStatus is kept apart from the
    // session, so a refusal's status stays readable after Failed.
    Property("UserID", [this](com::Args&) { return vb::Variant(session_ ? session_->userId : 0); });
    Property("AcctID", [this](com::Args&) { return vb::Variant(session_ ? session_->set.id : 0); });
    Property("LogStatus", [this](com::Args&) { return vb::Variant(logStatus_); });
    Property("AcctClosed", [this](com::Args&) { return vb::Variant(session_ ? 0 : 1); });
}

std::string LoginComponent::TextArg(const com::Args& a, size_t i) {
    // An argument that is absent or Null reads as "", so vb::CStr only sees a given, non-Null
    // argument.
    return a.given(i) && !vb::IsNull(a[i]) ? vb::CStr(a[i]) : std::string();
}

void LoginComponent::Succeeded(LoginSession session, int32_t logStatus) {
    session_ = std::move(session);
    logStatus_ = logStatus;
}

void LoginComponent::Failed(int32_t logStatus) {
    // Clearing the session makes the properties return their empty values again, while LogStatus
    // keeps the refusal.
    session_.reset();
    logStatus_ = logStatus;
}

}  // namespace suite::login
