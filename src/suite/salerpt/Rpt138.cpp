// The sales-order execution report.
#include "suite/salerpt/Rpt138.h"

namespace suite::salerpt {

void Register(com::Registry& registry) {
    registry.Register<Rpt138>("QAVSaleRpt.Rpt138");
}

}  // namespace suite::salerpt
