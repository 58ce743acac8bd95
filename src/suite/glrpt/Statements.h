// The financial statements of the report catalogue: "QAVGLRpt.BalanceSheet", "QAVGLRpt.IncomeStatement",
// "QAVGLRpt.ProfitDistribution", "QAVGLRpt.VatDetail" and "QAVGLRpt.AccountBalance".
//
// The account sets hold no vouchers; every figure is derived from the business documents the same way the
// ledger would post them: settlements move cash and bank, invoices and settlements the receivables and
// payables, stock bills the stock at cost, sales invoices the revenue, its cost and output tax, purchase
// invoices the input tax. The bank's money before the first document is the setting GL OpeningCash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/Registry.h"
#include "suite/rptcore/Report.h"

namespace suite::glrpt {

// A window of dates: names of the bound dates in the statement's parameter row ("zero", "b", "e", "ys",
// "yb", "bb": the beginning of time, BDate, EDate, January 1 of EDate's year, the day before it, the day
// before BDate).
struct Window {
    const char* from;
    const char* to;
};

struct StatementLine {
    std::string name;
    std::function<std::string(Window)> value;  // an SQL expression of the line's figure in the window
};

struct StatementColumn {
    std::string caption;
    Window window;
};

struct StatementDef {
    int16_t id;
    std::string className;
    std::string title;
    StatementColumn first, second;  // FYearAmount, FAmount
    std::vector<StatementLine> lines;
};

// The report protocol; rows: FSumSort 0, FLine (1, 2, ...), FName, FYearAmount, FAmount, in line order.
// Filter keys: BDate and EDate (default this month to today).
class Statement final : public rpt::ReportComponent {
public:
    explicit Statement(StatementDef def);

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override;
    std::vector<rpt::ShownColumn> Shown() const override;

private:
    StatementDef def_;
};

// The five statements.
std::vector<StatementDef> Definitions();
// The cash-flow statement (opened as a business function, not from the catalogue): receipts and payments of
// the period and of the year, with the cash at their beginning and end.
StatementDef CashFlowDefinition();

// Registers the five ProgIDs.
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::glrpt
