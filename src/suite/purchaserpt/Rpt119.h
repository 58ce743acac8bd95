// "QAVPurchaseRpt.Rpt119": the purchase-order execution report.
#pragma once

#include "com/Registry.h"
#include "suite/rptcore/OrderExecution.h"

namespace suite::purchaserpt {

// The report protocol (RptID 119); its rows are those of rpt::OrderExecution for purchase orders, with the
// total row FSumSort 101.
class Rpt119 final : public rpt::OrderExecutionReport {
public:
    Rpt119() : OrderExecutionReport(rpt::OrderSide::Purchase) {}
};

// Registers "QAVPurchaseRpt.Rpt119".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::purchaserpt
