// "QAVVBF.HVF": the suite's application framework object, loaded once at start-up so that its library is in
// the process before the first component needs it.
#pragma once

#include <string>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::vbf {

inline constexpr const char* kFrameworkVersion = "1.0";

// Late-bound members, read-only:
//   Version     the framework's version text
//   ProcessID   the id of the process the framework serves
class HVF final : public com::Dispatch {
public:
    HVF();
    std::string ClassName() const override { return "HVF"; }
};

// Registers "QAVVBF.HVF".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::vbf
