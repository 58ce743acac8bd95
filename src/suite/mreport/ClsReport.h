// "QAVMReport.ClsReport": recordsets of the account database for query texts.
#pragma once

#include <string_view>

#include "ado/Recordset.h"
#include "com/Registry.h"

namespace suite::mreport {

// Late-bound member:
//   GetRsBySQL(propsString, sql)  runs the text on the account database named by the login context and
//                                 returns its recordset; a context without an account database raises.
class ClsReport final : public com::Dispatch {
public:
    ClsReport();
    std::string ClassName() const override { return "ClsReport"; }

    ado::RecordsetPtr GetRsBySQL(std::string_view propsString, std::string_view sql) const;
};

// Registers "QAVMReport.ClsReport".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::mreport
