// The framework object.
#include "suite/vbf/HVF.h"

#include "win32/System.h"

namespace suite::vbf {

HVF::HVF() {
    Property("Version", [](com::Args&) { return vb::Variant(kFrameworkVersion); });
    // Each read asks the system for the current process id and narrows it to a 32-bit integer, the
    // Variant's Long.
    Property("ProcessID",
             [](com::Args&) { return vb::Variant(static_cast<int32_t>(win32::GetCurrentProcessId())); });
}

void Register(com::Registry& registry) {
    registry.Register<HVF>("QAVVBF.HVF");
}

}  // namespace suite::vbf
