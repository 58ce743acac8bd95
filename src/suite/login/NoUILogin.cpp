// The silent login.
#include "suite/login/NoUILogin.h"

#include "runtime/Conversion.h"

namespace suite::login {

NoUILogin::NoUILogin() {
    Method("Login", [this](com::Args& a) {
        // The account set's id arrives as the client wrote it: a number, or its text.
        int32_t id = vb::IsNumeric(a[2]) ? vb::CLng(a[2]) : 0;
        return vb::Variant(Login(TextArg(a, 0), id, TextArg(a, 3), TextArg(a, 4)));
    });
    Property("ErrorText", [this](com::Args&) { return vb::Variant(errorText_); });
}

int32_t NoUILogin::Login(std::string_view subId, int32_t accountSetId, std::string_view userName,
                         std::string_view password) {
    LoginOutcome outcome = LogIn(accountSetId, userName, password, subId);
    errorText_ = FailureText(outcome);
    if (!outcome.session) {
        Failed(RefusalStatus(outcome.failure));
        return LogStatus();
    }
    Succeeded(std::move(*outcome.session), kLogStatusLoggedIn);
    return LogStatus();
}

}  // namespace suite::login
