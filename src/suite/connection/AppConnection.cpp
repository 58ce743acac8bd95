// The database command component.
#include "suite/connection/AppConnection.h"

#include "runtime/Conversion.h"
#include "suite/rptcore/Session.h"

namespace suite::connection {

AppConnection::AppConnection() {
    Method("Execute", [this](com::Args& a) { return vb::Variant(Execute(vb::CStr(a[0]))); });
}

ado::RecordsetPtr AppConnection::Execute(std::string_view sql) {
    if (!db_) db_ = rpt::OpenSessionDatabase();
    return db_->Execute(sql);
}

void Register(com::Registry& registry) {
    registry.Register<AppConnection>("QAVConnection.AppConnection");
}

}  // namespace suite::connection
