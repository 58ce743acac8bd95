// Execution of purchase or sales orders: what was ordered, received or shipped, and what is still open.
#pragma once

#include "ado/Connection.h"
#include "suite/rptcore/Filter.h"
#include "suite/rptcore/Report.h"

namespace suite::rpt {

enum class OrderSide { Purchase, Sales };

// One row per line of the orders dated BDate to EDate (default this month to today), FSumSort 0, in bill
// number and line order, then the total row, FSumSort 101 (its FBillNo "合计"). Cancelled orders never count.
// Quantities are in the material's base unit. Columns: FSumSort, FBillNo, FDate, FPartnerNumber, FPartnerName
// (the supplier or customer), FItemNumber, FName, fmodel, FUnitName, FOrderQty, FCommitQty (received or
// shipped), FUnCommitQty. Filter keys read besides the dates:
//   purchases: CheckState (0 entered only, 1 checked only, other values all), CheckClose (0 open only,
//              1 closed only, other values all), BSupplyNumber/ESupplyNumber;
//   sales:     CheckState as above, CloseState (1 open only, 2 closed only, other values all), OrderType (a
//              sale style id such as 20302; -1, 0 or missing all), BCustNumber/ECustNumber;
//   both:      BItemNumber/EItemNumber, BBillNo/EBillNo, BDept/EDept, BEmp/EEmp (numbers).
ado::RecordsetPtr OrderExecution(ado::Connection& db, OrderSide side, const Filter& filter);

// The order-execution reports of the catalogue (purchases 119, sales 138) over OrderExecution.
class OrderExecutionReport : public ReportComponent {
public:
    explicit OrderExecutionReport(OrderSide side);

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const Period& period) const override;
    std::vector<ShownColumn> Shown() const override;

private:
    OrderSide side_;
};

}  // namespace suite::rpt
