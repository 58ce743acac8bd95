// The report catalogue component.
#include "suite/rptsrv/SrvRptRetrieve.h"

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::rptsrv {
namespace {

// {name} is replaced per query, because the two catalogues take the report name from different
// tables. FDetailFuncID is returned as text.
constexpr const char* kEntryColumns =
    "c.FRptID, {name} AS FFuncName, CAST(c.FDetailFuncID AS nvarchar(20)) AS FDetailFuncID, c.FClassName, "
    "c.FSubFuncID, c.FClassParam, c.FFuncType, c.FSysName";

std::string Columns(const char* name) {
    std::string columns = kEntryColumns;
    // 6 is the length of "{name}", which occurs once, so one replace fills it.
    columns.replace(columns.find("{name}"), 6, name);
    return columns;
}

}  // namespace

SrvRptRetrieve::SrvRptRetrieve() {
    Method("GetRptRS", [this](com::Args& a) { return vb::Variant(GetRptRS(vb::CStr(a[0]))); });
    Method("GetRptRS_Mird", [this](com::Args& a) { return vb::Variant(GetRptRS_Mird(vb::CStr(a[0]))); });
}

ado::RecordsetPtr SrvRptRetrieve::GetRptRS(std::string_view propsString) const {
    auto db = common::OpenAccountDatabase(propsString);
    // FVisibleInList is compared as the text '1', the form the import writes. FRptID breaks ties
    // in FIndex.
    return db->Execute("SELECT " + Columns("c.FRptName") +
                       " FROM t_Rpt_Content c WHERE c.FVisibleInList = '1' ORDER BY c.FIndex, c.FRptID");
}

ado::RecordsetPtr SrvRptRetrieve::GetRptRS_Mird(std::string_view propsString) const {
    auto db = common::OpenAccountDatabase(propsString);
    // The name comes from t_Rpt_Content_Mird, the other columns and the order from t_Rpt_Content.
    // The inner join drops any Mird row without a catalogue row.
    return db->Execute("SELECT " + Columns("m.FRptName") +
                       " FROM t_Rpt_Content_Mird m JOIN t_Rpt_Content c ON c.FRptID = m.FRptID"
                       " WHERE m.FRptType = 1 AND m.FVisibleInList = '1' ORDER BY c.FIndex, c.FRptID");
}

void Register(com::Registry& registry) {
    registry.Register<SrvRptRetrieve>("QAVRptSrvDv.SrvRptRetrieve");
}

}  // namespace suite::rptsrv
