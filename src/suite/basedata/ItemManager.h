// "QAVBaseData.ItemManager": the master-data lists of suppliers, customers and materials.
#pragma once

#include "com/Registry.h"

namespace suite::basedata {

// Registers "QAVBaseData.ItemManager" (FClassParam ItemClass=Supplier|Customer|Material) and its list
// control "QAVBaseData.ItemList".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::basedata
