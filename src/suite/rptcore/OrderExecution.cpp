// Order execution, set-based on the order lines.
#include "suite/rptcore/OrderExecution.h"

#include "suite/rptcore/Summaries.h"

namespace suite::rpt {

namespace {

// The total row's columns after the three figures' sources.
std::string TotalRow(const std::string& qty, const std::string& commit) {
    // COALESCE makes a selection with no lines total 0 rather than NULL. The open quantity is the
    // sum of each line's difference.
    return "SELECT 101 AS FSumSort, '合计' AS FBillNo, NULL AS FDate, '' AS FPartnerNumber, '' AS FPartnerName, "
           "'' AS FItemNumber, '' AS FName, '' AS fmodel, '' AS FUnitName, COALESCE(SUM(" +
           qty + "), 0) AS FOrderQty, COALESCE(SUM(" + commit + "), 0) AS FCommitQty, COALESCE(SUM(" + qty +
           " - " + commit + "), 0) AS FUnCommitQty, 0 AS FEntryID";
}

}  // namespace

// The side chooses the order table (with its Entry table), the partner table and the partner
// column. The total is run now and the lines are deferred.
ado::RecordsetPtr OrderExecution(ado::Connection& db, OrderSide side, const Filter& filter) {
    const bool purchase = side == OrderSide::Purchase;
    const std::string order = purchase ? "POOrder" : "SEOrder";
    const std::string partnerTable = purchase ? "t_Supplier" : "t_Customer";
    const std::string partnerColumn = purchase ? "FSupplyID" : "FCustID";
    const Period month = MonthToDate();

    // The conditions on the order's day and state, which the summary of the order lines also knows, and
    // the ranges of numbers, which only the documents know.
    Conditions state;
    state.Add("h.FCancellation = 0");
    state.Range("h.FDate", filter.Date("BDate", month.begin), filter.Date("EDate", month.end));
    // The default 2, like any value other than 0 or 1, adds no condition.
    const int32_t checkState = filter.Number("CheckState", 2);
    if (checkState == 0 || checkState == 1) state.Add("h.FStatus = ?", {vb::Variant(checkState)});
    Conditions numbers;
    if (purchase) {
        const int32_t closed = filter.Number("CheckClose", 2);
        // The close filter goes into state, not numbers, so it does not rule out the summary path.
        if (closed == 0 || closed == 1) state.Add("h.FClosed = ?", {vb::Variant(closed)});
        numbers.Range("p.FNumber", filter.Text("BSupplyNumber"), filter.Text("ESupplyNumber"));
    } else {
        const int32_t closed = filter.Number("CloseState", 0);
        // Sales CloseState is shifted by one: 1 gives FClosed = 0 and 2 gives FClosed = 1.
        if (closed == 1 || closed == 2) state.Add("h.FClosed = ?", {vb::Variant(closed - 1)});
        const int32_t style = filter.Number("OrderType", -1);
        // Only a positive style filters, so -1, 0 or a missing key keep every style.
        if (style > 0) state.Add("h.FSaleStyle = ?", {vb::Variant(style)});
        numbers.Range("p.FNumber", filter.Text("BCustNumber"), filter.Text("ECustNumber"));
    }
    numbers.Range("i.FNumber", filter.Text("BItemNumber"), filter.Text("EItemNumber"));
    numbers.Range("h.FBillNo", filter.Text("BBillNo"), filter.Text("EBillNo"));
    numbers.Range("d.FNumber", filter.Text("BDept"), filter.Text("EDept"));
    numbers.Range("m.FNumber", filter.Text("BEmp"), filter.Text("EEmp"));
    // State values come first and number values second, the same order in which state.And() and
    // numbers.And() join the WHERE.
    std::vector<vb::Variant> values = state.Values();
    values.insert(values.end(), numbers.Values().begin(), numbers.Values().end());

    // The partner, material, unit, department and employee joins are LEFT, so lines without them
    // are kept. A number range on one of them still drops such lines, because a NULL comparison is
    // never true.
    const std::string from = " FROM " + order + " h JOIN " + order +
                             "Entry e ON e.FInterID = h.FInterID LEFT JOIN " + partnerTable +
                             " p ON p.FItemID = h." + partnerColumn +
                             " LEFT JOIN t_ICItem i ON i.FItemID = e.FItemID"
                             " LEFT JOIN t_MeasureUnit u ON u.FMeasureUnitID = i.FUnitID"
                             " LEFT JOIN t_Department d ON d.FItemID = h.FDeptID"
                             " LEFT JOIN t_Emp m ON m.FItemID = h.FEmpID WHERE 1 = 1" +
                             state.And() + numbers.And();

    // The total first: from the summary of the order lines when only the day and state choose the lines.
    ado::RecordsetPtr rs;
    // The summary total binds only state.Values() to state.And(), whose conditions name h. It is
    // used only when no number range was given. FSide 0 is purchases and 1 is sales.
    if (numbers.Values().empty() && HasSummaries(db)) {
        std::string summary = state.And();
        rs = db.Execute(TotalRow("h.FQty", "h.FCommitQty") + " FROM t_OrderExecSum h WHERE h.FSide = " +
                            (purchase ? "0" : "1") + summary,
                        state.Values());
    } else {
        // Otherwise the total sums the joined lines themselves, with every value bound.
        rs = db.Execute(TotalRow("e.FQty", "e.FCommitQty") + from, values);
    }
    // The lines come before it, read only by a caller that looks at them (the board wants the total alone).
    const std::string lines =
        "SELECT 0 AS FSumSort, h.FBillNo AS FBillNo, h.FDate AS FDate, COALESCE(p.FNumber, '') AS "
        "FPartnerNumber, COALESCE(p.FName, '') AS FPartnerName, COALESCE(i.FNumber, '') AS FItemNumber, "
        "COALESCE(i.FName, '') AS FName, COALESCE(i.FModel, '') AS fmodel, COALESCE(u.FName, '') AS "
        "FUnitName, e.FQty AS FOrderQty, e.FCommitQty AS FCommitQty, e.FQty - e.FCommitQty AS FUnCommitQty, "
        "e.FEntryID AS FEntryID" +
        from + " ORDER BY FBillNo, FEntryID";
    // The deferred query may run after this call returns, so the lambda keeps the connection alive
    // through a shared pointer and holds its own copies of the SQL and values.
    auto cn = std::static_pointer_cast<ado::Connection>(db.shared_from_this());
    rs->DeferRows("FSumSort", vb::Long(0), [cn, lines, values] { return cn->Execute(lines, values); });
    return rs;
}

// Purchases give Rpt119 and report 119; sales give Rpt138 and report 138, each with its title.
OrderExecutionReport::OrderExecutionReport(OrderSide side)
    : ReportComponent(side == OrderSide::Purchase ? "Rpt119" : "Rpt138",
                      side == OrderSide::Purchase ? 119 : 138,
                      side == OrderSide::Purchase ? "采购订单执行情况明细表" : "销售订单执行情况明细表"),
      side_(side) {}

ado::RecordsetPtr OrderExecutionReport::Compute(ado::Connection& db, const Filter& filter) {
    return OrderExecution(db, side_, filter);
}

// CheckState 2, CheckClose 2 and CloseState 0 are values OrderExecution treats as "all", so the
// default filter only limits the dates.
void OrderExecutionReport::DefaultFilter(zpl::Dictionary& filter, const Period& period) const {
    filter.Put("BDate", period.begin);
    filter.Put("EDate", period.end);
    filter.Put("OK", true);
    filter.Put("CheckState", vb::Integer(2));
    if (side_ == OrderSide::Purchase)
        filter.Put("CheckClose", vb::Integer(2));
    else
        filter.Put("CloseState", vb::Integer(0));
}

// Entries without a width take ShownColumn's default. The partner and committed captions follow
// the side.
std::vector<ShownColumn> OrderExecutionReport::Shown() const {
    const bool purchase = side_ == OrderSide::Purchase;
    return {{"FBillNo", "订单编号"},
            {"FDate", "日期", 10},
            {"FPartnerName", purchase ? "供应商" : "客户", 24},
            {"FItemNumber", "物料代码"},
            {"FName", "物料名称", 20},
            {"fmodel", "规格型号"},
            {"FUnitName", "单位", 6},
            {"FOrderQty", "订货数量"},
            {"FCommitQty", purchase ? "入库数量" : "出库数量"},
            {"FUnCommitQty", purchase ? "未入库数量" : "未出库数量"}};
}

}  // namespace suite::rpt
