// The dashboard's entry table, report table and account-set settings.
#include "dashboard/ReportTables.h"

#include <string>

#include "com/Object.h"
#include "com/Registry.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/modFunction.h"

namespace dashboard {
namespace {

// Stations starting at once on a server set sync the report table in turn: the make and the copy each look
// for what is there and then write, and neither sees what another station is writing at that moment, so two
// at once would both make the table, or both copy the same reports, and the second would fail on the names
// and keys of the first ("duplicate key value").
constexpr int32_t kReportTableTurnKey = 0x51525054;

}  // namespace

void SyncMirdReportTable(ado::Connection& cnMain) {
    ado::OneAtATime turn(cnMain, kReportTableTurnKey);
    cnMain.Execute(vb::Trim(kCreateReportTableScript));
    cnMain.Execute(std::string("delete from t_Rpt_Content_Mird  where FRptID not in") +
                   "(select FRptID from t_Rpt_Content  where FRptType = 1 and  FVisibleInList='1' )");
    cnMain.Execute(std::string("insert into  t_Rpt_Content_Mird  ") +
                   " select FRptID,FRptName,FRptName_Cht,FRptName_EN,FSysName,FYear,FPeriod,FOwner,FRptType,"
                   "FRptData," +
                   " FPrinterBuf,FLastOperator,FLastDate,F500,F1001,'0' from t_Rpt_Content  " +
                   " where FRptType = 1 and  FVisibleInList='1' and " +
                   " FRptID not in(select FRptID from t_Rpt_Content_Mird) ");
    cnMain.Execute(std::string("update t1 set  t1.FRptName=t2.FRptName ") +
                   "  from t_Rpt_Content_Mird t1,t_Rpt_Content t2  " +
                   " where t1.FRptID=t2.FRptID and t2.FRptType = 1 and  t2.FVisibleInList='1'");
}

void OpenElementRecordsets(const ado::ConnectionPtr& cnLocal, ado::RecordsetPtr& rsSub,
                           ado::RecordsetPtr& rsLeft) {
    if (!cnLocal) return;
    rsSub = cnLocal->Execute(
        "Select * from ElementPosition where FDetailFuncType=3 and FisShow='1' order by Forder");
    rsLeft = cnLocal->Execute(
        "Select * from ElementPosition where FDetailFuncType=1 and FisShow='1' order by Forder");
}

int16_t GetProfileValue(std::string_view sFCategory, std::string_view sKey) {
    try {
        std::string text;
        {
            com::Object cn = com::CreateObject("QAVConnection.AppConnection");
            const vb::Variant result =
                cn.call("Execute", "select * from t_systemprofile where FCategory='" +
                                       std::string(sFCategory) + "' and fkey ='" + std::string(sKey) + "'");
            if (auto rs = ado::AsRecordset(result); rs && rs->RecordCount() > 0) {
                rs->MoveFirst();
                text = vb::Trim(vb::CStr(modFunction::NzValue(rs->Fields()["FValue"].Value())));
            }
        }
        return vb::CInt(vb::Val(text));
    } catch (const vb::Error&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace dashboard
