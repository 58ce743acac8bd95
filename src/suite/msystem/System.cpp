// The system component.
#include "suite/msystem/System.h"

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::msystem {

System::System() {
    Method("ArApInitialized", [this](com::Args& a) { return vb::Variant(ArApInitialized(vb::CStr(a[0]))); });
}

bool System::ArApInitialized(std::string_view propsString) const {
    auto db = common::OpenAccountDatabase(propsString);
    auto value = common::ProfileValue(*db, "ARAP", "Initialized");
    return value && vb::Val(*value) == 1;
}

void Register(com::Registry& registry) {
    registry.Register<System>("QAVMSystem.System");
}

}  // namespace suite::msystem
