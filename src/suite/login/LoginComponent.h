// What both login components tell about the login they made, by member name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/Dispatch.h"
#include "suite/login/LoginSession.h"

namespace suite::login {

// LogStatus values of the login components.
inline constexpr int32_t kLogStatusNone = 0;         // not logged in
inline constexpr int32_t kLogStatusLoggedIn = 1;     // logged in through the dialog or silently
inline constexpr int32_t kLogStatusPassThrough = 2;  // logged in with the context another product left
// A silent login's refusals: the negated LoginFailure.
inline int32_t RefusalStatus(LoginFailure failure) {
    return -static_cast<int32_t>(failure);
}

// Properties, read-only, describing the last successful login of this object (empty texts and 0 before):
//   UserName, UserID, PropsString, LogStatus, AcctID, AcctName, AcctNumber, AcctType, SetupType,
//   CompanyName, UUID, IP, MachineName, AcctClosed (0 while logged in, 1 when not)
class LoginComponent : public com::Dispatch {
public:
    const std::optional<LoginSession>& Session() const { return session_; }
    int32_t LogStatus() const { return logStatus_; }

protected:
    LoginComponent();
    // Argument i as text; "" when it is missing or Null.
    static std::string TextArg(const com::Args& a, size_t i);
    void Succeeded(LoginSession session, int32_t logStatus);
    void Failed(int32_t logStatus);

private:
    std::optional<LoginSession> session_;
    int32_t logStatus_ = kLogStatusNone;
};

}  // namespace suite::login
