// The purchase-order execution report.
#include "suite/purchaserpt/Rpt119.h"

namespace suite::purchaserpt {

void Register(com::Registry& registry) {
    registry.Register<Rpt119>("QAVPurchaseRpt.Rpt119");
}

}  // namespace suite::purchaserpt
