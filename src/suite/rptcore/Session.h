// The login context of this process as the login published it in the suite's shared property store, and
// the account database it names.
#pragma once

#include <string>

#include "ado/Connection.h"

namespace suite::rpt {

// The error raised when this process has no login context (nobody logged in yet).
inline constexpr int32_t kNoLogin = vb::ErrNum::ObjectError + 0x201;

// PropsString of this process; error kNoLogin when the store holds none.
std::string SessionPropsString();
// A connection to the account database of this process's login (client-side cursors).
ado::ConnectionPtr OpenSessionDatabase();

}  // namespace suite::rpt
