// The sales gross-profit report.
#include "suite/calcrpt/Rpt2167.h"

#include "runtime/Conversion.h"
#include "suite/rptcore/Summaries.h"

namespace suite::calcrpt {
namespace {

// What a grouping joins and shows: the group's table, the line column naming it, and its FPropNN column.
struct Grouping {
    const char* table;
    const char* lineColumn;
    const char* propColumn;
    int dimension;  // of the sales summary
};

Grouping GroupingOf(int32_t itemClass) {
    switch (itemClass) {
        case 1:
            return {"t_Customer", "FCustID", "FProp01Name", 1};
        case 7:
            return {"t_Department", "FDeptID", "FProp07Name", 7};
        case 8:
            return {"t_Emp", "FEmpID", "FProp08Name", 8};
        default:
            return {"t_ICItem", "FItemID", nullptr, 0};
    }
}

}  // namespace

Rpt2167::Rpt2167() : ReportComponent("Rpt2167", 2167, "销售毛利润表") {}

ado::RecordsetPtr Rpt2167::Compute(ado::Connection& db, const rpt::Filter& filter) {
    const rpt::Period month = rpt::MonthToDate();
    const bool invoices = filter.Number("FilterOption", 2) == 1;
    int32_t itemClass = 0;
    if (com::Object sumField = filter.Object("SumField"))
        itemClass = rpt::Filter(sumField).Number("FItemClassID", 0);
    const Grouping g = GroupingOf(itemClass);

    rpt::Conditions where;
    where.Add("h.FCancellation = 0");
    if (!invoices) where.Add("h.FTranType = 21");
    where.Range("h.FDate", filter.Date("BeginDate", month.begin), filter.Date("EndDate", month.end));
    where.Range("i.FNumber", filter.Text("BItemNumber"), filter.Text("EItemNumber"));
    where.Range("c.FNumber", filter.Text("BCustNumber"), filter.Text("ECustNumber"));

    // One row per sold line: its group and its quantity, sales and cost. Without ranges of numbers the
    // sales summary has them per day and group; else the documents' lines, held in a table of their own for
    // each statement that sums them (by group, and in total in the lines' own order).
    const bool summary = filter.Text("BItemNumber").empty() && filter.Text("EItemNumber").empty() &&
                         filter.Text("BCustNumber").empty() && filter.Text("ECustNumber").empty() &&
                         rpt::HasSummaries(db);
    std::string lines;
    std::vector<vb::Variant> values;
    if (summary) {
        rpt::Conditions period;
        period.Range("s.FDate", filter.Date("BeginDate", month.begin), filter.Date("EndDate", month.end));
        lines =
            std::string("SELECT s.FKey AS ") + g.lineColumn +
            ", SUM(s.FQty) AS FQty, SUM(s.FIncome) AS FIncome, SUM(s.FCost) AS FCost FROM t_SaleProfitSum s "
            "WHERE s.FKind = " +
            (invoices ? "2" : "1") + " AND s.FDim = " + std::to_string(g.dimension) + period.And() +
            " GROUP BY s.FKey";
        values = period.Values();
    } else {
        lines = std::string("SELECT e.FItemID, h.FCustID, h.FDeptID, h.FEmpID, e.FQty, ") +
                (invoices ? "e.FAmount AS FIncome, e.FCost AS FCost FROM ICSale h JOIN ICSaleEntry e"
                          : "e.FSaleAmount AS FIncome, e.FAmount AS FCost FROM ICStockBill h JOIN "
                            "ICStockBillEntry e") +
                " ON e.FInterID = h.FInterID LEFT JOIN t_ICItem i ON i.FItemID = e.FItemID LEFT JOIN "
                "t_Customer c "
                "ON c.FItemID = h.FCustID WHERE 1 = 1" +
                where.And();
        values = where.Values();
    }
    // The figures of a group from its lines' sums, and of the total from every line. Summed per group
    // already, a summary's line is its group's only one: its figures need no second grouping, and are
    // exactly those the grouping would give (the sum of one value is that value, of its own type).
    const auto figures = [](const char* qty, const char* income, const char* cost, const char* profit) {
        return std::string("COALESCE(") + qty + ", 0) AS FQty, COALESCE(ROUND(" + income +
               ", 2), 0) AS FAmount, COALESCE(ROUND(" + cost + ", 2), 0) AS FCost, COALESCE(ROUND(" + profit +
               ", 2), 0) AS FProfit, CASE WHEN COALESCE(" + income + ", 0) = 0 THEN 0 ELSE ROUND(" + profit +
               " * 100 / " + income + ", 2) END AS FProfitRate";
    };
    const std::string summed =
        figures("SUM(l.FQty)", "SUM(l.FIncome)", "SUM(l.FCost)", "SUM(l.FIncome - l.FCost)");
    const std::string groupFigures =
        summary ? figures("l.FQty", "l.FIncome", "l.FCost", "(l.FIncome - l.FCost)") : summed;
    auto prop = [&](const char* column) {
        return std::string(g.propColumn && std::string(g.propColumn) == column ? "COALESCE(gr.FName, '')"
                                                                               : "''") +
               " AS " + column;
    };
    const std::string with = summary ? std::string() : "WITH l AS MATERIALIZED (" + lines + ") ";
    const std::string from = summary ? " FROM (" + lines + ") l" : std::string(" FROM l");
    const std::string detail =
        with +
        "SELECT 0 AS FSumSort, COALESCE(gr.FNumber, '') AS FNumber, COALESCE(gr.FName, '') AS FName, " +
        std::string(g.propColumn ? "''" : "COALESCE(gr.FModel, '')") + " AS fmodel, " + prop("FProp01Name") +
        ", " + prop("FProp07Name") + ", " + prop("FProp08Name") + ", " + groupFigures + from + " LEFT JOIN " +
        g.table + " gr ON gr.FItemID = l." + g.lineColumn +
        (summary ? std::string() : std::string(" GROUP BY l.") + g.lineColumn + ", gr.FItemID") +
        " ORDER BY " +
        rpt::OrderBy(filter.Text("Orderby"),
                     {"FProfit", "FAmount", "FCost", "FQty", "FProfitRate", "FNumber", "FName"},
                     "FProfit DESC");
    const std::string total = with +
                              "SELECT 101 AS FSumSort, '' AS FNumber, '合计' AS FName, '' AS fmodel, '' AS "
                              "FProp01Name, '' AS FProp07Name, '' AS FProp08Name, " +
                              summed + from;

    // The groups' rows, and after them the total row, read only by a caller that looks at it (the analysis
    // charts the groups alone).
    ado::RecordsetPtr rs = db.Execute(detail, values);
    auto cn = std::static_pointer_cast<ado::Connection>(db.shared_from_this());
    rs->DeferRows(
        "FSumSort", vb::Long(101), [cn, total, values] { return cn->Execute(total, values); }, true);
    return rs;
}

void Rpt2167::DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const {
    filter.Put("OK", true);
    filter.Put("BeginDate", period.begin);
    filter.Put("EndDate", period.end);
    filter.Put("FilterOption", vb::Integer(2));
    filter.Put("SumField", rpt::MaterialSumField());
    filter.Put("Orderby", " FProfit DESC ");
}

std::vector<rpt::ShownColumn> Rpt2167::Shown() const {
    return {{"FNumber", "代码"},     {"FName", "名称", 24},       {"fmodel", "规格型号"},
            {"FQty", "销售数量"},    {"FAmount", "销售收入"},     {"FCost", "销售成本"},
            {"FProfit", "销售毛利"}, {"FProfitRate", "毛利率(%)"}};
}

void Register(com::Registry& registry) {
    registry.Register<Rpt2167>("QAVCaculateRpt.Rpt2167");
}

}  // namespace suite::calcrpt
