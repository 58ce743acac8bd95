// The system component.
#include "suite/msystem/System.h"

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::msystem {
namespace {

// The console asks before every receivables and payables analysis, on a new object each time.
common::KeptAccountDatabase& Kept() {
    thread_local common::KeptAccountDatabase kept;
    return kept;
}

bool InitializedIn(ado::Connection& db) {
    auto value = common::ProfileValue(db, "ARAP", "Initialized");
    return value && vb::Val(*value) == 1;
}

}  // namespace

System::System() {
    Method("ArApInitialized", [this](com::Args& a) { return vb::Variant(ArApInitialized(vb::CStr(a[0]))); });
}

bool System::ArApInitialized(std::string_view propsString) const {
    return Kept().Ask(propsString, InitializedIn);
}

void Register(com::Registry& registry) {
    registry.Register<System>("QAVMSystem.System");
}

}  // namespace suite::msystem
