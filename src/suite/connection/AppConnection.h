// "QAVConnection.AppConnection": runs a query on the account database of this process's login.
#pragma once

#include <string_view>

#include "ado/Connection.h"
#include "com/Registry.h"

namespace suite::connection {

// Late-bound member:
//   Execute(sql)  runs the text on the account database and returns the recordset of its first rowset (a
//                 closed one for a text without rows). The database is opened from the login context in
//                 the shared property store at the first call and kept while the object lives; without a
//                 login the call raises.
//   Execute3(sql) runs a text that changes rows (an update, a delete) on the same database and returns the
//                 number of rows it changed.
class AppConnection final : public com::Dispatch {
public:
    AppConnection();
    std::string ClassName() const override { return "AppConnection"; }

    ado::RecordsetPtr Execute(std::string_view sql);
    int32_t Execute3(std::string_view sql);

private:
    ado::Connection& Database();

    ado::ConnectionPtr db_;
};

// Registers "QAVConnection.AppConnection".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::connection
