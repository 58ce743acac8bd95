// "QAVPriceMgr.PriceList": the purchase and sales price lists.
#pragma once

#include "com/Registry.h"

namespace suite::pricemgr {

// Registers "QAVPriceMgr.PriceList" (FClassParam PriceType=Purchase|Sale) and its list control
// "QAVPriceMgr.PriceListCtl".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::pricemgr
