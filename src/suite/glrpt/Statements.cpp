// The financial statements from the business documents.
#include "suite/glrpt/Statements.h"

#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"
#include "suite/common/Session.h"

namespace suite::glrpt {
namespace {

// With kPeriod, In("h.FDate", w) gives "h.FDate >= p.b AND h.FDate <= p.e". The p columns are the
// dates bound in Compute as yyyy-mm-dd text.
std::string In(const char* column, Window w) {
    return std::string(column) + " >= p." + w.from + " AND " + column + " <= p." + w.to;
}

// Settlements (receipts 1, payments 0) through the cash accounts, the bank accounts, or any.
std::string Settled(int rp, const char* accountFlag, Window w) {
    // rp 1 sums receipts and rp 0 sums payments. With a flag, only bills whose account has that
    // flag set to 1 count; without one, every bill counts.
    std::string sql = "(SELECT COALESCE(SUM(b.FAmount), 0) FROM t_RP_Bill b";
    if (accountFlag)
        sql += std::string(" JOIN t_Account a ON a.FAccountID = b.FAccountID AND a.") + accountFlag + " = 1";
    return sql + " WHERE b.FRP = " + std::to_string(rp) + " AND " + In("b.FDate", w) + ")";
}
// The money at the end of a balance window holds the bank's opening money once the books have opened.
std::string Cash(const char* accountFlag, Window w) {
    // The opening money is added only for a window that starts at "zero" (a balance up to a date),
    // and only for all accounts or the bank accounts. It adds oc when the window's end is on or
    // after od, the day before the books opened; otherwise it adds nothing.
    std::string opening;
    if (std::string(w.from) == "zero" && (!accountFlag || std::string(accountFlag) == "FIsBank"))
        opening = " + (CASE WHEN p." + std::string(w.to) + " >= p.od THEN p.oc ELSE 0 END)";
    return "(" + Settled(1, accountFlag, w) + " - " + Settled(0, accountFlag, w) + opening + ")";
}
std::string Owed(int rp, Window w) {
    // This sums what is still open of each contact: its amount less what has been settled. rp 1 is
    // receivable and rp 0 is payable.
    return "(SELECT COALESCE(SUM(t.FAmount - t.FSettleAmount), 0) FROM t_RP_Contact t WHERE t.FRP = " +
           std::to_string(rp) + " AND " + In("t.FDate", w) + ")";
}
std::string Stock(Window w) {
    // Transaction types 1 and 10 add to stock and every other type takes away from it. Cancelled
    // bills are left out.
    return "(SELECT COALESCE(SUM(CASE WHEN h.FTranType IN (1, 10) THEN e.FAmount ELSE -e.FAmount END), 0) "
           "FROM ICStockBill h JOIN ICStockBillEntry e ON e.FInterID = h.FInterID WHERE h.FCancellation = 0 "
           "AND " +
           In("h.FDate", w) + ")";
}
// A sum over the lines of the sales (ICSale) or purchase (ICPurchase) invoices.
std::string Invoiced(const char* table, const char* what, Window w) {
    // The line table is the header table's name plus "Entry", for example ICPurchase and
    // ICPurchaseEntry.
    return std::string("(SELECT COALESCE(SUM(") + what + "), 0) FROM " + table + " h JOIN " + table +
           "Entry e ON e.FInterID = h.FInterID WHERE h.FCancellation = 0 AND " + In("h.FDate", w) + ")";
}
std::string Sales(Window w) {
    return Invoiced("ICSale", "e.FAmount", w);
}
std::string Cost(Window w) {
    return Invoiced("ICSale", "e.FCost", w);
}
std::string Profit(Window w) {
    return "(" + Sales(w) + " - " + Cost(w) + ")";
}
std::string OutputVat(Window w) {
    // A line's tax is its amount with tax less its amount without tax.
    return Invoiced("ICSale", "e.FAllAmount - e.FAmount", w);
}
std::string InputVat(Window w) {
    return Invoiced("ICPurchase", "e.FAllAmount - e.FAmount", w);
}
std::string Assets(Window w) {
    // Assets are all money plus receivables plus stock, over the same window.
    return "(" + Cash(nullptr, w) + " + " + Owed(1, w) + " + " + Stock(w) + ")";
}
std::string Liabilities(Window w) {
    // Liabilities are payables plus output VAT less input VAT.
    return "(" + Owed(0, w) + " + " + OutputVat(w) + " - " + InputVat(w) + ")";
}

// from and to name columns of p. zero is '0000-01-01', b and e are BDate and EDate, ys is January
// 1 of EDate's year, yb the day before it, and bb the day before BDate. So kYearStart covers
// everything up to the end of last year, kBegin everything before BDate, kEnd everything to EDate,
// and kYear January 1 to EDate.
constexpr Window kYearStart{"zero", "yb"}, kEnd{"zero", "e"}, kBegin{"zero", "bb"}, kPeriod{"b", "e"},
    kYear{"ys", "e"};

// yyyy-mm-dd text sorts in the same order as the dates, so the comparisons in In work on text.
std::string Text(vb::Date d) {
    return vb::Format(vb::Variant(d), "yyyy-mm-dd");
}

}  // namespace

// Each definition has an id, a class name, a title and the two amount columns (caption and
// window). Then come the lines, each a name and a function from a window to an SQL expression.
std::vector<StatementDef> Definitions() {
    return {
        {1,
         "BalanceSheet",
         "资产负债表",
         {"年初数", kYearStart},
         {"期末数", kEnd},
         {{"货币资金", [](Window w) { return Cash(nullptr, w); }},
          {"应收账款", [](Window w) { return Owed(1, w); }},
          {"存货", Stock},
          {"资产总计", Assets},
          {"应付账款", [](Window w) { return Owed(0, w); }},
          {"应交税费", [](Window w) { return "(" + OutputVat(w) + " - " + InputVat(w) + ")"; }},
          {"负债合计", Liabilities},
          {"所有者权益合计", [](Window w) { return "(" + Assets(w) + " - " + Liabilities(w) + ")"; }},
          {"负债和所有者权益总计", Assets}}},
        {2,
         "IncomeStatement",
         "利润表",
         {"本年累计", kYear},
         {"本期金额", kPeriod},
         {{"营业收入", Sales},
          {"减：营业成本", Cost},
          {"营业利润", Profit},
          {"利润总额", Profit},
          {"净利润", Profit}}},
        {3,
         "ProfitDistribution",
         "利润分配表",
         {"本年累计", kYear},
         {"本期金额", kPeriod},
         {{"净利润", Profit},
          {"加：年初未分配利润", [](Window) { return Profit(kYearStart); }},
          {"可供分配的利润", [](Window w) { return "(" + Profit(w) + " + " + Profit(kYearStart) + ")"; }},
          {"未分配利润", [](Window w) { return "(" + Profit(w) + " + " + Profit(kYearStart) + ")"; }}}},
        {4,
         "VatDetail",
         "应交增值税明细表",
         {"本年累计", kYear},
         {"本期金额", kPeriod},
         {{"销项税额", OutputVat},
          {"进项税额", InputVat},
          {"应交增值税", [](Window w) { return "(" + OutputVat(w) + " - " + InputVat(w) + ")"; }}}},
        {5,
         "AccountBalance",
         "科目余额表",
         {"期初余额", kBegin},
         {"期末余额", kEnd},
         {{"1001 库存现金", [](Window w) { return Cash("FIsCash", w); }},
          {"1002 银行存款", [](Window w) { return Cash("FIsBank", w); }},
          {"1122 应收账款", [](Window w) { return Owed(1, w); }},
          {"1405 库存商品", Stock},
          {"2202 应付账款", [](Window w) { return Owed(0, w); }},
          {"2221.01 应交增值税", [](Window w) { return "(" + OutputVat(w) + " - " + InputVat(w) + ")"; }},
          {"4103 本年利润", [](Window) { return Profit(kYear); }}}},
    };
}

// The period column (from "b") starts from the balance before BDate, and the year column from the
// balance at the end of last year. The closing line adds that opening to the column's net cash.
StatementDef CashFlowDefinition() {
    // Cash at the beginning of a column's window: before BDate for the period, before January 1 for the year.
    auto opening = [](Window w) { return Cash(nullptr, std::string(w.from) == "b" ? kBegin : kYearStart); };
    return {6,
            "CashFlow",
            "现金流量表",
            {"本年累计", kYear},
            {"本期金额", kPeriod},
            {{"销售商品、提供劳务收到的现金", [](Window w) { return Settled(1, nullptr, w); }},
             {"购买商品、接受劳务支付的现金", [](Window w) { return Settled(0, nullptr, w); }},
             {"经营活动产生的现金流量净额", [](Window w) { return Cash(nullptr, w); }},
             {"现金及现金等价物净增加额", [](Window w) { return Cash(nullptr, w); }},
             {"加：期初现金及现金等价物余额", opening},
             {"期末现金及现金等价物余额",
              [opening](Window w) { return "(" + opening(w) + " + " + Cash(nullptr, w) + ")"; }}}};
}

// The base is built from def's fields before def_ takes def over, because bases are initialized
// before members.
Statement::Statement(StatementDef def)
    : ReportComponent(def.className, def.id, def.title), def_(std::move(def)) {}

ado::RecordsetPtr Statement::Compute(ado::Connection& db, const rpt::Filter& filter) {
    // The bank's opening money stands on the day before the ledger's first period.
    const double openingCash =
        vb::Val(vb::Variant(common::ProfileValue(db, "GL", "OpeningCash").value_or("0")));
    const auto startYear = vb::Val(vb::Variant(common::ProfileValue(db, "GL", "StartYear").value_or("1900")));
    const auto startPeriod =
        vb::Val(vb::Variant(common::ProfileValue(db, "GL", "StartPeriod").value_or("1")));
    // For example, StartYear 2023 and StartPeriod 4 give 2023-04-01, so od below is 2023-03-31.
    const vb::Date booksOpen = vb::DateSerial(static_cast<int>(startYear), static_cast<int>(startPeriod), 1);
    const rpt::Period month = rpt::MonthToDate();
    const std::string begin = filter.Date("BDate", month.begin);
    const std::string end = filter.Date("EDate", month.end);
    const vb::Date b = vb::DateValue(vb::Variant(begin)), e = vb::DateValue(vb::Variant(end));
    // For example, EDate 2024-06-30 and BDate 2024-06-01 give ys 2024-01-01, yb 2023-12-31 and bb
    // 2024-05-31.
    const vb::Date yearStart = vb::DateSerial(vb::Year(e), 1, 1);
    std::string sql;
    for (size_t i = 0; i < def_.lines.size(); ++i) {
        const auto& line = def_.lines[i];
        if (i) sql += " UNION ALL ";
        // Each line is its own SELECT with its own parameter row p, and the SELECTs are joined by
        // UNION ALL. FYearAmount is computed over the first column's window and FAmount over the
        // second; both are rounded to 2 places.
        sql += "SELECT 0 AS FSumSort, " + std::to_string(i + 1) + " AS FLine, ? AS FName, ROUND(" +
               line.value(def_.first.window) + ", 2) AS FYearAmount, ROUND(" +
               line.value(def_.second.window) +
               ", 2) AS FAmount FROM (SELECT '0000-01-01' AS zero, ? AS b, ? AS e, ? AS ys, ? AS yb, ? AS "
               "bb, ? AS oc, ? "
               "AS od) p";
    }
    std::vector<vb::Variant> values;
    // Each line binds eight values, in the order of its placeholders: the line's name, then b, e,
    // ys, yb, bb, oc and od. The line expressions hold no placeholders, so nothing else is bound.
    for (const auto& line : def_.lines)
        for (const vb::Variant& v :
             {vb::Variant(line.name), vb::Variant(begin), vb::Variant(end), vb::Variant(Text(yearStart)),
              vb::Variant(Text(vb::Date(yearStart.serial - 1))), vb::Variant(Text(vb::Date(b.serial - 1))),
              vb::Variant(openingCash), vb::Variant(Text(vb::Date(booksOpen.serial - 1)))})
            values.push_back(v);
    // FLine numbers the lines from 1 in definition order, so ORDER BY FLine keeps that order.
    return db.Execute(sql + " ORDER BY FLine", values);
}

void Statement::DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const {
    // Only OK and the two dates are set; the statements read no other filter keys.
    filter.Put("OK", true);
    filter.Put("BDate", period.begin);
    filter.Put("EDate", period.end);
}

std::vector<rpt::ShownColumn> Statement::Shown() const {
    return {{"FName", "项目", 24},
            {"FLine", "行次", 6, true},
            {"FYearAmount", def_.first.caption},
            {"FAmount", def_.second.caption}};
}

// Each definition from Definitions() is registered as ProgID "QAVGLRpt." plus its class name. The
// lambda keeps its own copy of def and makes a new Statement for each creation.
void Register(com::Registry& registry) {
    for (const StatementDef& def : Definitions())
        registry.Register("QAVGLRpt." + def.className,
                          [def] { return com::Object(com::New<Statement>(def)); });
}

}  // namespace suite::glrpt
