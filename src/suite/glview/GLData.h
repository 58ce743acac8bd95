// "QAVNQCGLView.GLData": the general-ledger data of the logged-in account set: its settings and periods.
#pragma once

#include "com/Registry.h"

namespace suite::glview {

// Late-bound members of GLData: SystemProfile (the profile object below), Refresh(bAll by reference) ->
// True (the profile reads the account set afresh at every call, so nothing is kept to refresh).
// The profile object: CompanyName, GetSystemProfile(category, key, default) (t_SystemProfile, trimmed; the
// default for a missing or empty value), glGetCurrentYear and glGetCurrentPeriod (the ledger's current
// year and period, whole numbers). The account set is the one of this process's login context.
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::glview
