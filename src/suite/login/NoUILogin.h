// "QAVLogin.NoUILogin": the silent login a client of the console asks for with its login dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "suite/login/LoginComponent.h"

namespace suite::login {

// Late-bound members, besides the login properties of LoginComponent:
//   Login(subId, systemName, acctID, userName, password)  the same checks as the dialog, without a word to
//       the user; returns the LogStatus: 1 when logged in, else the negated LoginFailure (-1 unknown account
//       set, -2 no user name, -3 wrong user or password, -4 user disabled, -5 database unavailable). The
//       reason is also in ErrorText.
class NoUILogin final : public LoginComponent {
public:
    NoUILogin();
    std::string ClassName() const override { return "NoUILogin"; }

    int32_t Login(std::string_view subId, int32_t accountSetId, std::string_view userName,
                  std::string_view password);
    const std::string& ErrorText() const { return errorText_; }

private:
    std::string errorText_;
};

}  // namespace suite::login
