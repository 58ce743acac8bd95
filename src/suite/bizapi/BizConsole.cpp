// The late-bound members every business component shares.
#include "suite/bizapi/BizConsole.h"

namespace bizapi {

BizConsoleBase::BizConsoleBase() {
    // Each late-bound name forwards to the virtual member of the same name; void members answer
    // with an empty Variant, and RunFunc wraps its two arguments as objects.
    Method("GetSubSysID", [this](com::Args&) { return vb::Variant(GetSubSysID()); });
    Method("GetSubSysPeriod", [this](com::Args&) { return vb::Variant(GetSubSysPeriod()); });
    Method("RunFunc", [this](com::Args& a) {
        RunFunc(com::Object(a[0]), com::Object(a[1]));
        return vb::Variant();
    });
    Method("InitSubSys", [this](com::Args&) {
        InitSubSys();
        return vb::Variant();
    });
}

}  // namespace bizapi
