// The account context another product of the suite leaves in the registry for a pass-through login.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace suite::login {

// HKEY_CURRENT_USER\SoftWare\HalVex\HVReg\<station>\<id>\, or ...\HVReg\<id> when the station is empty.
std::string AccountContextKey(std::string_view station, int accountSetId);

struct AccountContext {
    std::string userName;
    std::string password;  // unscrambled
    std::string accountName;
};

// The context this station holds for the account set; nothing when there is none (no user name) or its
// password is not a scrambled text.
std::optional<AccountContext> ReadAccountContext(int accountSetId);

// Removes the scrambled password from the context: it is needed once, for the login it was left for, and a
// reversible scramble is as good as the password itself to anyone who can read the registry.
void ForgetPassword(int accountSetId);

// Undoes the suite's password scramble: each character as the hex digits of its ANSI code page code, taken
// alternately from the end and the start, done twice. Nothing for a text that is no such scramble.
std::optional<std::string> UnscramblePassword(std::string_view scrambled);

}  // namespace suite::login
