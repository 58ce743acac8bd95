// "QAVRptSrvDv.SrvRptRetrieve": the account set's report catalogue (t_Rpt_Content) as report entries.
#pragma once

#include <string_view>

#include "ado/Recordset.h"
#include "com/Registry.h"

namespace suite::rptsrv {

// Late-bound members; each recordset has the columns FRptID, FFuncName, FDetailFuncID, FClassName,
// FSubFuncID, FClassParam, FFuncType and FSysName, one row per report in catalogue order (FIndex):
//   GetRptRS(propsString)       every visible report of the catalogue, whatever its type
//   GetRptRS_Mird(propsString)  the type-1 reports the user chose for the console's report list
//                               (t_Rpt_Content_Mird FVisibleInList '1'), under the name that table keeps
// A context without an account database raises; so does GetRptRS_Mird before the console made its table.
class SrvRptRetrieve final : public com::Dispatch {
public:
    SrvRptRetrieve();
    std::string ClassName() const override { return "SrvRptRetrieve"; }

    ado::RecordsetPtr GetRptRS(std::string_view propsString) const;
    ado::RecordsetPtr GetRptRS_Mird(std::string_view propsString) const;
};

// Registers "QAVRptSrvDv.SrvRptRetrieve".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::rptsrv
