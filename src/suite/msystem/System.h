// "QAVMSystem.System": the state of the account set's modules, from its settings (t_SystemProfile).
#pragma once

#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::msystem {

// Late-bound member:
//   ArApInitialized(propsString)  True when the receivables and payables opening balances have been entered
//                                 (setting ARAP Initialized = 1); False when the setting is missing. A login
//                                 context without an account database, or one that cannot be opened, raises.
// The account database of the last login context asked about stays open for the next question, on any
// object of the thread: the console makes a new one before every receivables and payables analysis. Another
// login context opens its own in its place; a kept connection that fails (a server that ended its session)
// is given up and the question asked again on a fresh one.
class System final : public com::Dispatch {
public:
    System();
    std::string ClassName() const override { return "System"; }

    bool ArApInitialized(std::string_view propsString) const;
};

// Registers "QAVMSystem.System".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::msystem
