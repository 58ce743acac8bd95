// "QAVCaculateRpt.Rpt2167": the sales gross-profit report.
#pragma once

#include "com/Registry.h"
#include "suite/rptcore/Report.h"

namespace suite::calcrpt {

// The report protocol (RptID 2167). Sales from BeginDate to EndDate (default this month to today), from the
// sales invoices (FilterOption 1) or the sales shipments (any other value), grouped by material, or by the
// customer, department or salesman that SumField's FItemClassID names (1, 7, 8). One row per group,
// FSumSort 0, then the total row, FSumSort 101. Columns: FSumSort, FNumber, FName, fmodel, FProp01Name
// (customer), FProp07Name (department), FProp08Name (salesman), FQty, FAmount (sales, base currency, without
// tax), FCost, FProfit (FAmount - FCost), FProfitRate (percent of FAmount). A group's name stands in FName
// and in its own FPropNN column; material rows carry the material's name and model. Orderby names one of
// FProfit, FAmount, FCost, FQty, FProfitRate, FNumber, FName with ASC or DESC (default FProfit DESC); the
// total row always comes last. Invoices and shipments of cancelled documents never count.
// Range keys: BItemNumber/EItemNumber, BCustNumber/ECustNumber.
class Rpt2167 final : public rpt::ReportComponent {
public:
    Rpt2167();

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override;
    std::vector<rpt::ShownColumn> Shown() const override;
};

// Registers "QAVCaculateRpt.Rpt2167".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::calcrpt
