// "QAVStockRpt.Rpt112" (overstock and shortage) and "QAVStockRpt.Rpt171" (daily stock movements).
#pragma once

#include "com/Registry.h"
#include "suite/rptcore/Report.h"

namespace suite::stockrpt {

// The report protocol (RptID 112). The stock of each material, summed over every warehouse (the virtual ones
// too unless ShowVirtual is 0), against its stock limits. AType 1 (default): the materials above their upper
// limit (FHighLimit > 0), FBUUnitDiff = stock - upper limit; AType 2: the materials below their lower limit,
// also those without any stock, FBUUnitDiff = stock - lower limit (negative). Deleted materials count only
// with ShowDisableItem 1. One row per material, FSumSort 0, then the total row, FSumSort 101. Columns:
// FSumSort, FNumber, FName, fmodel, FBUUnitName, FBUQty, FHighLimit, FLowLimit, FSecInv, FBUUnitDiff.
// Orderby names FBUUnitDiff, FBUQty, FNumber or FName with ASC or DESC (default FBUUnitDiff DESC for
// overstock, ASC for shortage). Ranges: BItemNumber/EItemNumber, BStockNumber/EStockNumber.
class Rpt112 final : public rpt::ReportComponent {
public:
    Rpt112();

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override;
    std::vector<rpt::ShownColumn> Shown() const override;
};

// The report protocol (RptID 171). Stock bills dated BDate to EDate (default this month to today) per
// material, quantities in the base unit and amounts at stock value: purchase receipts (FCurDayInQtyBuy,
// FCurDayInAmountBuy), all receipts (FCurDayInQtySum, FCurDayInAmountSum), sales shipments
// (FCurDayOutQtySale, FCurDayOutAmountSale) and all issues (FCurDayOutQtySum, FCurDayOutAmountSum). One row
// per material, FSumSort 0, then the total row, FSumSort 101; also FItemNumber, FName, fmodel, FUnitName.
// Cancelled bills never count; ShowVirtual 0 leaves out the virtual warehouses. Ranges: BItemNumber/
// EItemNumber, BStockNumber/EStockNumber.
class Rpt171 final : public rpt::ReportComponent {
public:
    Rpt171();

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override;
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override;
    std::vector<rpt::ShownColumn> Shown() const override;
};

// Registers "QAVStockRpt.Rpt112" and "QAVStockRpt.Rpt171".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::stockrpt
