// "QAVSaleRpt.Rpt138": the sales-order execution report.
#pragma once

#include "com/Registry.h"
#include "suite/rptcore/OrderExecution.h"

namespace suite::salerpt {

// The report protocol (RptID 138); its rows are those of rpt::OrderExecution for sales orders, with the
// total row FSumSort 101.
class Rpt138 final : public rpt::OrderExecutionReport {
public:
    Rpt138() : OrderExecutionReport(rpt::OrderSide::Sales) {}
};

// Registers "QAVSaleRpt.Rpt138".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::salerpt
