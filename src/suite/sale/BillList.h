// "QAVSale.BillList": the sales document lists.
#pragma once

#include "com/Registry.h"

namespace suite::sale {

// Registers "QAVSale.BillList" (FClassParam BillType=SEOrder|ICSale) and its list control
// "QAVSale.BillListCtl".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::sale
