// The stock reports, set-based on the stock balances and the stock bills.
#include "suite/stockrpt/StockReports.h"

#include "suite/rptcore/Summaries.h"

namespace suite::stockrpt {
namespace {

constexpr int kVirtualStock = 503;

// The detail rows of a report in their order, and after them its total row over the same rows, read only by
// a caller that looks at it (the analyses chart the detail rows alone).
ado::RecordsetPtr WithTotal(ado::Connection& db, const std::string& detail, const std::string& total,
                            const std::string& order, const std::vector<vb::Variant>& values) {
    ado::RecordsetPtr rs = db.Execute(detail + " ORDER BY " + order, values);
    auto cn = std::static_pointer_cast<ado::Connection>(db.shared_from_this());
    rs->DeferRows(
        "FSumSort", vb::Long(101),
        [cn, sql = total + " FROM (" + detail + ") r", values] { return cn->Execute(sql, values); }, true);
    return rs;
}

}  // namespace

Rpt112::Rpt112() : ReportComponent("Rpt112", 112, "超储/短缺库存分析表") {}

ado::RecordsetPtr Rpt112::Compute(ado::Connection& db, const rpt::Filter& filter) {
    const int32_t type = filter.Number("AType", 1);
    if (type != 1 && type != 2)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVStockRpt.Rpt112",
                        "分析类型 AType 只能是 1 (超储) 或 2 (短缺)");
    const bool over = type == 1;

    // The warehouse conditions stand inside the balance sum, the material conditions after it.
    rpt::Conditions where;
    where.Range("st.FNumber", filter.Text("BStockNumber"), filter.Text("EStockNumber"));
    if (filter.Number("ShowVirtual", 1) == 0)
        where.Add("COALESCE(st.FTypeID, 500) <> " + std::to_string(kVirtualStock));
    rpt::Conditions item;
    if (filter.Number("ShowDisableItem", 0) != 1) item.Add("i.FDeleted = 0");
    item.Range("i.FNumber", filter.Text("BItemNumber"), filter.Text("EItemNumber"));
    item.Add(over ? "i.FHighLimit > 0 AND COALESCE(s.q, 0) > i.FHighLimit"
                  : "COALESCE(s.q, 0) < i.FLowLimit");

    // The stock per material and warehouse, from its summary where the set keeps one.
    // The warehouse is joined to the balances only where a condition reads it: the engine keeps a join it
    // could leave out under a grouping, one look-up per balance row.
    const std::string warehouse =
        where.And().empty() ? "" : " LEFT JOIN t_Stock st ON st.FItemID = b.FStockID";
    // A material without stock holds none above a positive upper limit: overstock needs only the materials
    // the sum has, which the engine then looks up one by one instead of indexing the sum for every material.
    const char* const stockJoin = over ? " JOIN (" : " LEFT JOIN (";
    const std::string balances = rpt::HasSummaries(db)
                                     ? "t_StockSum"
                                     : "(SELECT FItemID, FStockID, FQty FROM ICInventory UNION ALL SELECT "
                                       "FItemID, FStockID, FQty FROM POInventory)";
    const std::string detail =
        "SELECT 0 AS FSumSort, i.FNumber AS FNumber, i.FName AS FName, i.FModel AS fmodel, COALESCE(u.FName, "
        "'') AS "
        "FBUUnitName, COALESCE(s.q, 0) AS FBUQty, i.FHighLimit AS FHighLimit, i.FLowLimit AS FLowLimit, "
        "i.FSecInv AS FSecInv, COALESCE(s.q, 0) - " +
        std::string(over ? "i.FHighLimit" : "i.FLowLimit") + " AS FBUUnitDiff FROM t_ICItem i" + stockJoin +
        "SELECT b.FItemID, SUM(b.FQty) AS q FROM " + balances + " b" + warehouse + " WHERE 1 = 1" +
        where.And() +
        " GROUP BY b.FItemID) s ON s.FItemID = i.FItemID LEFT JOIN t_MeasureUnit u ON u.FMeasureUnitID = "
        "i.FUnitID "
        "WHERE 1 = 1" +
        item.And();
    const std::string total =
        "SELECT 101 AS FSumSort, '' AS FNumber, '合计' AS FName, '' AS fmodel, '' AS FBUUnitName, "
        "COALESCE(SUM(FBUQty), 0) AS FBUQty, 0 AS FHighLimit, 0 AS FLowLimit, 0 AS FSecInv, "
        "COALESCE(SUM(FBUUnitDiff), 0) AS FBUUnitDiff";
    return WithTotal(db, detail, total,
                     rpt::OrderBy(filter.Text("Orderby"), {"FBUUnitDiff", "FBUQty", "FNumber", "FName"},
                                  over ? "FBUUnitDiff DESC" : "FBUUnitDiff ASC"),
                     [&] {
                         std::vector<vb::Variant> v = where.Values();
                         v.insert(v.end(), item.Values().begin(), item.Values().end());
                         return v;
                     }());
}

void Rpt112::DefaultFilter(zpl::Dictionary& filter, const rpt::Period&) const {
    filter.Put("OK", true);
    filter.Put("AType", vb::Integer(1));
    filter.Put("ShowDisableItem", vb::Integer(0));
    filter.Put("Orderby", " FBUUnitDiff DESC ");
    filter.Put("ShowVirtual", vb::Integer(1));
}

std::vector<rpt::ShownColumn> Rpt112::Shown() const {
    return {{"FNumber", "物料代码"},    {"FName", "物料名称", 20},  {"fmodel", "规格型号"},
            {"FBUUnitName", "单位", 6}, {"FBUQty", "库存数量"},     {"FHighLimit", "最高库存"},
            {"FLowLimit", "最低库存"},  {"FBUUnitDiff", "差异数量"}};
}

Rpt171::Rpt171() : ReportComponent("Rpt171", 171, "库存出入库日报表") {}

ado::RecordsetPtr Rpt171::Compute(ado::Connection& db, const rpt::Filter& filter) {
    const rpt::Period month = rpt::MonthToDate();
    rpt::Conditions where;
    where.Add("h.FCancellation = 0");
    where.Range("h.FDate", filter.Date("BDate", month.begin), filter.Date("EDate", month.end));
    const std::string items[] = {filter.Text("BItemNumber"), filter.Text("EItemNumber")};
    const std::string stocks[] = {filter.Text("BStockNumber"), filter.Text("EStockNumber")};
    const bool allStocks = filter.Number("ShowVirtual", 1) != 0;
    where.Range("i.FNumber", items[0], items[1]);
    where.Range("st.FNumber", stocks[0], stocks[1]);
    if (!allStocks) where.Add("COALESCE(st.FTypeID, 500) <> " + std::to_string(kVirtualStock));
    const bool byItem = !items[0].empty() || !items[1].empty();
    const bool byStock = !stocks[0].empty() || !stocks[1].empty() || !allStocks;

    struct Figure {
        const char* name;
        const char* tranTypes;
        const char* value;
    };
    const Figure figures[] = {
        {"FCurDayInQtyBuy", "1", "e.FQty"},       {"FCurDayInAmountBuy", "1", "e.FAmount"},
        {"FCurDayInQtySum", "1, 10", "e.FQty"},   {"FCurDayInAmountSum", "1, 10", "e.FAmount"},
        {"FCurDayOutQtySale", "21", "e.FQty"},    {"FCurDayOutAmountSale", "21", "e.FAmount"},
        {"FCurDayOutQtySum", "21, 29", "e.FQty"}, {"FCurDayOutAmountSum", "21, 29", "e.FAmount"},
    };
    // The sums per material first, the names then joined to the few rows: the material and warehouse are
    // joined to the lines only where a condition reads them.
    std::string lines = " FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID";
    if (byItem) lines += " LEFT JOIN t_ICItem i ON i.FItemID = e.FItemID";
    if (byStock) lines += " LEFT JOIN t_Stock st ON st.FItemID = e.FStockID";
    lines += " WHERE 1 = 1" + where.And();
    std::string sums = "SELECT e.FItemID AS FItemID";
    std::string detail =
        "SELECT 0 AS FSumSort, COALESCE(i.FNumber, '') AS FItemNumber, COALESCE(i.FName, '') AS FName, "
        "COALESCE(i.FModel, '') AS fmodel, COALESCE(u.FName, '') AS FUnitName";
    // The total row is the sum of the materials' rounded sums, as a reader adding up the rows gets it.
    const std::string totalColumns =
        "SELECT 101 AS FSumSort, '' AS FItemNumber, '合计' AS FName, '' AS fmodel, '' AS FUnitName";
    std::string total = totalColumns, direct = totalColumns;
    for (const Figure& f : figures) {
        const std::string sum = std::string("SUM(CASE WHEN h.FTranType IN (") + f.tranTypes + ") THEN " +
                                f.value + " ELSE 0 END)";
        sums += ", ROUND(" + sum + ", 2) AS " + f.name;
        detail += std::string(", g.") + f.name;
        total += std::string(", COALESCE(ROUND(SUM(g.") + f.name + "), 2), 0) AS " + f.name;
        direct += ", COALESCE(ROUND(" + sum + ", 2), 0) AS " + f.name;
    }
    sums += lines + " GROUP BY e.FItemID";
    detail +=
        " FROM (" + sums +
        ") g LEFT JOIN t_ICItem i ON i.FItemID = g.FItemID LEFT JOIN t_MeasureUnit u ON u.FMeasureUnitID = "
        "i.FUnitID ORDER BY FItemNumber";

    // The total row first. Where every line's quantity and amount is a whole number of cents (bar the
    // binary fraction's error), so is every material's sum: rounding it changes nothing, and the total
    // comes straight from the lines without grouping them. Else (no row) it sums the materials' sums.
    ado::RecordsetPtr rs = db.Execute(direct + lines +
                                          " HAVING COALESCE(MAX(ABS(e.FQty * 100 - ROUND(e.FQty * 100)) + "
                                          "ABS(e.FAmount * 100 - ROUND(e.FAmount * 100))), 0) < 0.000001",
                                      where.Values());
    if (rs->Eof()) rs = db.Execute(total + " FROM (" + sums + ") g", where.Values());
    // The materials' rows come before it, read only by a caller that looks at them (the information board
    // wants the total alone).
    auto cn = std::static_pointer_cast<ado::Connection>(db.shared_from_this());
    rs->DeferRows("FSumSort", vb::Long(0),
                  [cn, detail, values = where.Values()] { return cn->Execute(detail, values); });
    return rs;
}

void Rpt171::DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const {
    filter.Put("OK", true);
    filter.Put("BDate", period.end);
    filter.Put("EDate", period.end);
    filter.Put("ShowVirtual", vb::Integer(1));
}

std::vector<rpt::ShownColumn> Rpt171::Shown() const {
    return {{"FItemNumber", "物料代码"},
            {"FName", "物料名称", 20},
            {"fmodel", "规格型号"},
            {"FUnitName", "单位", 6},
            {"FCurDayInQtyBuy", "外购入库数量"},
            {"FCurDayInAmountBuy", "外购入库金额"},
            {"FCurDayInQtySum", "入库合计数量"},
            {"FCurDayInAmountSum", "入库合计金额"},
            {"FCurDayOutQtySale", "销售出库数量"},
            {"FCurDayOutAmountSale", "销售出库金额"},
            {"FCurDayOutQtySum", "出库合计数量"},
            {"FCurDayOutAmountSum", "出库合计金额"}};
}

void Register(com::Registry& registry) {
    registry.Register<Rpt112>("QAVStockRpt.Rpt112");
    registry.Register<Rpt171>("QAVStockRpt.Rpt171");
}

}  // namespace suite::stockrpt
