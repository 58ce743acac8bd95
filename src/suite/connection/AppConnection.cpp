// The database command component.
#include "suite/connection/AppConnection.h"

#include "runtime/Conversion.h"
#include "suite/rptcore/Session.h"

namespace suite::connection {

AppConnection::AppConnection() {
    Method("Execute", [this](com::Args& a) { return vb::Variant(Execute(vb::CStr(a[0]))); });
    Method("Execute3", [this](com::Args& a) { return vb::Variant(Execute3(vb::CStr(a[0]))); });
}

// The database is opened from the session's login at first use and kept in db_. Every later
// Execute and Execute3 call on this object runs on that same connection.
ado::Connection& AppConnection::Database() {
    if (!db_) db_ = rpt::OpenSessionDatabase();
    return *db_;
}

ado::RecordsetPtr AppConnection::Execute(std::string_view sql) {
    return Database().Execute(sql);
}

int32_t AppConnection::Execute3(std::string_view sql) {
    int32_t changed = 0;
    // The number of changed rows comes back through the pointer; the recordset that Execute
    // returns is not used here.
    Database().Execute(sql, &changed);
    return changed;
}

void Register(com::Registry& registry) {
    registry.Register<AppConnection>("QAVConnection.AppConnection");
}

}  // namespace suite::connection
