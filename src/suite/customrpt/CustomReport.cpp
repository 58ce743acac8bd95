// The custom reports.
#include "suite/customrpt/CustomReport.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"

namespace suite::customrpt {

CustomReport::CustomReport() : ReportComponent("Report", 0, "客户销售排行") {}

ado::RecordsetPtr CustomReport::Compute(ado::Connection& db, const rpt::Filter& filter) {
    // The filter's Template wins. Without it, the template taken from the entry's parameters
    // (default CustomerRanking) is used. The name is compared in lower case, so any casing works.
    const std::string name = filter.Text("Template", template_);
    if (vb::LCase(name) != "customerranking")
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVCustomRpt.Report",
                        "没有这个自定义报表模板: " + name);
    // Without BDate and EDate, the range runs from the first of this month to today.
    const rpt::Period month = rpt::MonthToDate();
    rpt::Conditions where;
    where.Add("h.FCancellation = 0");
    where.Range("h.FDate", filter.Date("BDate", month.begin), filter.Date("EDate", month.end));
    // The fixed "WHERE 1 = 1" gives the conditions from where.And() a clause to join.
    const std::string lines =
        " FROM ICSale h JOIN ICSaleEntry e ON e.FInterID = h.FInterID"
        " LEFT JOIN t_Customer c ON c.FItemID = h.FCustID WHERE 1 = 1" +
        where.And();
    const std::string figures =
        "COALESCE(SUM(e.FQty), 0) AS FQty, COALESCE(ROUND(SUM(e.FAmount), 2), 0) AS FAmount, "
        "COALESCE(ROUND(SUM(e.FAllAmount), 2), 0) AS FAllAmount";
    // The FROM text appears twice, in the per-customer SELECT and in the total SELECT. Its values
    // are therefore bound twice, in the same order.
    std::vector<vb::Variant> values = where.Values();
    values.insert(values.end(), where.Values().begin(), where.Values().end());
    // Customer rows carry FSumSort 0 and the total row carries 101. ORDER BY FSumSort therefore
    // puts the total last, with the customers before it by amount, largest first.
    return db.Execute(
        "SELECT 0 AS FSumSort, COALESCE(c.FNumber, '') AS FCustNumber, COALESCE(c.FName, '') AS "
        "FCustName, " +
            figures + lines + " GROUP BY h.FCustID UNION ALL SELECT 101, '', '合计', " + figures + lines +
            " ORDER BY FSumSort, FAmount DESC",
        values);
}

void CustomReport::DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const {
    filter.Put("OK", true);
    filter.Put("Template", template_);
    filter.Put("BDate", period.begin);
    filter.Put("EDate", period.end);
}

std::vector<rpt::ShownColumn> CustomReport::Shown() const {
    return {{"FCustNumber", "客户代码"},
            {"FCustName", "客户名称", 24},
            {"FQty", "销售数量"},
            {"FAmount", "销售金额"},
            {"FAllAmount", "价税合计"}};
}

void CustomReport::TakeParams(const com::Object& params) {
    // "Template=CustomerRanking" among the entry's parameters.
    for (const char* key : {"FClassParam", "OTHERPARAM"}) {
        // FClassParam is searched before OTHERPARAM. A key without the item, or with a blank
        // value, passes on to the next key; if neither has one, template_ stays as it was.
        std::string text = vb::CStr(params.item(key));
        auto at = vb::LCase(text).find("template=");
        if (at == std::string::npos) continue;
        // 9 is the length of "template=". The value runs to the next ";" or "&", so
        // "A=1;Template=CustomerRanking&B=2" gives "CustomerRanking".
        std::string value = text.substr(at + 9);
        value = value.substr(0, value.find_first_of(";&"));
        if (!vb::Trim(value).empty()) {
            template_ = vb::Trim(value);
            return;
        }
    }
}

void Register(com::Registry& registry) {
    registry.Register<CustomReport>("QAVCustomRpt.Report");
}

}  // namespace suite::customrpt
