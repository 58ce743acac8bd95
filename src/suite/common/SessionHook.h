// The common library's session hook: the suite's notice before each login and after a failed re-login.
#pragma once

#include <memory>
#include <string>

#include "com/Dispatch.h"
#include "com/Event.h"

namespace common {

// "QAVCommon.SessionHook". One per process (Instance()). Each point counts its calls and raises its event,
// so that other parts of the suite (and tests) can follow the session.
//   OnLoginStart()      before each login attempt
//   OnReloginFailed()   after a re-login failed or was cancelled
class SessionHook final : public com::Dispatch {
public:
    static std::shared_ptr<SessionHook> Instance();

    SessionHook();
    std::string ClassName() const override { return "SessionHook"; }

    void OnLoginStart();
    void OnReloginFailed();

    int LoginStarts() const noexcept { return loginStarts_; }
    int ReloginFailures() const noexcept { return reloginFailures_; }
    com::Event<> LoginStarting;
    com::Event<> ReloginFailed;

private:
    int loginStarts_ = 0;
    int reloginFailures_ = 0;
};

}  // namespace common
