// "QAVArAp.BillList": the receipt and payment lists.
#pragma once

#include "com/Registry.h"

namespace suite::arapbill {

// Registers "QAVArAp.BillList" (FClassParam RP=1 receipts, RP=0 payments) and its list control
// "QAVArAp.BillListCtl".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::arapbill
