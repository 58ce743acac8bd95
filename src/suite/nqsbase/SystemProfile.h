// "QAVNQSBase.SystemProfile": the account set's settings (t_SystemProfile).
#pragma once

#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"
#include "suite/common/Session.h"

namespace suite::nqsbase {

// Late-bound member:
//   GetProfile(propsString, category, key)  the setting of the account set named by the login context:
//       a number (Long, or Double with a fraction) when the stored text is one, else the trimmed text;
//       Empty when the setting is missing or Null. A context without an account database raises.
// The account database is opened at the first call and kept for the calls after it with the same login
// context: a caller asks for several settings in a row, and each open costs more than the lookup. A kept
// connection the server has ended is replaced.
class SystemProfile final : public com::Dispatch {
public:
    SystemProfile();
    std::string ClassName() const override { return "SystemProfile"; }

    vb::Variant GetProfile(std::string_view propsString, std::string_view category,
                           std::string_view key) const;

private:
    mutable common::KeptAccountDatabase db_;
};

// Registers "QAVNQSBase.SystemProfile".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::nqsbase
