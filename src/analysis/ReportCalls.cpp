// Calling the suite's report components the one way they all take.
#include "analysis/ReportCalls.h"

#include <cstdio>

#include "com/Registry.h"
#include "runtime/Variant.h"
#include "startup/ProcessState.h"

namespace analysis::detail {

ado::RecordsetPtr RunReport(std::string_view progId, int16_t number,
                            const std::shared_ptr<zpl::Dictionary>& filter) {
    com::Object report = com::CreateObject(progId);
    report.put("RptID", vb::Integer(number));
    // Both properties take the same report number.
    report.put("ExtFirter", vb::Integer(number));
    // The filter is passed as an object by reference rather than as a value.
    report.putRef("Filter", com::Object(filter));
    report.call("GetReportData");
    // Reads the recordset the component left in its rs property.
    return ado::AsRecordset(report.get("rs"));
}

void PutEmptyTexts(zpl::Dictionary& filter, std::initializer_list<const char*> keys) {
    for (const char* key : keys) filter.Put(key, std::string());
}

void PutSumFieldKeys(zpl::Dictionary& sumField) {
    sumField.Put("FPropID", vb::Integer(0));
    sumField.Put("FSQLColumnName", "FName");
    PutEmptyTexts(sumField, {"FSrcTable", "FSrcField", "FDisplayField"});
}

std::shared_ptr<zpl::Dictionary> NewSumField() {
    auto sumField = zpl::Dictionary::New();
    PutSumFieldKeys(*sumField);
    return sumField;
}

ado::Connection& MainConnection() {
    const ado::ConnectionPtr& cn = startup::Process().g_cnMain;
    // Raises error 91 rather than returning a reference to nothing.
    if (!cn) vb::Raise(vb::ErrNum::ObjectNotSet);
    return *cn;
}

OneMoment::OneMoment() {
    // read_ stays empty without a connection. When there is one, the read lock lives as long as
    // this object.
    if (const ado::ConnectionPtr& cn = startup::Process().g_cnMain) read_.emplace(*cn);
}

}  // namespace analysis::detail
