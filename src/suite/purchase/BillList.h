// "QAVPurchase.BillList": the purchase document lists.
#pragma once

#include "com/Registry.h"

namespace suite::purchase {

// Registers "QAVPurchase.BillList" (FClassParam BillType=POOrder|ICPurchase) and its list control
// "QAVPurchase.BillListCtl".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::purchase
