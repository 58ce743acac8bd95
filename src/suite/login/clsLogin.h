// "QAVMIRDLogin.clsLogin": the interactive login and the pass-through login, and the registration of both
// login components.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Registry.h"
#include "suite/login/LoginComponent.h"

namespace suite::login {

// Where the dialog remembers the last account set and user name it logged into (per-user settings).
inline constexpr const char* kSettingsApp = "QAV";
inline constexpr const char* kSettingsSection = "Login";

// Late-bound members, besides the login properties of LoginComponent:
//   Login(subId, systemName, cancelled)       shows the login dialog; -1 when the user logged in, 0 when the
//                                             user cancelled (cancelled, by reference, becomes True) or when
//                                             there is no account set to log into (a box says so)
//   LoginStraight(subId, systemName, acctID)  logs into the account set with the context this station holds
//                                             for it in the registry (user name and scrambled password); True
//                                             on success (LogStatus 2). A refusal is explained in a box.
class clsLogin final : public LoginComponent {
public:
    clsLogin();
    std::string ClassName() const override { return "clsLogin"; }

    int32_t Login(std::string_view subId, std::string_view systemName, bool& cancelled);
    bool LoginStraight(std::string_view subId, std::string_view systemName, int32_t accountSetId);
};

// Registers "QAVMIRDLogin.clsLogin" and "QAVLogin.NoUILogin".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::login
