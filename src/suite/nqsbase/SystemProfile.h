// "QAVNQSBase.SystemProfile": the account set's settings (t_SystemProfile).
#pragma once

#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::nqsbase {

// Late-bound member:
//   GetProfile(propsString, category, key)  the setting of the account set named by the login context:
//       a number (Long, or Double with a fraction) when the stored text is one, else the trimmed text;
//       Empty when the setting is missing or Null. A context without an account database raises.
class SystemProfile final : public com::Dispatch {
public:
    SystemProfile();
    std::string ClassName() const override { return "SystemProfile"; }

    vb::Variant GetProfile(std::string_view propsString, std::string_view category,
                           std::string_view key) const;
};

// Registers "QAVNQSBase.SystemProfile".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::nqsbase
