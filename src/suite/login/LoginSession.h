// Checking a user of an account set and the login context the suite's components receive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "suite/catalog/Catalogue.h"

namespace suite::login {

// Why a login was refused.
enum class LoginFailure {
    None,
    UnknownAccountSet,    // no account set has the id
    NoUserName,           // the user name is blank
    WrongUserOrPassword,  // no such user, or the password does not match (the user is not told which)
    UserForbidden,        // the account set's administrator has disabled the user
    DatabaseUnavailable,  // the catalogue or the account database cannot be read
};

// A user logged into an account set.
struct LoginSession {
    catalog::AccountSet set;
    int userId = 0;
    std::string userName;   // as the account set spells it, whatever case was typed
    std::string subId;      // the subsystem the caller logs in for ("super" for the console)
    std::string acctType;   // the account set's accounting system (GL AccountType)
    std::string setupType;  // the kind of organisation the books are set up for (General CompanyType)
    std::string companyName;
    std::string uuid;  // a fresh identifier for every login
    std::string ip;
    std::string machineName;

    // "ConnectString={...};" and then UserName, UserID, AcctType, SetupType, SubID, UUID, AcctID,
    // AcctNumber, AcctName, DBName, CompanyName, MachineName and IP, each "key=value;". A ";", "=", "{" or
    // "}" inside a value would cut the text apart for its readers, so each becomes its full-width form.
    std::string PropsString() const;
};

struct LoginOutcome {
    std::optional<LoginSession> session;
    LoginFailure failure = LoginFailure::None;
    std::string detail;  // the underlying error for DatabaseUnavailable
};

// Checks the user against the account set's users (salted password hashes) and builds the session.
LoginOutcome LogIn(int accountSetId, std::string_view userName, std::string_view password,
                   std::string_view subId);

// What the user is told about a refusal (Simplified Chinese), with the underlying error after it for
// DatabaseUnavailable.
std::string FailureText(const LoginOutcome& outcome);
// The same without the underlying error: the text the translation catalogues know.
std::string FailureReason(LoginFailure failure);

// A fresh random identifier: 8-4-4-4-12 upper-case hex digits.
std::string NewUuid();

}  // namespace suite::login
