// "QAVGLBase.AccountManager": the chart of accounts.
#pragma once

#include "com/Registry.h"

namespace suite::glbase {

// Registers "QAVGLBase.AccountManager" and its list control "QAVGLBase.AccountList".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::glbase
