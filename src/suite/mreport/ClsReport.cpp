// The report data component.
#include "suite/mreport/ClsReport.h"

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::mreport {

ClsReport::ClsReport() {
    Method("GetRsBySQL",
           [this](com::Args& a) { return vb::Variant(GetRsBySQL(vb::CStr(a[0]), vb::CStr(a[1]))); });
}

// Each call opens the account database named by propsString anew, keeping no connection between
// calls, and runs sql unchanged; both late-bound arguments reach here through CStr.
ado::RecordsetPtr ClsReport::GetRsBySQL(std::string_view propsString, std::string_view sql) const {
    return common::OpenAccountDatabase(propsString)->Execute(sql);
}

void Register(com::Registry& registry) {
    registry.Register<ClsReport>("QAVMReport.ClsReport");
}

}  // namespace suite::mreport
