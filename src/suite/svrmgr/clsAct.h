// "QAVSvrmgr.clsAct": the suite's account component, answering from the account-set catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::svrmgr {

// Raised for an account-set id the catalogue does not know.
inline constexpr int32_t kUnknownAccountSet = vb::ErrNum::ObjectError + 0x201;

// Late-bound member:
//   GetAccountName(acctID)   the account set's name; acctID is a number or its text
class clsAct final : public com::Dispatch {
public:
    clsAct();
    std::string ClassName() const override { return "clsAct"; }

    std::string GetAccountName(int32_t accountSetId) const;
};

// Registers "QAVSvrmgr.clsAct".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::svrmgr
