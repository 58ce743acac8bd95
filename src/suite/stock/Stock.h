// "QAVStock.BillList" and "QAVStock.InventoryQuery": the stock bill lists and the current stock.
#pragma once

#include "com/Registry.h"

namespace suite::stock {

// Registers "QAVStock.BillList" (FClassParam TranType=1|10|21|29), "QAVStock.InventoryQuery" and their list
// controls "QAVStock.BillListCtl" and "QAVStock.InventoryCtl".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::stock
