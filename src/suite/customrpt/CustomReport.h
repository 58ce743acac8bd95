// "QAVCustomRpt.Report": the custom reports of the catalogue, one component for every template.
#pragma once

#include <string>

#include "com/Registry.h"
#include "suite/rptcore/Report.h"

namespace suite::customrpt {

// The report protocol. The filter key Template (from a report entry: its FClassParam "Template=...") names
// the report; the one template is "CustomerRanking": the customers by their sales from BDate to EDate
// (default this month to today), from the sales invoices, base currency, largest first; columns FSumSort,
// FCustNumber, FCustName, FQty, FAmount (without tax), FAllAmount (with tax), then the total row, FSumSort
// 101. Another template raises error 5.
class CustomReport final : public rpt::ReportComponent {
public:
    CustomReport();

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override;
    std::vector<rpt::ShownColumn> Shown() const override;
    void TakeParams(const com::Object& params) override;

private:
    std::string template_ = "CustomerRanking";
};

// Registers "QAVCustomRpt.Report".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::customrpt
